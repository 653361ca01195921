/*
 * Drives TKestrel objects against an emulated register and checks what holds across operations:
 * result codes and texts, frames, opening and losing the link, the operator behind a password,
 * stored settings. One fixture serves the whole run and is reset before each test, while its
 * folder holds the register that several objects, threads and processes share. The program has a
 * second role: started with --emu-child it writes one table cell into that folder and returns the
 * result code as its exit code. main() picks the role before QtTest sees the arguments.
 */
#include "support/EmulatorFixture.h"
#include "kestrel/DriverCore.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace kestrel;
using emu::Control;

namespace {

// Child mode of this test program: another process writes to the same register.
int runChild(const QString &folder, const QString &text)
{
    // The folder is set before the driver object exists, so the object works on the parent's
    // register from its first call.
    Control::setDataFolder(folder);
    TKestrel drv;
    drv.TableNumber = 4;
    drv.RowNumber = 5;
    drv.FieldNumber = 1;
    drv.ValueOfFieldString = text;
    return drv.WriteTable();
}

} // namespace

// The fixture is held by pointer and built in initTestCase(); its folder path is later passed to
// the child process.
class TestDriverCore : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

private Q_SLOTS:
    void initTestCase()
    {
        m_fx = std::make_unique<EmulatorFixture>();
        // The hooks answer 0 at once, so running each operation in turn does not open a window
        // that waits for a user.
        setPropertiesDialog([](TKestrel &) { return 0; });
        setTablesDialog([](TKestrel &) { return 0; });
    }
    void init() { EmulatorFixture::reset(); }

    void everyOperationAnswers_data()
    {
        QTest::addColumn<int>("op");
        // Each number from 0 to OpCount - 1 is cast to an Op, so the enumeration must stay without
        // gaps.
        for (int i = 0; i < OpCount; ++i)
            QTest::newRow(opInfo(Op(i)).name) << i;
    }
    void everyOperationAnswers()
    {
        QFETCH(int, op);
        TKestrel drv;
        // No inputs are set, so many operations may fail. Any code is accepted as long as the
        // return value, ResultCode and the description agree.
        const int code = drv.execute(Op(op));
        QCOMPARE(code, int(drv.ResultCode));
        // The code's text, and after it what the code alone does not say (the file not given).
        const QString description = drv.ResultCodeDescription;
        QVERIFY2(description == rc::text(code) || description == rc::text(code) + QStringLiteral(": Файл не указан"),
                 qPrintable(description));
    }

    void unbuiltOperationAnswers55()
    {
        TKestrel drv;
        QCOMPARE(drv.ReadEKLZActivizationParams(), 55); // the register has no EKLZ
        QCOMPARE(QString(drv.ResultCodeDescription), QStringLiteral("Команда не поддерживается в данном режиме"));
        // The frame names the command and carries the error byte.
        QCOMPARE(QString(drv.ECROutput).split(' ').last(), QStringLiteral("37"));
    }

    // Request: the two-byte command code and the data; answer: the code, the error byte, the data.
    void framesCarryTheCommandCode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // Factory state: flags 0292, mode 4 (open shift), no sub-mode, no items, 3.1 V, 24.3 V, 27 degrees.
        QTest::newRow("no inputs") << "status" << 0 << "00 89" << "00 89 00 92 02 04 00 00 1F F3 1B";
        // The request data holds table 4, row 3 and field 1. In the answer, 00 is the error byte
        // and 41 42 is the text "AB" that the test puts into that cell.
        QTest::newRow("with inputs") << "read" << 0 << "00 CB 04 00 03 00 01" << "00 CB 00 41 42";
        // C8 is table 200. A refusal ends the answer after the error byte, with no data behind it.
        QTest::newRow("register refuses") << "no table" << int(rc::NoTable) << "00 CB C8 00 01 00 01" << "00 CB 5D";
        // With a wrong password the shown request is cut to the command code, without the cell's
        // address.
        QTest::newRow("wrong password") << "password" << int(rc::WrongPassword) << "00 CB" << "00 CB 4F";
        QTest::newRow("unbuilt") << "unbuilt" << int(rc::Unsupported) << "00 C2" << "00 C2 37";
        // Nothing was exchanged, so both frames are empty and keep nothing from an earlier
        // command.
        QTest::newRow("no link") << "no link" << int(rc::NoLink) << "" << "";
    }
    void framesCarryTheCommandCode()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, input);
        QFETCH(QString, output);
        Control::setTableValue(4, 3, 1, QStringLiteral("AB"));
        TKestrel drv;
        drv.TableNumber = 4;
        drv.RowNumber = 3;
        drv.FieldNumber = 1;
        // The other kinds are ReadTable() with one input spoiled, so a difference in the frames
        // comes from that input alone.
        if (kind == QLatin1String("status")) {
            QCOMPARE(drv.GetShortECRStatus(), code);
        } else if (kind == QLatin1String("unbuilt")) {
            QCOMPARE(drv.ReadEKLZActivizationParams(), code);
        } else {
            if (kind == QLatin1String("no table"))
                drv.TableNumber = 200, drv.RowNumber = 1;
            if (kind == QLatin1String("password"))
                drv.Password = 31;
            if (kind == QLatin1String("no link"))
                drv.ComNumber = 9;
            QCOMPARE(drv.ReadTable(), code);
        }
        QCOMPARE(QString(drv.ECRInput), input);
        QCOMPARE(QString(drv.ECROutput), output);
    }

    // Opening the link learns the model; it never overwrites an input such as PointPosition.
    void linkSetUpKeepsInputs_data()
    {
        QTest::addColumn<QString>("relink");
        QTest::newRow("fresh object") << "";
        QTest::newRow("after Disconnect") << "disconnect";
        QTest::newRow("after a link setting") << "setting";
        QTest::newRow("after the registry changed") << "registry";
    }
    void linkSetUpKeepsInputs()
    {
        QFETCH(QString, relink);
        TKestrel drv;
        // Each kind but the fresh object connects first and then loses the link in its own way.
        // SetPointPosition() below therefore has to open the link again by itself while its input
        // is already set.
        if (!relink.isEmpty()) {
            QCOMPARE(drv.Connect(), 0);
            if (relink == QLatin1String("disconnect"))
                QCOMPARE(drv.Disconnect(), 0);
            else if (relink == QLatin1String("setting"))
                drv.BaudRate = 6;
            else
                Control::bindTcp(emu::MainDevice, QStringLiteral("10.1.1.1"), 7778);
        }
        // The cell must start above zero, otherwise the 0 expected afterwards would prove nothing.
        QVERIFY(Control::tableValue(1, 1, 30).toInt() > 0);
        // Set before the implicit connect. If setting up the link read the register's value into
        // this property, true would be sent and the cell would not become 0.
        drv.PointPosition = false;
        QCOMPARE(drv.SetPointPosition(), 0);
        QCOMPARE(Control::tableValue(1, 1, 30).toInt(), 0);
        QVERIFY(!bool(drv.PointPosition));
        // The data byte 00 shows that false was sent, and the frame belongs to the operation
        // itself, not to the commands that open the link.
        QCOMPARE(QString(drv.ECRInput), QStringLiteral("00 E1 00"));
        // The pure outputs of the link are there.
        QVERIFY(bool(drv.Connected));
        QCOMPARE(QString(drv.UDescription), EmulatorFixture::nameOf(emu::MainDevice));
        QVERIFY(int(drv.UModel) != 0);
        // The opposite value after another disconnect: true is stored as 2.
        drv.Disconnect();
        drv.PointPosition = true;
        QCOMPARE(drv.SetPointPosition(), 0);
        QCOMPARE(Control::tableValue(1, 1, 30).toInt(), 2);
    }

    // There is no protocol to a physical register: the answer names the device tried.
    void machinePortNamesTheDevice_data()
    {
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("description");
        // A trailing space in the expected text marks the rows where just the beginning is fixed,
        // because the ending depends on the machine.
        QTest::newRow("USB adapter") << 101 << 6 << "Нет связи: порт /dev/ttyUSB0 ";
        QTest::newRow("modem") << 250 << 6 << "Нет связи: порт /dev/ttyACM49 ";
        QTest::newRow("no device name") << 999 << 6 << "Нет связи: порт COM999 не найден";
        // Port 1 is emulated, but not at this rate; the answer is the bare text with no device
        // named.
        QTest::newRow("emulated port, other rate") << 1 << 3 << "Нет связи";
    }
    void machinePortNamesTheDevice()
    {
        QFETCH(int, com);
        QFETCH(int, baud);
        QFETCH(QString, description);
        TKestrel drv;
        drv.ComNumber = com;
        drv.BaudRate = baud;
        // LockPort opens an emulated port at any rate.
        const bool machine = description != rc::text(rc::NoLink);
        // The same description is expected whether the link is opened by Connect(), by a command
        // that needs it, or by locking the port.
        for (const Op op : {Op::Connect, Op::GetShortECRStatus, Op::LockPort}) {
            // COM numbers above 256 are no port at all: LockPort refuses them as bad parameters.
            if (op == Op::LockPort && (!machine || com > 256))
                continue;
            QVERIFY2(drv.execute(op) == rc::NoLink, opInfo(op).name);
            const QString text = drv.ResultCodeDescription;
            if (description.endsWith(u' ')) {
                // Whether the device exists depends on the machine; the path is always named.
                const QString path = description.section(u' ', 3, 3);
                // The path is the fourth word of the expected text, counted from 0 as section 3:
                // "Нет", "связи:", "порт", then "/dev/ttyUSB0".
                QVERIFY2(text.startsWith(description), qPrintable(text));
                // Works both ways: "не найден" must be there when the device file is missing and
                // must not be there when it exists.
                QCOMPARE(text.endsWith(QStringLiteral("не найден")), !QFileInfo::exists(path));
            } else {
                QCOMPARE(text, description);
            }
        }
        // The next answer has its own description.
        drv.ComNumber = 1;
        drv.BaudRate = 6;
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
    }

    void dialogsWithoutHookAreNotAvailable()
    {
        setTablesDialog({});
        TKestrel drv;
        QVERIFY(drv.ShowTablesDlg() != 0);
        QCOMPARE(int(drv.ResultCode), rc::NotAvailable);
        // The hook is shared by the whole program and initTestCase() sets it just once, so it is
        // put back for the tests that follow.
        setTablesDialog([](TKestrel &) { return 0; });
        QCOMPARE(drv.ShowTablesDlg(), 0);
    }

    void versionIsSetAtCreation()
    {
        TKestrel drv;
        QCOMPARE(int(drv.DriverMajorVersion), 4);
        QVERIFY(int(drv.DriverMinorVersion) >= 13);
        // The last part of the version text must be the build number that the object reports
        // separately.
        QCOMPARE(QString(drv.DriverVersion), QStringLiteral("4.15.0.%1").arg(int(drv.DriverBuild)));
    }

    void creationFailureHook()
    {
        TKestrel::setCreateFailure(QStringLiteral("Класс не зарегистрирован"));
        // The failure comes out of the constructor as an exception, so no half-made object is left
        // to use.
        QVERIFY_THROWS_EXCEPTION(KestrelError, TKestrel());
        TKestrel again; // the hook fires once
        QCOMPARE(again.Connect(), 0);
    }

    void linkByAddress_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("code");
        // Type 0 goes by COM number and rate, type 6 by host and TCP port; the other pair of
        // settings is left at zero or empty in each row.
        QTest::newRow("default serial") << 0 << 1 << 6 << "" << 0 << 0;
        QTest::newRow("other port") << 0 << 5 << 6 << "" << 0 << rc::NoLink;
        QTest::newRow("other speed") << 0 << 1 << 3 << "" << 0 << rc::NoLink;
        QTest::newRow("tcp") << 6 << 0 << 0 << "127.0.0.1" << 7778 << 0;
        QTest::newRow("tcp by name") << 6 << 0 << 0 << "localhost" << 7778 << 0;
        QTest::newRow("tcp other port") << 6 << 0 << 0 << "127.0.0.1" << 7777 << rc::NoLink;
        QTest::newRow("tcp other host") << 6 << 0 << 0 << "10.0.0.1" << 7778 << rc::NoLink;
    }
    void linkByAddress()
    {
        QFETCH(int, type);
        QFETCH(int, com);
        QFETCH(int, baud);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(int, code);
        TKestrel drv;
        drv.ConnectionType = type;
        drv.ComNumber = com;
        drv.BaudRate = baud;
        drv.IPAddress = host;
        drv.TCPPort = port;
        drv.Timeout = 60000;
        QCOMPARE(drv.Connect(), code);
        QCOMPARE(bool(drv.Connected), code == 0);
        // GetFontMetrics() tries to connect by itself and must fail in the same way. Its exact
        // code is not compared in the linked rows, because FontType is not set and may be refused.
        QCOMPARE(drv.GetFontMetrics() == rc::NoLink, code == rc::NoLink);
        // The description may go on after these words, for example with a port name, so just its
        // start is checked.
        if (code == rc::NoLink) {
            QVERIFY(QString(drv.ResultCodeDescription).startsWith(QStringLiteral("Нет связи")));
            QVERIFY(QString(drv.ECROutput).isEmpty());
        }
    }

    void absentRegisterHasNoLink()
    {
        TKestrel drv;
        // A valid font, so GetFontMetrics() can fail here for want of a link alone.
        drv.FontType = 1;
        QCOMPARE(drv.Connect(), 0);
        // The object is already connected, so the loss must be noticed by the next command. After
        // the register returns, the same object works again without a call to Connect().
        Control::setPresent(emu::MainDevice, false);
        QCOMPARE(drv.GetFontMetrics(), rc::NoLink);
        Control::setPresent(emu::MainDevice, true);
        QCOMPARE(drv.GetFontMetrics(), 0);
    }

    void implicitConnectAfterDisconnect()
    {
        TKestrel drv;
        QCOMPARE(drv.Connect(), 0);
        QVERIFY(bool(drv.Connected));
        QCOMPARE(drv.Disconnect(), 0);
        QVERIFY(!bool(drv.Connected));
        drv.TableNumber = 1;
        // No Connect() here: the operation opens the link itself and leaves it open.
        QCOMPARE(drv.GetTableStruct(), 0);
        QVERIFY(bool(drv.Connected));
        // New connection settings drop the link; the next operation uses them.
        drv.ComNumber = 9;
        QVERIFY(!bool(drv.Connected));
        QCOMPARE(drv.GetTableStruct(), rc::NoLink);
    }

    void operatorFromPassword_data()
    {
        QTest::addColumn<int>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("oper");
        QTest::newRow("operator 1") << 1 << 0 << 1;
        QTest::newRow("operator 28") << 28 << 0 << 28;
        QTest::newRow("administrator") << 30 << 0 << 30;
        // 7 is the operator of the successful call made first; a refused password must leave that
        // number standing.
        QTest::newRow("wrong") << 31 << rc::WrongPassword << 7;
        QTest::newRow("negative") << -1 << rc::WrongPassword << 7;
    }
    void operatorFromPassword()
    {
        QFETCH(int, password);
        QFETCH(int, code);
        QFETCH(int, oper);
        TKestrel drv;
        drv.FontType = 1;
        drv.Password = 7;
        // Gives OperatorNumber a known value, so the refused rows can show that it did not change.
        QCOMPARE(drv.GetFontMetrics(), 0);
        QCOMPARE(int(drv.OperatorNumber), 7);
        drv.Password = password;
        QCOMPARE(drv.GetFontMetrics(), code);
        QCOMPARE(int(drv.OperatorNumber), oper);
    }

    void changedPasswordTableDecides()
    {
        TKestrel drv;
        // Row 3 of table 2 holds the password of operator 3. It is written under password 30, the
        // administrator's.
        drv.Password = 30;
        drv.TableNumber = 2;
        drv.RowNumber = 3;
        drv.FieldNumber = 1;
        drv.ValueOfFieldInteger = 4321;
        QCOMPARE(drv.WriteTable(), 0);
        // The password never shows in the frames of the status panel.
        QVERIFY(!QString(drv.ECRInput).contains(QStringLiteral("E1 10")));
        QVERIFY(!QString(drv.ECROutput).contains(QStringLiteral("E1 10")));
        drv.FontType = 1;
        // The old password 3 stops working at once, and the new one leads to the same operator 3:
        // the number comes from the table row, not from the password.
        drv.Password = 3;
        QCOMPARE(drv.GetFontMetrics(), rc::WrongPassword);
        drv.Password = 4321;
        QCOMPARE(drv.GetFontMetrics(), 0);
        QCOMPARE(int(drv.OperatorNumber), 3);
    }

    void injectedCodes()
    {
        TKestrel drv;
        // Injected codes queue up for the operation: 80 twice, then 75 once, after which the real
        // command runs.
        Control::injectResult(Op::PrintStringWithFont, 80, 2);
        Control::injectResult(Op::PrintStringWithFont, 75);
        drv.FontType = 1;
        drv.StringForPrinting = QStringLiteral("x");
        QCOMPARE(drv.PrintStringWithFont(), 80);
        QCOMPARE(drv.PrintStringWithFont(), 80);
        QCOMPARE(drv.PrintStringWithFont(), 75);
        QCOMPARE(drv.PrintStringWithFont(), 0);
        // Three calls were answered by injected codes and printed nothing; the fourth printed the
        // line. The call log nevertheless holds all four.
        QCOMPARE(Control::printedLines(), QStringList{QStringLiteral("x")});
        QCOMPARE(Control::calls(Op::PrintStringWithFont).size(), 4);
        QCOMPARE(Control::calls(Op::PrintStringWithFont).first().code, 80);
    }

    void failedOperationChangesNothing()
    {
        TKestrel drv;
        drv.TagNumber = 1223;
        // Begins a structure in the driver object; members are added to it by FNAddTag().
        QCOMPARE(drv.FNBeginSTLVTag(), 0);
        drv.TagNumber = 1005;
        drv.TagType = 0;
        drv.TagValueInt = 300; // not a byte
        QVERIFY(drv.FNAddTag() != 0);
        // TagNumber and TagType still describe the refused member, so both are set again for the
        // structure.
        drv.TagNumber = 1223;
        drv.TagType = 8;
        QCOMPARE(drv.GetTagAsTLV(), 0);
        // C7 04 is 1223 with the low byte first and 00 00 is the length: the structure is still
        // empty, so nothing of the refused member was kept.
        QCOMPARE(QString(drv.TLVDataHex), QStringLiteral("C7040000"));
    }

    void settingsAreStoredAndLoaded()
    {
        // A new object starts from the stored settings, which at this point are the defaults.
        TKestrel first;
        QCOMPARE(int(first.Password), 1);
        QCOMPARE(int(first.SysAdminPassword), 30);
        QCOMPARE(int(first.ComNumber), 1);
        QCOMPARE(int(first.BaudRate), 6);
        QCOMPARE(int(first.TCPPort), 7778);
        first.ConnectionType = 6;
        first.IPAddress = QStringLiteral("192.168.1.5");
        first.Timeout = 5000;
        // Saving is what carries the values over: the second object gets them at its creation.
        saveSettings(first);
        TKestrel second;
        QCOMPARE(int(second.ConnectionType), 6);
        QCOMPARE(QString(second.IPAddress), QStringLiteral("192.168.1.5"));
        QCOMPARE(int(second.Timeout), 5000);
        // Stored settings apply to objects created later, so the defaults are written back for the
        // tests that follow.
        saveSettings(DriverSettings{});
    }

    void noLinkIsImmediate()
    {
        TKestrel drv;
        drv.ComNumber = 42;
        drv.Timeout = 100000;
        QElapsedTimer t;
        t.start();
        // Twenty failures must fit into 5 seconds, although the timeout of a single one is set to
        // 100000.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(drv.Connect(), rc::NoLink);
        QVERIFY(t.elapsed() < 5000); // nothing waits for the timeout
    }

    void twoThreadsStayCorrect()
    {
        // Separate objects on one register, and one object shared with sequences locked.
        TKestrel shared;
        // Each worker keeps to its own table row, so the text it reads must be the one it has just
        // written. It returns false on the first mismatch, because QtTest's checking macros return
        // from their function without a value.
        auto worker = [&shared](int row) {
            TKestrel own;
            for (int i = 0; i < 60; ++i) {
                const QString text = QStringLiteral("R%1-%2").arg(row).arg(i);
                own.TableNumber = 4;
                own.RowNumber = row;
                own.FieldNumber = 1;
                own.ValueOfFieldString = text;
                if (own.WriteTable() != 0)
                    return false;
                // The lock covers setting the properties, the read and fetching the result.
                // Without it, the other thread could change RowNumber or ValueOfFieldString
                // halfway through. The worker's own object needs no lock.
                const TKestrel::SequenceLock lock(shared);
                shared.TableNumber = 4;
                shared.RowNumber = row;
                shared.FieldNumber = 1;
                // Written through one object and read through another, so the change must reach
                // the second object at once.
                if (shared.ReadTable() != 0 || QString(shared.ValueOfFieldString) != text)
                    return false;
            }
            return true;
        };
        bool a = false, b = false;
        std::unique_ptr<QThread> ta(QThread::create([&] { a = worker(6); }));
        std::unique_ptr<QThread> tb(QThread::create([&] { b = worker(7); }));
        ta->start();
        tb->start();
        // The flags are read after both threads have ended; a thread that hangs fails the test
        // after a minute instead of blocking it.
        QVERIFY(ta->wait(60000));
        QVERIFY(tb->wait(60000));
        QVERIFY(a);
        QVERIFY(b);
    }

    void changesPersistAcrossObjectsAndProcesses()
    {
        {
            // The first object is destroyed at the end of this block, so the value must live on in
            // the register and not in the object.
            TKestrel one;
            one.TableNumber = 4;
            one.RowNumber = 3;
            one.FieldNumber = 1;
            one.ValueOfFieldString = QStringLiteral("Сохранено");
            QCOMPARE(one.WriteTable(), 0);
        }
        TKestrel two;
        two.TableNumber = 4;
        two.RowNumber = 3;
        two.FieldNumber = 1;
        QCOMPARE(two.ReadTable(), 0);
        QCOMPARE(QString(two.ValueOfFieldString), QStringLiteral("Сохранено"));

        QProcess child;
        // Starts this same program in its child role, with the fixture's folder, so both processes
        // work on one register.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--emu-child"), m_fx->emulatorFolder(), QStringLiteral("Из другой программы")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        // TableNumber and FieldNumber are still 4 and 1 from above, so this points at the cell
        // runChild() writes.
        two.RowNumber = 5;
        // The object was connected before the child wrote, so it must read the stored value anew
        // and not an older copy.
        QCOMPARE(two.ReadTable(), 0);
        QCOMPARE(QString(two.ValueOfFieldString), QStringLiteral("Из другой программы"));
    }
};

int main(int argc, char **argv)
{
    // The child role needs exactly the flag, the folder and the text; any other command line goes
    // to QtTest unchanged.
    if (argc == 4 && QByteArray(argv[1]) == "--emu-child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestDriverCore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_DriverCore.moc"
