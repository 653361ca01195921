// The Brisk variant's files: attribute reading, the registration parameters loaded into the
// record (all or nothing), the three writers against expected files, encodings and names.

#include "kestrel/KestrelTypes.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/MorwenErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace morwen;

namespace {

// Turns a refusal into text a row can be compared with: an EWizardError gives its message, a step
// that goes through gives an empty string. An expected error of QString() therefore means "must
// not throw". Exceptions of other types are not caught here and fail the running test.
QString raised(const std::function<void()> &AStep)
{
    try {
        AStep();
    } catch (const EWizardError &e) {
        return e.message();
    }
    return QString();
}

// TESSEL_SOURCE_DIR has to be defined by the build as a quoted string, since it is joined to the
// path as adjacent literals. The expected files are read from the source tree, so the test does
// not depend on the folder it is started from.
QByteArray golden(const QString &AName)
{
    QFile f(QStringLiteral(TESSEL_SOURCE_DIR "/tests/wizard/core/golden/") + AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opened without QIODevice::Text, as golden() is, so the comparison also covers line ends, the
// encoding and any byte-order mark.
QByteArray fileBytes(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Local time, with no milliseconds; months and days count from 1, as QDate takes them.
TDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return TDateTime::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// A complete registration-parameters file; ADrop leaves one attribute out.
QStringList paramsFile(const QString &ADrop = QString())
{
    // The order matters to loadRefused_data(), which replaces entry 4 (the tax system) and the
    // last one (the port) by position. The uneven spelling is part of the test: a name in
    // capitals, a missing or doubled blank after the colon, and "да" and "01" where a flag is set
    // only by "1". loadRegParams() expects the values that follow from these.
    const QStringList all = {
        QStringLiteral("наименование пользователя: ООО Ромашка"),
        QStringLiteral("Адрес: Москва, ул. Ленина, 1"),
        QStringLiteral("ИНН пользователя:123456789047"),
        QStringLiteral("РЕГ. НОМЕР ККТ: 0000000001012345"),
        QStringLiteral("системы налогообложения: 2"),
        QStringLiteral("Признак банковского агента: 1"),
        QStringLiteral("Признак банковского субагента: 0"),
        QStringLiteral("признак платежного агента: 1"),
        QStringLiteral("Признак платежного субагента: да"),
        QStringLiteral("автономный режим: 1"),
        QStringLiteral("признак АС БСО: 01"),
        QStringLiteral("признак шифрования: 0"),
        QStringLiteral("автоматический режим:  1 "),
        QStringLiteral("признак услуги: 1"),
        QStringLiteral("признак расчетов в интернете: 0"),
        QStringLiteral("признак лотереи: 1"),
        QStringLiteral("признак развозной торговли: 0"),
        QStringLiteral("признак продажи подакцизных товаров: 1"),
        QStringLiteral("признак проведения игр: 0"),
        QStringLiteral("признак платежный терминал: 0"),
        QStringLiteral("признак установки принтера в автомате: 1"),
        QStringLiteral("место расчетов:  Магазин"),
        QStringLiteral("наименование ОФД: ОФД Первый"),
        QStringLiteral("ИНН ОФД: 7707083893"),
        QStringLiteral("Сервер ОФД: ofd.example"),
        QStringLiteral("Порт: 7777"),
    };
    // The colon is part of the prefix, so dropping "Порт" takes out "Порт: 7777" but would spare a
    // longer name that merely begins the same way. The match is case-sensitive: ADrop must be
    // spelled as in the list above.
    QStringList lines;
    for (const QString &l : all)
        if (ADrop.isEmpty() || !l.startsWith(ADrop + QLatin1Char(':')))
            lines << l;
    return lines;
}

} // namespace

// Runs the Brisk readers and writers against literal values and golden files. Qt Test calls each
// slot whose name has a _data twin once per row of that twin, and the slot fetches the row's
// columns by name, so the names in addColumn and QFETCH must agree. Slots pass no data to one
// another; those that write files share only the temporary folder, each under its own file names.
class TestBriskFiles : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with its contents; files of one slot are
    // still there while later slots run.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readAttribute_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("no blank after the colon") << QStringList{QStringLiteral("ИНН:7701")} << QStringLiteral("ИНН")
                                                  << QStringLiteral("7701");
        // Names are matched without regard to case.
        QTest::newRow("name in capitals") << QStringList{QStringLiteral("ИНН ПОЛЬЗОВАТЕЛЯ: 7701")}
                                          << QStringLiteral("ИНН пользователя") << QStringLiteral("7701");
        // Just one blank after the colon belongs to the separator; a second one is already the
        // value's first character.
        QTest::newRow("two blanks keep one") << QStringList{QStringLiteral("Адрес:  Москва")} << QStringLiteral("Адрес")
                                             << QStringLiteral(" Москва");
        QTest::newRow("first line counts") << QStringList{QStringLiteral("Порт: 1"), QStringLiteral("Порт: 2")}
                                           << QStringLiteral("Порт") << QStringLiteral("1");
        // The line is split at its first colon, so "Сервер: a:b" gives "a:b".
        QTest::newRow("value holding a colon") << QStringList{QStringLiteral("Сервер: a:b")} << QStringLiteral("Сервер")
                                               << QStringLiteral("a:b");
        // The whole text before the colon has to match: "Адрес сайта" begins with "Адрес" but is
        // passed over, and the search goes on to the next line.
        QTest::newRow("longer name is another attribute")
            << QStringList{QStringLiteral("Адрес сайта: x"), QStringLiteral("Адрес: y")} << QStringLiteral("Адрес")
            << QStringLiteral("y");
    }
    void readAttribute()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(ReadAttribute(lines, name), value);
    }

    void flagsAndIntegers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("intError");
        QTest::addColumn<int>("number");
        // The message is compared whole, so the missing blank before the opening quote is part of
        // what is expected. The offending value follows the last blank.
        const QString bad = QStringLiteral("Некорректное значение атрибута файла\"П\": ");
        QTest::newRow("1") << QStringLiteral("1") << true << QString() << 1;
        QTest::newRow("padded 1") << QStringLiteral("  1 ") << true << QString() << 1;
        QTest::newRow("0") << QStringLiteral("0") << false << QString() << 0;
        // Here the two readers part: a flag is true only when the trimmed text is exactly "1",
        // while the integer reader parses "01" as 1.
        QTest::newRow("01") << QStringLiteral("01") << false << QString() << 1;
        QTest::newRow("да") << QStringLiteral("да") << false << bad + QStringLiteral("да") << 0;
        // The line is then "П: " with nothing after it: the flag reads as false without an error,
        // the integer is refused, and the message ends with an empty value.
        QTest::newRow("empty") << QString() << false << bad << 0;
    }
    void flagsAndIntegers()
    {
        QFETCH(QString, value);
        QFETCH(bool, flag);
        QFETCH(QString, intError);
        QFETCH(int, number);
        const QStringList lines{QStringLiteral("П: ") + value};
        QCOMPARE(ReadBoolAttribute(lines, QStringLiteral("П")), flag);
        // No row expects -1, so a reader that returned without a number of its own would show up
        // below. When the read throws, the assignment never happens and the number column is left
        // unchecked.
        int read = -1;
        QCOMPARE(raised([&] { read = ReadIntAttribute(lines, QStringLiteral("П")); }), intError);
        if (intError.isEmpty())
            QCOMPARE(read, number);
    }

    void taxSystemCodes()
    {
        // A code is a bit position in the record's mask: code 2 becomes 1 << 2 = 0x04 and turns
        // back into "2". Codes run from 0 to 5, and the neighbours on both sides, 6 and -1, are
        // refused.
        for (int code = 0; code <= 5; ++code) {
            QCOMPARE(int(TaxSystemFromCode(code)), 1 << code);
            QCOMPARE(TaxSystemToCode(TaxSystemFromCode(code)), QString::number(code));
        }
        QCOMPARE(raised([] { TaxSystemFromCode(6); }), QStringLiteral("Некорректная система налогообложения: 6"));
        QCOMPARE(raised([] { TaxSystemFromCode(-1); }), QStringLiteral("Некорректная система налогообложения: -1"));
        // 0x14 has bits 2 and 4 set; the lowest one gives the code.
        QCOMPARE(TaxSystemToCode(0x14), QStringLiteral("2"));
        // Bit 6 is beyond the last code, so the answer is an empty string rather than an error.
        QCOMPARE(TaxSystemToCode(0x40), QString());
    }

    void loadRegParams()
    {
        const QString path = m_dir.filePath(QStringLiteral("params.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written without a byte-order mark, so the load has to fall back to CP1251. Qt finds this
        // encoding by name only when it has support beyond its built-in Unicode and Latin-1
        // converters, such as ICU.
        f.write(QStringEncoder("windows-1251").encode(paramsFile().join(QStringLiteral("\r\n"))));
        f.close();
        TRegParams R;
        R.OFDEnabled = true;
        // Both masks start with all bits set, so a load that only added bits to the old value
        // would fail the checks of 0x05 and 0x0E.
        R.Agent = 0xFF;
        R.WorkMode = 0xFF;
        LoadRegParams(R, path);
        QCOMPARE(R.User, QStringLiteral("ООО Ромашка"));
        QCOMPARE(R.Address, QStringLiteral("Москва, ул. Ленина, 1"));
        QCOMPARE(R.INN, QStringLiteral("123456789047"));
        QCOMPARE(R.RNM, QStringLiteral("0000000001012345"));
        QCOMPARE(int(R.TaxSystem), 0x04);
        // Bank agent 1 gives 0x01 and payment agent 1 gives 0x04; the bank subagent is 0, and the
        // payment subagent's "да" does not count as set.
        QCOMPARE(int(R.Agent), 0x05);
        // Three of the six mode flags read as set: autonomous, automatic (" 1 " is trimmed) and
        // services, together 0x02 + 0x04 + 0x08. "01" for АС БСО leaves its bit clear.
        QCOMPARE(int(R.WorkMode), 0x0E);
        QVERIFY(R.LotterySign && R.ExciseSign && R.PrinterInAutomat);
        QVERIFY(!R.DeliveryTradeSign && !R.GameSign && !R.PayTerminalSign);
        // The file has two blanks after the colon, and the second stays in the text.
        QCOMPARE(R.PayPlace, QStringLiteral(" Магазин"));
        QCOMPARE(R.OFDName, QStringLiteral("ОФД Первый"));
        QCOMPARE(R.OFDINN, QStringLiteral("7707083893"));
        QCOMPARE(R.OFDServer, QStringLiteral("ofd.example"));
        QCOMPARE(R.OFDPort, 7777);
    }

    // A file the load refuses changes nothing in the record.
    void loadRefused_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::newRow("no port") << paramsFile(QStringLiteral("Порт")) << QStringLiteral("Не найден атрибут файла: Порт");
        // Each refused list is a complete file with a single entry changed, so the expected error
        // can come from that entry alone.
        QStringList tax = paramsFile();
        tax[4] = QStringLiteral("системы налогообложения: 6");
        QTest::newRow("tax system 6") << tax << QStringLiteral("Некорректная система налогообложения: 6");
        QStringList port = paramsFile();
        port.last() = QStringLiteral("Порт: 77x");
        QTest::newRow("port not a number") << port << QStringLiteral("Некорректное значение атрибута файла\"Порт\": 77x");
    }
    void loadRefused()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        // The preset values differ from those in the lines (Agent would become 0x05, LotterySign
        // true), so a record filled before the error was found would be noticed. The port is the
        // last line, which makes its two rows the hardest for the all-or-nothing rule.
        TRegParams R;
        R.User = QStringLiteral("прежний");
        R.Agent = 0x40;
        R.LotterySign = false;
        QCOMPARE(raised([&] { ParseRegParams(R, lines); }), error);
        QCOMPARE(R.User, QStringLiteral("прежний"));
        QCOMPARE(int(R.Agent), 0x40);
        QVERIFY(!R.LotterySign);
    }

    // Read as CP1251 unless a byte-order mark names the encoding.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The closing line end must not produce a third, empty line. encode() returns a lazy
        // proxy, hence the explicit QByteArray: the row's value must have the column's type.
        QTest::newRow("CP1251") << QByteArray(QStringEncoder("windows-1251").encode(QStringLiteral("Адрес: Москва\r\nПорт: 1\r\n")));
        // Lines here end in a bare LF, while the other two rows use CRLF; all three must give the
        // same list.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Адрес: Москва\nПорт: 1").toUtf8();
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("UTF-16 BOM") << QByteArray(utf16.encode(QStringLiteral("Адрес: Москва\r\nПорт: 1")));
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("enc.txt"));
        QFile f(path);
        // Every row reuses enc.txt, so the bytes of the row before have to be cut off first.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QCOMPARE(LoadTextLines(path), (QStringList{QStringLiteral("Адрес: Москва"), QStringLiteral("Порт: 1")}));
    }

    void writers()
    {
        TBriskKKTParamsRec K;
        K.FactoryCode = QStringLiteral("77");
        K.KKTSerial = QStringLiteral("0012345678");
        K.KKTModel = QStringLiteral("ORVELLA-ФР-01Ф");
        K.FNSerial = QStringLiteral("9999078900001234");
        K.FNModel = FNModelToStr(1);
        K.KKTModelNumber = QStringLiteral("152");
        K.AutomatNumber = QStringLiteral("A-17");
        const QString kkt = m_dir.filePath(QStringLiteral("kkt.txt"));
        SaveKKTParams(K, kkt);
        QCOMPARE(fileBytes(kkt), golden(QStringLiteral("brisk-kkt-params.txt")));

        // The values are tied to the golden file: changing one here means changing
        // brisk-registration.txt too. The masks hold several bits on purpose of coverage: Agent
        // 0x05 is 0x01 + 0x04, WorkMode 0x16 is 0x02 + 0x04 + 0x10.
        TRegParams R;
        R.User = QStringLiteral("ООО Ромашка");
        R.Address = QStringLiteral("Москва, ул. Ленина, 1");
        R.INN = QStringLiteral("123456789047");
        R.RNM = QStringLiteral("0000000001012345");
        R.KKTSerial = QStringLiteral("0012345678");
        R.TaxSystem = 0x04;
        R.LotterySign = true;
        R.Agent = 0x05;
        R.PayTerminalSign = true;
        R.DocType = 2;
        R.WorkMode = 0x16;
        R.AutomatNumber = QStringLiteral("A-17");
        R.OFDINN = QStringLiteral("7707083893");
        R.FirstTime = false;
        R.ReasonCode = 3;
        R.PrinterInAutomat = true;
        R.PayPlace = QStringLiteral("Магазин");
        R.OFDName = QStringLiteral("ОФД Первый");
        R.VersionKKT = QStringLiteral("001");
        R.FFD = 2;
        R.FNSerial = QStringLiteral("9999078900001234");
        R.DateTime = at(2024, 3, 5, 14, 7, 9);
        R.DocNumber = 17;
        R.FiscalSign = QStringLiteral("1234567890");
        R.Cashier = QStringLiteral("Старший кассир Иванов");
        // The tax authority's site and the sender's address name what the record registered.
        R.TaxOfficeURL = QStringLiteral("other.example");
        R.SenderEmail = QStringLiteral("x@y.z");
        const QString reg = m_dir.filePath(QStringLiteral("reg.txt"));
        SaveRegistrationReport(R, reg);
        QCOMPARE(fileBytes(reg), golden(QStringLiteral("brisk-registration.txt")));
        // A first registration has no reason line; a replacement of the FN has it again.
        R.FirstTime = true;
        QVERIFY(!RegistrationReportLines(R).join(QLatin1Char('\n')).contains(QStringLiteral("Код причины")));
        // FirstTime is still true here, so it is NewFN alone that brings the reason line back,
        // with the ReasonCode of 3 set above.
        R.NewFN = true;
        QVERIFY(RegistrationReportLines(R).contains(QStringLiteral("Код причины перерегистрации: 3")));

        TBriskCloseFNRec C;
        C.UserName = QStringLiteral("ООО Ромашка");
        C.Address = QStringLiteral("Москва, ул. Ленина, 1");
        C.PayPlace = QStringLiteral("Магазин");
        C.INN = QStringLiteral("123456789047");
        C.RNM = QStringLiteral("0000000001012345");
        C.KKTSerial = QStringLiteral("0012345678");
        C.FFD = 2;
        C.SessionNumber = 12;
        C.Cashier = QStringLiteral("Петров");
        C.FNSerial = QStringLiteral("9999078900001234");
        C.DateTime = at(2024, 3, 6, 9, 0, 1);
        C.DocNumber = 45;
        C.FiscalSign = QStringLiteral("987654321");
        const QString close = m_dir.filePath(QStringLiteral("close.txt"));
        SaveCloseFNReport(C, close);
        QCOMPARE(fileBytes(close), golden(QStringLiteral("brisk-close-fn.txt")));
        // A second save replaces the file.
        SaveCloseFNReport(C, close);
        QCOMPARE(fileBytes(close), golden(QStringLiteral("brisk-close-fn.txt")));
    }

    void unwritableFile()
    {
        // The parent folders do not exist, and saving is expected to report that rather than
        // create them. Only the start of the write error is compared; the read error is compared
        // whole, with the path in it.
        const QString path = m_dir.filePath(QStringLiteral("missing/dir/x.txt"));
        QVERIFY(raised([&] { SaveTextLines({QStringLiteral("a")}, path); }).startsWith(QStringLiteral("Не удалось записать файл ")));
        QCOMPARE(raised([&] { LoadTextLines(path); }), QStringLiteral("Файл \"%1\" не найден").arg(path));
    }

    void fileName_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        // The parts are the date as yyyyMMdd, the type padded to two digits, the factory code and
        // the serial, joined by underscores.
        QTest::newRow("register parameters") << 4 << QStringLiteral("77") << QStringLiteral("0012345678")
                                             << QStringLiteral("20240305_04_77_0012345678.txt");
        // An empty factory code keeps its place, hence the two underscores in a row.
        QTest::newRow("closing") << 3 << QString() << QStringLiteral("12") << QStringLiteral("20240305_03__12.txt");
        // Slashes, backslashes and colons are removed while dots stay: "../7/7" becomes "..77",
        // which no longer names a parent folder.
        QTest::newRow("separators dropped") << 1 << QStringLiteral("../7/7") << QStringLiteral("a\\b:c")
                                            << QStringLiteral("20240305_01_..77_abc.txt");
    }
    void fileName()
    {
        QFETCH(int, type);
        QFETCH(QString, factory);
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QCOMPARE(BriskFileName(QDate(2024, 3, 5), type, factory, serial), name);
        // mid(6) skips the six characters of "/base/"; a slash in the rest would mean that the
        // name had opened a subfolder.
        QVERIFY(!QDir::cleanPath(QStringLiteral("/base/") + BriskFileName(QDate(2024, 3, 5), type, factory, serial))
                     .mid(6)
                     .contains(QLatin1Char('/')));
    }

    void fnModel()
    {
        const QString base = QStringLiteral(
            "ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-");
        QCOMPARE(FNModelToStr(0), base + QStringLiteral("1"));
        QCOMPARE(FNModelToStr(2), base + QStringLiteral("1.1"));
        // A code with no known version is no error: the text just ends after the "ФН-" prefix.
        QCOMPARE(FNModelToStr(3), base);
    }
};

// Supplies main(), which creates the application object and runs the slots. The class has Q_OBJECT
// inside a .cpp file, so its moc output must be included after it.
QTEST_MAIN(TestBriskFiles)
#include "tst_BriskFiles.moc"
