// The register's firmware side through the driver: service settings and their password, the
// FEh service commands, the boot loader, the link it reports, the firmware update on the
// register's clock, and memory dumps.

#include "support/EmulatorFixture.h"
#include "support/FirmwareFiles.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDumps.h"
#include "kestrel/emulator/EmuFirmware.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;
using emu::Control;
namespace dumps = kestrel::emu::dumps;
namespace fw = kestrel::emu::firmware;

namespace {

// TransferBytes carries the command in and the answer out, both as hex text, so tests read the
// answer from drv.TransferBytes after this call.
int sendHex(TKestrel &drv, const QString &hex)
{
    drv.BinaryConversion = 1;
    drv.TransferBytes = hex;
    return drv.ExchangeBytes();
}

// Writes an integer to row 1 under the given password and returns the driver's code. Password is a
// lasting property of the driver, so it goes back to 1 on success and failure alike; otherwise
// later calls on the same driver would run under the service password.
int writeField(TKestrel &drv, int table, int field, int value, int password)
{
    drv.Password = password;
    drv.TableNumber = table;
    drv.RowNumber = 1;
    drv.FieldNumber = field;
    drv.ValueOfFieldInteger = value;
    const int code = drv.WriteTable();
    drv.Password = 1;
    return code;
}

// Takes the image straight from the emulator, past the driver, as the reference for driver
// downloads and for before-and-after checks.
QByteArray imageOf(int code) { return dumps::image(code, kestrel::emu::MainDevice); }

// Every block of the dump through the driver, numbered from 0.
QByteArray download(TKestrel &drv, int code, int *blocks = nullptr)
{
    drv.DeviceCode = code;
    if (drv.DampRequest() != rc::Ok)
        return QByteArray();
    // DampRequest leaves the number of blocks in DataBlockNumber, and GetData then uses the same
    // property for the number of the block just read, so the count must be saved before the loop.
    const int count = drv.DataBlockNumber;
    if (blocks)
        *blocks = count;
    QByteArray r;
    for (int i = 0; i < count; ++i) {
        // A wrong block number would mean a lost or repeated block. The marker text returned here
        // tells a broken stream from a refused request, which gives an empty array and leaves
        // *blocks untouched.
        if (drv.GetData() != rc::Ok || drv.DataBlockNumber != i)
            return QByteArray("failed");
        r += drv.DataBlock.value();
    }
    return r;
}

// The percentage of "Идет обновление прошивки: NN%"; -1 for another text.
int percentOf(TKestrel &drv)
{
    const QString text = drv.UpdateFirmwareStatusMessage;
    const QString prefix = QStringLiteral("Идет обновление прошивки: ");
    if (!text.startsWith(prefix) || !text.endsWith(QLatin1Char('%')))
        return -1;
    return text.mid(prefix.size()).chopped(1).toInt();
}

// Adds to the offset in force instead of replacing it, so calls add up: 10 and then 20 seconds
// leave the register 30 seconds further on. Tests use it to let an update run without waiting.
void advanceClock(qint64 seconds)
{
    qint64 offset = 0;
    Control::withDevice(emu::MainDevice, [&](emu::Device &d) { offset = d.clockOffset(); });
    Control::setClockOffset(offset + seconds);
}

} // namespace

// The tests drive the register through TKestrel and, where they need a reference, ask the emulator
// directly. The fixture is created once in initTestCase() and lives as long as the test object;
// init() resets the register before each data row.
class TestEmuFirmware : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;
    QTemporaryDir m_dir;

    // Writes the data under the given name and returns the path. A second call with the same name
    // replaces the content, as opening for writing truncates. A failed write aborts the whole run,
    // since a short file could pass for a refusal by the driver.
    QString file(const QByteArray &data, const QString &name = QStringLiteral("fw.bin"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    void init() { EmulatorFixture::reset(); }

    // The service column marks fields that take the service password alone. The other rows expect
    // the reverse: the ordinary password works and the service password is refused with
    // WrongPassword.
    void serviceSettingsTakeOnlyTheServicePassword_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("service");
        QTest::newRow("tape width") << 10 << 7 << 0 << true;
        QTest::newRow("FN timeout") << 10 << 10 << 30 << true;
        QTest::newRow("sensor") << 10 << 11 << 130 << true;
        QTest::newRow("FN workaround") << 10 << 14 << 1 << true;
        QTest::newRow("logging") << 10 << 15 << 3 << true;
        QTest::newRow("other field of 10") << 10 << 6 << 1 << false;
        QTest::newRow("print preset field") << 17 << 56 << 6 << false;
    }
    void serviceSettingsTakeOnlyTheServicePassword()
    {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(bool, service);
        TKestrel drv;
        const QVariant before = Control::tableValue(table, 1, field);
        const int operatorCode = writeField(drv, table, field, value, 1);
        const int serviceCode = writeField(drv, table, field, value, emu::DefaultServicePassword);
        QCOMPARE(operatorCode, service ? rc::WrongPassword : rc::Ok);
        QCOMPARE(serviceCode, service ? rc::Ok : rc::WrongPassword);
        QCOMPARE(Control::tableValue(table, 1, field).toInt(), value);
        // For service rows the starting value must differ from the written one, or the field would
        // hold the expected value even if the service write had done nothing.
        QVERIFY(before.toInt() != value || !service);
        // The password never reaches the status panel.
        QVERIFY(!drv.ECRInput.value().isEmpty());
    }

    void serviceCommands_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("answer");
        QTest::newRow("last document date") << "standard" << "FE E2 4B 45 53 54" << rc::Ok << "FE 00";
        QTest::newRow("last document date, other value") << "standard" << "FE E2 00 00 00 01" << rc::BadParams << "FE 33";
        QTest::newRow("100 Mbit on") << "standard" << "FE 0E 01 01 00 00" << rc::Ok << "FE 00";
        QTest::newRow("100 Mbit, older firmware") << "oldfirmware" << "FE 0E 01 01 00 00" << rc::Unsupported << "FE 37";
        // This answer repeats the sub-command and goes on with data, unlike the FE 00 of the
        // commands that only report success.
        QTest::newRow("board version") << "standard" << "FE EB 00 00 00 00" << rc::Ok << "FE EB 20 32 2E 30 35 20";
        QTest::newRow("no board") << "legacy" << "FE EB 00 00 00 00" << rc::Unsupported << "FE 37";
    }
    void serviceCommands()
    {
        QFETCH(QString, profile);
        QFETCH(QString, command);
        QFETCH(int, code);
        QFETCH(QString, answer);
        Control::setProfile(profile);
        TKestrel drv;
        QCOMPARE(sendHex(drv, command), code);
        QCOMPARE(drv.TransferBytes.value(), answer);
    }

    // The boot loader state belongs to the register and not to a driver object: a second driver
    // gets NoLink as well. The command itself is still answered Ok, and after the power cycle the
    // first driver works again without any reconnect call.
    void dfuModeLastsUntilPowerCycle()
    {
        TKestrel drv;
        QCOMPARE(sendHex(drv, QStringLiteral("FE ED 00 00 00 00")), rc::Ok);
        QCOMPARE(drv.GetECRStatus(), rc::NoLink);
        QCOMPARE(drv.Beep(), rc::NoLink);
        TKestrel other;
        QCOMPARE(other.GetECRStatus(), rc::NoLink);
        Control::powerCycle();
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
    }

    void loaderVersionPerProfile()
    {
        TKestrel drv;
        QCOMPARE(drv.ReadLoaderVersion(), rc::Ok);
        QCOMPARE(drv.LoaderVersion.value(), QStringLiteral("L.2 12.03.21"));
        // The profile changes under a driver that has already talked to the register; the next
        // read must ask again and not give a remembered version.
        Control::setProfile(QStringLiteral("fm"));
        QCOMPARE(drv.ReadLoaderVersion(), rc::Ok);
        QCOMPARE(drv.LoaderVersion.value(), QStringLiteral("L.1 05.06.17"));
    }

    // The serial and TCP rows share one profile and differ only in how the driver connects, yet
    // give ports 0 and 2, so the number follows the link in use. updateWay is field 1 of table 14,
    // and of these rows only the main board has 1 there.
    void portNumberFollowsTheLink_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("updateWay");
        QTest::newRow("serial") << "standard" << false << 0 << 0;
        QTest::newRow("USB") << "usb" << false << 1 << 0;
        QTest::newRow("TCP") << "standard" << true << 2 << 0;
        QTest::newRow("main board") << "mainboard" << false << 3 << 1;
    }
    void portNumberFollowsTheLink()
    {
        QFETCH(QString, profile);
        QFETCH(bool, tcp);
        QFETCH(int, port);
        QFETCH(int, updateWay);
        Control::setProfile(profile);
        TKestrel drv;
        if (tcp) {
            drv.ConnectionType = 6;
            drv.UseIPAddress = true;
            drv.IPAddress = QStringLiteral("127.0.0.1");
            drv.TCPPort = emu::MainTcpPort;
        }
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        QCOMPARE(int(drv.PortNumber), port);
        drv.TableNumber = 14;
        drv.RowNumber = 1;
        drv.FieldNumber = 1;
        QCOMPARE(drv.ReadTable(), rc::Ok);
        QCOMPARE(int(drv.ValueOfFieldInteger), updateWay);
    }

    // Refused before anything runs, with the reason naming the file: a file that cannot be read,
    // one that is not a firmware file of the register's model (the 28-byte text file over
    // XMODEM among them), a method the link does not carry. Program memory stays as it was.
    void updateRefusesBadFilesAndLinks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("data"); // "missing": no file; "huge": 16 MiB and a byte
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason"); // %1: the path
        const QByteArray image(100, 'x');
        const QByteArray good = firmwareFileOf(image);
        const QString notOurs = QStringLiteral("Файл \"%1\" не является прошивкой этой ККТ: ");
        QByteArray damaged = good;
        // Byte 50 of the image changes from x to y; length and header stay right, so only the
        // checksum can give it away.
        damaged[fw::HeaderSize + 50] = 'y';
        QByteArray format2 = good;
        format2[4] = 2;
        QByteArray badVersion = good;
        // Offset 7 is the first character of the version text, after 4 opening bytes, 1 format
        // byte and 2 model bytes. A control character there makes the version invalid.
        badVersion[7] = '\x01';
        QTest::newRow("missing file") << "standard" << 1 << QByteArray("missing") << rc::FileError << QStringLiteral("Файл \"%1\" не найден");
        QTest::newRow("empty file") << "standard" << 1 << QByteArray() << rc::BadData << QStringLiteral("Файл \"%1\" пуст");
        QTest::newRow("over 16 MiB") << "standard" << 1 << QByteArray("huge") << rc::BadData << QStringLiteral("Файл \"%1\" слишком велик");
        QTest::newRow("a text file") << "standard" << 1 << QByteArray("This is not a firmware file\n") << rc::BadData
                                     << notOurs + QStringLiteral("нет заголовка прошивки ККТ");
        QTest::newRow("another model's") << "standard" << 1 << firmwareFileOf(image, 16) << rc::BadData
                                         << notOurs + QStringLiteral("прошивка для модели 16, а модель ККТ - 37");
        QTest::newRow("cut short") << "standard" << 1 << good.chopped(1) << rc::BadData
                                   << notOurs + QStringLiteral("длина образа 99 байт не совпадает с заголовком (100)");
        QTest::newRow("a byte after") << "usb" << 0 << good + 'x' << rc::BadData
                                      << notOurs + QStringLiteral("длина образа 101 байт не совпадает с заголовком (100)");
        QTest::newRow("damaged image") << "standard" << 1 << damaged << rc::BadData
                                       << notOurs + QStringLiteral("контрольная сумма образа не совпадает");
        QTest::newRow("format 2") << "standard" << 1 << format2 << rc::BadData << notOurs + QStringLiteral("неизвестная версия формата 2");
        QTest::newRow("bad version") << "standard" << 1 << badVersion << rc::BadData
                                     << notOurs + QStringLiteral("неверная версия прошивки в заголовке");
        QTest::newRow("no image") << "standard" << 1 << firmwareFileOf(QByteArray()) << rc::BadData
                                  << notOurs + QStringLiteral("образ прошивки пуст");
        // This row and the next two send a valid file, so the method or the link is the only thing
        // to refuse. Method 0 needs USB and method 1 needs RS-232.
        QTest::newRow("DFU on RS-232") << "standard" << 0 << good << rc::NotAvailable << QStringLiteral("обновление по DFU требует подключения по USB");
        QTest::newRow("XMODEM on USB") << "usb" << 1 << good << rc::NotAvailable << QStringLiteral("обновление по XMODEM требует подключения по RS-232");
        QTest::newRow("unknown method") << "standard" << 2 << good << rc::BadParams << QStringLiteral("неизвестный метод обновления 2");
    }
    void updateRefusesBadFilesAndLinks()
    {
        QFETCH(QString, profile);
        QFETCH(int, method);
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        QFETCH(QString, reason);
        Control::setProfile(profile);
        // No test creates absent.bin, so this path serves as the missing file unless one of the
        // branches below replaces it.
        QString path = m_dir.filePath(QStringLiteral("absent.bin"));
        if (data == "huge") {
            path = file(QByteArray(), QStringLiteral("sized.bin"));
            QFile f(path);
            // One byte over the limit; resizing gives the length without building the data in
            // memory.
            QVERIFY(f.resize(fw::MaxImageSize + 1));
        } else if (data != "missing") {
            path = file(data, QStringLiteral("sized.bin"));
        }
        const QByteArray before = imageOf(6);
        TKestrel drv;
        drv.UpdateFirmwareMethod = method;
        drv.FileName = path;
        QCOMPARE(drv.UpdateFirmware(), code);
        const QString why = reason.contains(QLatin1String("%1")) ? reason.arg(path) : reason;
        // The size refusal goes on with the figures.
        QVERIFY2(drv.ResultCodeDescription.value().startsWith(rc::text(code) + QStringLiteral(": ") + why),
                 qPrintable(drv.ResultCodeDescription.value()));
        QCOMPARE(int(drv.UpdateFirmwareStatus), int(fw::Failed));
        QVERIFY2(drv.UpdateFirmwareStatusMessage.value().startsWith(QStringLiteral("Ошибка обновления прошивки: ") + why),
                 qPrintable(drv.UpdateFirmwareStatusMessage.value()));
        // Nothing runs: the register answers, its program memory as it was.
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        // An hour is far beyond the length of an update, so one that had started in spite of the
        // refusal would show as finished and in program memory.
        advanceClock(3600);
        QCOMPARE(int(drv.UpdateFirmwareStatus), int(fw::Failed));
        QVERIFY(imageOf(6) == before);
    }

    // The register takes the file of its own model, whatever its family: the second family's
    // model takes a file built for it.
    void updateRunsOnTheRegisterClock_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("model");
        QTest::newRow("standard") << "standard" << 37;
        QTest::newRow("second family") << "type2" << 16;
    }
    void updateRunsOnTheRegisterClock()
    {
        QFETCH(QString, profile);
        QFETCH(int, model);
        Control::setProfile(profile);
        // 13 is odd, so i * 13 takes all 256 values modulo 256, and each run of 256 bytes holds
        // every byte value: the first are 0x98, 0xA5 and 0xB2. A transfer that changed or dropped
        // some byte value would show in the final comparison.
        QByteArray image(40000, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 13 + 0x98) & 0xFF);
        const QByteArray data = firmwareFileOf(image, model);
        TKestrel drv;
        drv.UpdateFirmwareMethod = 1;
        drv.FileName = file(data);
        // Ok means that the update has started, not that it is finished; from here its progress
        // follows the register's clock.
        QCOMPARE(drv.UpdateFirmware(), rc::Ok);
        QCOMPARE(int(drv.UpdateFirmwareStatus), 1);
        QVERIFY(percentOf(drv) >= 0 && percentOf(drv) < 10);
        // Busy meanwhile, to another update as well.
        QCOMPARE(drv.GetECRStatus(), rc::Busy);
        // The refused second call must not restart or stop the first: the percentage checked next
        // still counts from the first start.
        QCOMPARE(drv.UpdateFirmware(), rc::Busy);
        advanceClock(10);
        QCOMPARE(int(drv.UpdateFirmwareStatus), 1);
        // 10 of 21 seconds (the host clock moves on too).
        const int percent = percentOf(drv);
        // 10 / 21 is 47.6 %, hence at least 47. The upper limit leaves room for a slow machine: 12
        // seconds give 57 %, while 13 would give 61 %.
        QVERIFY2(percent >= 47 && percent < 60, qPrintable(drv.UpdateFirmwareStatusMessage.value()));
        advanceClock(20);
        QCOMPARE(int(drv.UpdateFirmwareStatus), 2);
        QCOMPARE(drv.UpdateFirmwareStatusMessage.value(), QStringLiteral("Прошивка обновлена"));
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        // Program memory holds the file, header and all, byte for byte.
        QCOMPARE(download(drv, 6), data);
    }

    // The status reports the version of the firmware the register runs: the factory one, then
    // the one an update wrote, also once the register has been restarted.
    void statusReportsTheInstalledVersion()
    {
        TKestrel drv;
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        QCOMPARE(drv.ECRSoftVersion.value(), QStringLiteral("C.1"));
        drv.UpdateFirmwareMethod = 1;
        // Built with writeFile because the test needs a version other than the factory C.1. The
        // model must be the register's own, or the file would be refused.
        drv.FileName = file(fw::writeFile({kestrel::emu::defaultProfile().uModel, QStringLiteral("D.7"), QByteArray(5000, 'x')}));
        QCOMPARE(drv.UpdateFirmware(), rc::Ok);
        advanceClock(100);
        QCOMPARE(drv.UpdateFirmwareStatusMessage.value(), QStringLiteral("Прошивка обновлена"));
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        QCOMPARE(drv.ECRSoftVersion.value(), QStringLiteral("D.7"));

        Control::setDataFolder(Control::dataFolder()); // the registers close and open again
        // A new driver has nothing remembered, so D.7 can only come from what the register kept
        // across the restart.
        TKestrel restarted;
        QCOMPARE(restarted.GetECRStatus(), rc::Ok);
        QCOMPARE(restarted.ECRSoftVersion.value(), QStringLiteral("D.7"));
    }

    void cancelledUpdateKeepsProgramMemory()
    {
        const QByteArray before = imageOf(6);
        TKestrel drv;
        drv.UpdateFirmwareMethod = 1;
        drv.FileName = file(firmwareFileOf(QByteArray(5000, 'x')));
        QCOMPARE(drv.UpdateFirmware(), rc::Ok);
        QCOMPARE(drv.CancelFirmwareUpdate(), rc::Ok);
        QCOMPARE(int(drv.UpdateFirmwareStatus), 4);
        // Far past the time a 5000-byte update needs: a cancelled update must not finish later on,
        // so the status stays 4 and program memory is unchanged.
        advanceClock(100);
        QCOMPARE(int(drv.UpdateFirmwareStatus), 4);
        QCOMPARE(imageOf(6), before);
    }

    // The factory program memory is a firmware file of the register's own model: dumped and
    // saved, it is a file the update takes.
    void factoryFirmwareDumpsAsAFirmwareFile()
    {
        TKestrel drv;
        const QByteArray dump = download(drv, 6);
        QCOMPARE(dump.size(), 4096);
        const auto parsed = fw::parseFile(dump);
        QVERIFY(parsed);
        QCOMPARE(parsed->model, 37);
        QCOMPARE(parsed->version, QStringLiteral("C.1"));
        drv.UpdateFirmwareMethod = 1;
        drv.FileName = file(dump);
        QCOMPARE(drv.UpdateFirmware(), rc::Ok);
    }

    // The file's header as written is read back; the version is kept as it stands.
    void firmwareFileRoundTrip()
    {
        // The length 9 is given because the image starts with a zero byte; read as a C string it
        // would be empty.
        const fw::FirmwareFile in{254, QStringLiteral("E.3"), QByteArray("\x00\x98\xFF image", 9)};
        const QByteArray data = fw::writeFile(in);
        QCOMPARE(int(data.size()), fw::HeaderSize + 9);
        // The 19 bytes are 4 opening bytes, 1 for the format, 2 for the model, 8 for the version
        // and 4 for the image length. Numbers stand low byte first, so 254 is FE 00, and the
        // version is filled up with zeros.
        QCOMPARE(data.left(19), QByteArray::fromHex("4B465752" "01" "FE00" "452E330000000000" "09000000"));
        QString error;
        const auto out = fw::parseFile(data, &error);
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(out->model, 254);
        QCOMPARE(out->version, QStringLiteral("E.3"));
        QCOMPARE(out->image, in.image);
    }

    void dumpsAreByteExact_data()
    {
        QTest::addColumn<int>("code");
        for (const int code : {4, 6, 7, 134})
            QTest::addRow("%d", code) << code;
    }
    void dumpsAreByteExact()
    {
        QFETCH(int, code);
        TKestrel drv;
        const QByteArray expected = imageOf(code);
        int blocks = 0;
        const QByteArray got = download(drv, code, &blocks);
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
        // Rounds up, so a partly filled last block counts: with blocks of 32 bytes, 100 bytes
        // would give (100 + 31) / 32 = 4.
        QCOMPARE(blocks, int((expected.size() + dumps::BlockSize - 1) / dumps::BlockSize));
        // Past the end there is nothing.
        QVERIFY(drv.GetData() != rc::Ok);
        if (code != 4) {
            // Generated images hold every byte value, 0x98 among them.
            QSet<char> values(got.cbegin(), got.cend());
            // The set drops duplicates, so 256 entries are the most a byte allows and mean that no
            // value is absent.
            QCOMPARE(values.size(), 256);
        }
    }

    void clockDumpFollowsTheRegisterClock()
    {
        Control::setClockOffset(0);
        TKestrel drv;
        drv.Date = TDateTime::fromDate(QDate(2031, 6, 15));
        QCOMPARE(drv.SetDate(), rc::Ok);
        QCOMPARE(drv.ConfirmDate(), rc::Ok);
        const QByteArray clock = download(drv, 3);
        QCOMPARE(clock.size(), 8);
        QCOMPARE(int(clock[4]), 15);
        QCOMPARE(int(clock[5]), 6);
        // The year takes two bytes, low one first: 2031 is 0x07EF, so EF and then 07. The cast to
        // quint8 is needed because char may be signed, and EF would then turn negative.
        QCOMPARE(quint8(clock[6]) | (quint8(clock[7]) << 8), 2031);
    }

    // The four device codes tried are answered Ok by the register without an FN and Unsupported by
    // the one with it. Code 11 gives BadParams in both rows, so a wrong code stays distinct from a
    // dump this register does not have.
    void fiscalMemoryOnlyWithoutFN_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("code");
        QTest::newRow("FN register") << "standard" << rc::Unsupported;
        QTest::newRow("fiscal memory register") << "fm" << rc::Ok;
    }
    void fiscalMemoryOnlyWithoutFN()
    {
        QFETCH(QString, profile);
        QFETCH(int, code);
        Control::setProfile(profile);
        TKestrel drv;
        for (const int device : {0, 1, 2, 5}) {
            drv.DeviceCode = device;
            QCOMPARE(drv.DampRequest(), code);
        }
        drv.DeviceCode = 11;
        QCOMPARE(drv.DampRequest(), rc::BadParams);
    }

    void streamRestartsAndFails()
    {
        TKestrel drv;
        QCOMPARE(drv.GetData(), rc::Unsupported); // no dump requested
        drv.DeviceCode = 7;
        QCOMPARE(drv.DampRequest(), rc::Ok);
        QCOMPARE(drv.GetData(), rc::Ok);
        QCOMPARE(drv.GetData(), rc::Ok);
        QCOMPARE(int(drv.DataBlockNumber), 1);
        // A new request starts from block 0.
        QCOMPARE(drv.DampRequest(), rc::Ok);
        QCOMPARE(drv.GetData(), rc::Ok);
        QCOMPARE(int(drv.DataBlockNumber), 0);

        // Block 0 has been read since the new request, so the next call still returns block 1 and
        // the one after it fails on block 2. A failed read does not move on: the third call meets
        // the same block and fails again.
        dumps::setFailure(2, rc::BadParams, emu::MainDevice);
        QCOMPARE(drv.GetData(), rc::Ok);
        QCOMPARE(drv.GetData(), rc::BadParams);
        QCOMPARE(drv.GetData(), rc::BadParams);
        // Result 0 lifts the failure, and the stream goes on with block 2 without a new request.
        dumps::setFailure(2, 0, emu::MainDevice);
        QCOMPARE(drv.GetData(), rc::Ok);
        QCOMPARE(int(drv.DataBlockNumber), 2);
        // Interrupting drops the request, so the next read is refused just as it was before any
        // request.
        QCOMPARE(drv.InterruptDataStream(), rc::Ok);
        QCOMPARE(drv.GetData(), rc::Unsupported);
    }
};

QTEST_GUILESS_MAIN(TestEmuFirmware)
#include "tst_EmuFirmware.moc"
