// Entry checks, the fixed-width slip and the registration report text.

#include "wizard/core/MorwenErrors.h"
#include "wizard/core/slip.h"
#include "wizard/core/untRegParams.h"
#include "wizard/core/untUtils.h"
#include "wizard/core/untUtils2.h"

#include <QtTest>

using namespace morwen;

// Checks the registration helpers from single values up to the whole printed report. The first
// tests compare pure functions with known answers, row by row. The TSlip tests then fix how lines
// are cut, centred and paired, which the report tests rely on, since AddRegistrationReport writes
// into a TSlip that the test has set up with a width and a pair layout. Those tests start from
// baseRecord, change the fields under test and compare the slip's lines. The class has no data
// members, so no test depends on another having run.
class TestRegChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkINN_data();
    void checkINN();
    void checkINNRaisesOnNonDigit_data();
    void checkINNRaisesOnNonDigit();
    void generateRNM_data();
    void generateRNM();
    void checkRNM_data();
    void checkRNM();
    void crcOverLowByte();
    void compareVersion_data();
    void compareVersion();
    void baudrate_data();
    void baudrate();
    void slipAddStr_data();
    void slipAddStr();
    void slipPairs_data();
    void slipPairs();
    void clearKeepsFlagsAndResults();
    void codeTexts();
    void report_data();
    void report();
    void reportDateTime();
    void reportExtendedReasonsAndAutomat();
    void reportClaimsNothingNotChosen();
};

void TestRegChecks::checkINN_data()
{
    QTest::addColumn<QString>("inn");
    QTest::addColumn<bool>("valid");
    // The weighted sum of the first nine digits is 279, and 279 mod 11 = 4, the tenth digit.
    QTest::newRow("10 digits valid") << "1234567894" << true;
    QTest::newRow("10 digits wrong check") << "1234567895" << false;
    QTest::newRow("12 digits valid") << "123456789047" << true;
    // For 1234567890 the 11th digit should be 4. Here it is 5, and the 12th digit, 4, is the right
    // one for that wrong 11th, so a check of the last digit alone would accept the number.
    QTest::newRow("12th right, 11th wrong") << "123456789054" << false;
    QTest::newRow("12 digits wrong 12th") << "123456789048" << false;
    QTest::newRow("11 digits") << "12345678904" << false;
    QTest::newRow("empty") << "" << false;
    // The length is judged before any character is converted, so letters give false here rather
    // than an exception.
    QTest::newRow("letters of other length") << "abc" << false;
    // The 11th digit is wrong, so the non-digit 12th is never looked at.
    QTest::newRow("wrong 11th hides a bad 12th") << "12345678905x" << false;
}

void TestRegChecks::checkINN()
{
    QFETCH(QString, inn);
    QFETCH(bool, valid);
    QCOMPARE(CheckINN(inn), valid);
}

void TestRegChecks::checkINNRaisesOnNonDigit_data()
{
    QTest::addColumn<QString>("inn");
    QTest::newRow("letter in 10") << "12345a7894";
    // The blank keeps the length at 12, so the text passes the length test and fails only when the
    // digit is converted.
    QTest::newRow("blank in 12") << "1234 6789047";
    QTest::newRow("check digit not a digit") << "123456789x";
}

void TestRegChecks::checkINNRaisesOnNonDigit()
{
    QFETCH(QString, inn);
    // A non-digit that is reached raises EConvertError instead of returning false, so a caller
    // that passes on typed text has to handle both outcomes.
    QVERIFY_THROWS_EXCEPTION(EConvertError, CheckINN(inn));
}

void TestRegChecks::generateRNM_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("rnm");
    // The first ten digits are the number padded with zeros, the last six the CRC: 0000000001 and
    // 008250.
    QTest::newRow("number 1") << "1" << "123456789012" << "12345" << "0000000001008250";
    // Empty input is not refused: the number becomes ten zeros and a CRC is still calculated.
    QTest::newRow("all empty") << "" << "" << "" << "0000000000027160";
}

void TestRegChecks::generateRNM()
{
    QFETCH(QString, number);
    QFETCH(QString, inn);
    QFETCH(QString, serial);
    QFETCH(QString, rnm);
    QCOMPARE(GenerateRNM(number, inn, serial), rnm);
}

void TestRegChecks::checkRNM_data()
{
    QTest::addColumn<QString>("rnm");
    QTest::addColumn<bool>("valid");
    QTest::newRow("generated") << "0000000001008250" << true;
    QTest::newRow("number digit changed") << "0000000002008250" << false;
    QTest::newRow("crc digit changed") << "0000000001008251" << false;
    // The padding is covered too: a changed first digit makes a different number, for which 008250
    // is no longer the right CRC.
    QTest::newRow("leading digit changed") << "1000000001008250" << false;
    QTest::newRow("short") << "000000000100825" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRegChecks::checkRNM()
{
    QFETCH(QString, rnm);
    QFETCH(bool, valid);
    // The INN and serial are those of the "number 1" row in generateRNM_data, which is where the
    // valid number comes from; changing one place means changing the other.
    QCOMPARE(CheckRNM(rnm, QStringLiteral("123456789012"), QStringLiteral("12345")), valid);
}

void TestRegChecks::crcOverLowByte()
{
    // CRC-16/CCITT-FALSE check value.
    QCOMPARE(CRCCITT16(QStringLiteral("123456789")), quint16(0x29B1));
    // A 21-character serial is used whole: the 21st character changes the CRC.
    const QString serial20 = QStringLiteral("12345678901234567890");
    QVERIFY(GenerateRNM("1", "1", serial20 + "1") != GenerateRNM("1", "1", serial20 + "2"));
    // Only the low byte of a character counts: U+0431 and U+0031 give the same CRC.
    QCOMPARE(CRCCITT16(QString(QChar(0x0431))), CRCCITT16(QStringLiteral("1")));
}

void TestRegChecks::compareVersion_data()
{
    QTest::addColumn<QList<uint>>("v");
    QTest::addColumn<int>("result");
    QTest::newRow("equal") << QList<uint>{4, 13, 0, 594} << 0;
    // The first part that differs decides: 12 is below 13, so the higher release 9 and build 999
    // no longer count.
    QTest::newRow("lower minor") << QList<uint>{4, 12, 9, 999} << -1;
    QTest::newRow("higher major") << QList<uint>{5, 0, 0, 0} << 1;
    QTest::newRow("lower build") << QList<uint>{4, 13, 0, 593} << -1;
    QTest::newRow("higher release") << QList<uint>{4, 13, 1, 0} << 1;
    // Read as signed, this major number would be -1 and compare lower; the parts must stay
    // unsigned to give 1.
    QTest::newRow("unsigned top") << QList<uint>{0xFFFFFFFFu, 0, 0, 0} << 1;
}

void TestRegChecks::compareVersion()
{
    QFETCH(QList<uint>, v);
    QFETCH(int, result);
    QCOMPARE(CompareVersion(v[0], v[1], v[2], v[3], 4, 13, 0, 594), result);
}

void TestRegChecks::baudrate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("code");
    QTest::newRow("2400") << 2400 << 0;
    QTest::newRow("9600") << 9600 << 2;
    QTest::newRow("921600") << 921600 << 9;
    QTest::newRow("14400 unknown") << 14400 << 6;
}

void TestRegChecks::baudrate()
{
    QFETCH(int, rate);
    QFETCH(int, code);
    QCOMPARE(TKestrelBaudrate::BaudrateToCode(rate), code);
    // 14400 has no code of its own and falls back to 6, so only the other rates can be turned back
    // into themselves.
    if (rate != 14400)
        QCOMPARE(TKestrelBaudrate::CodeToBaudrate(code), rate);
    // Codes outside the table, above or below, give 115200 instead of failing.
    QCOMPARE(TKestrelBaudrate::CodeToBaudrate(12), 115200);
    QCOMPARE(TKestrelBaudrate::CodeToBaudrate(-1), 115200);
}

void TestRegChecks::slipAddStr_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("centered");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("cut") << 4 << "abcdefghij" << false << QStringList{"abcd", "efgh", "ij"};
    QTest::newRow("exact width") << 4 << "abcd" << false << QStringList{"abcd"};
    QTest::newRow("empty adds nothing") << 4 << "" << false << QStringList{};
    // The indent is half of the free width, rounded down: (10 - 3) / 2 = 3. No blanks are added on
    // the right.
    QTest::newRow("centre") << 10 << "abc" << true << QStringList{"   abc"};
    QTest::newRow("centre longer is not cut") << 4 << "abcdefg" << true << QStringList{"abcdefg"};
    // Unlike plain text, an empty centred text does add a line, holding just its indent of 4 / 2 =
    // 2 blanks.
    QTest::newRow("centre empty") << 4 << "" << true << QStringList{"  "};
    // Width 0 means no limit, so the text is not cut.
    QTest::newRow("no width keeps the text") << 0 << "abcdef" << false << QStringList{"abcdef"};
}

void TestRegChecks::slipAddStr()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, centered);
    QFETCH(QStringList, lines);
    TSlip slip(width);
    slip.AddStr(text, centered);
    QCOMPARE(slip.Lines(), lines);
    slip.Clear();
    QVERIFY(slip.Lines().isEmpty());
}

void TestRegChecks::slipPairs_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("width2");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    // The gap fills what label and value leave free: 40 - 8 - 16 = 16 blanks.
    QTest::newRow("right aligned 40")
        << true << 40 << 0 << "РНМ ККТ:" << "0000000001008250"
        << QStringList{"РНМ ККТ:" + QString(16, ' ') + "0000000001008250"};
    // Label and value need 12 places of 10, so the gap shrinks to one blank and the joined 13
    // characters are cut at 10, leaving "DEF" for the next line.
    QTest::newRow("right aligned too long keeps one blank and wraps")
        << true << 10 << 0 << "Label:" << "ABCDEF" << QStringList{"Label: ABC", "DEF"};
    // The label is padded to 24, then come ": " and the value. That makes 24 + 2 + 16 = 42
    // characters, and the pair is expected on one line although the width is 40.
    QTest::newRow("label column 24")
        << false << 40 << 24 << "РНМ ККТ:" << "0000000001008250"
        << QStringList{"РНМ ККТ:" + QString(16, ' ') + ": 0000000001008250"};
    // A label wider than its column is neither cut nor padded. The separator follows directly,
    // which gives the double colon.
    QTest::newRow("label longer than column")
        << false << 40 << 4 << "Сервер ОФД:" << "x" << QStringList{"Сервер ОФД:: x"};
}

void TestRegChecks::slipPairs()
{
    QFETCH(bool, right);
    QFETCH(int, width);
    QFETCH(int, width2);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    TSlip slip(width);
    slip.setRightAligned(right);
    slip.setWidth2(width2);
    slip.AddPair(label, value);
    QCOMPARE(slip.Lines(), lines);
    if (right && width == 40)
        QCOMPARE(slip.Lines().first().size(), 40);
}

void TestRegChecks::clearKeepsFlagsAndResults()
{
    // The fields get values that differ from the cleared state, so a field that ClearRegParams
    // misses, or clears by mistake, shows up below.
    TRegParams r;
    r.FirstTime = true;
    r.NewFN = true;
    r.OFDEnabled = true;
    r.INN = "1234567894";
    r.User = "ООО";
    r.OFDServer = "ofd";
    r.CashierINN = "1";
    r.OFDPort = 7777;
    r.TaxSystem = 1;
    r.Agent = 0;
    r.WorkMode = 4;
    r.WorkModeEx = 2;
    r.ReasonCode = 3;
    r.FFD = 4;
    r.ServerKM = "km";
    r.PortKM = 8;
    r.ReasonCodesEx = 0x80000001u;
    r.DocNumber = 5;
    r.FiscalSign = "123";
    r.KKTSerial = "k";
    ClearRegParams(r);
    QVERIFY(r.INN.isEmpty() && r.User.isEmpty() && r.OFDServer.isEmpty() && r.CashierINN.isEmpty());
    QCOMPARE(r.OFDPort, 0);
    // Cleared bit sets and codes become 255, not 0, because 0 is a real value: an Agent of 0 is
    // reported as no agent.
    QCOMPARE(int(r.TaxSystem), 255);
    QCOMPARE(int(r.Agent), 255);
    QCOMPARE(int(r.WorkMode), 255);
    QCOMPARE(int(r.WorkModeEx), 255);
    QCOMPARE(r.ReasonCode, 255);
    QCOMPARE(r.FFD, 255);
    // These flags, the KM server and port, and the results further down outlive the clearing, so a
    // caller that wants them reset has to do it itself.
    QVERIFY(r.FirstTime && r.NewFN && r.OFDEnabled);
    QCOMPARE(r.ServerKM, QString("km"));
    QCOMPARE(r.PortKM, 8);
    // The extended reasons of an earlier run must not reach a new registration.
    QCOMPARE(r.ReasonCodesEx, 0u);
    QCOMPARE(r.DocNumber, 5);
    QCOMPARE(r.FiscalSign, QString("123"));
    QCOMPARE(r.KKTSerial, QString("k"));
}

void TestRegChecks::codeTexts()
{
    QCOMPARE(ReasonCodeToStr(1), QString("Замена ФН"));
    QCOMPARE(ReasonCodeToStr(4), QString("Изменение настроек ККТ"));
    QCOMPARE(ReasonCodeToStr(0), QString());
    QCOMPARE(ReasonCodeToStr(255), QString());
    QCOMPARE(FFDToStr(0), QString("ФФД 1.0 beta"));
    QCOMPARE(FFDToStr(2), QString("ФФД 1.05"));
    QCOMPARE(FFDToStr(4), QString("ФФД 1.2"));
    QCOMPARE(FFDToStr(5), QString());
    QCOMPARE(ReasonCodeExText(21), QString("Изменение версии ФФД"));
    // The extended reasons have a gap: 21 and 31 have texts, 22 has none and gives an empty
    // string.
    QCOMPARE(ReasonCodeExText(22), QString());
    QCOMPARE(ReasonCodeExText(31), QString("Иные причины"));

    quint8 v = 0;
    // The setters work on a bare byte and do not know which field it belongs to, so a tax bit
    // (0x20) and a mode bit (0x04) can share one here and give 0x24.
    SetTaxPSN(v);
    SetModeAutomatic(v);
    QCOMPARE(int(v), 0x24);
    QVERIFY(IsTaxPSN(v) && IsModeAutomatic(v) && !IsTaxOSN(v));
    SetAgentPaySubagent(v);
    // Setting a bit twice must change nothing: 0x24 with 0x08 set is 0x2C, where adding it twice
    // would give 0x34.
    SetAgentPaySubagent(v);
    QCOMPARE(int(v), 0x2C);
}

namespace {

// Fills a record for the report tests. FFD, the two registration flags, the cashier INN and the
// machine number are left to each test, because they decide which lines appear.
TRegParams baseRecord()
{
    TRegParams r;
    r.OFDEnabled = true;
    r.RNM = "0000000001008250";
    r.KKTSerial = "00000000000012345";
    r.FNSerial = "9999078900001234";
    r.User = "ООО Ромашка";
    r.INN = "123456789047";
    r.Cashier = "Иванов";
    r.Address = "Москва";
    r.PayPlace = "Магазин";
    r.SenderEmail = "a@b.ru";
    r.TaxOfficeURL = "www.nalog.gov.ru";
    r.OFDName = "ОФД";
    r.OFDINN = "1234567894";
    r.OFDServer = "ofd.example";
    r.OFDPort = 7777;
    r.ServerKM = "km.example";
    r.PortKM = 8888;
    r.TaxSystem = 0x03;
    r.WorkMode = 0x01;
    r.WorkModeEx = 0x00;
    r.Agent = 0;
    r.ReasonCode = 2;
    // Bits 1 and 31, the pair that comes out as reasons "1" and "31" in the re-registration
    // report.
    r.ReasonCodesEx = 0x80000002u;
    return r;
}

// One label-column line at width 21 (the report tests check which lines come, in which order).
QString P(const QString &label, const QString &value)
{
    // leftJustified pads but does not cut, so a label over 21 characters would shift the value.
    // The longest one used, "Причина перерегистр.:", fills the column exactly.
    return label.leftJustified(21, QLatin1Char(' ')) + QStringLiteral(": ") + value;
}

} // namespace

void TestRegChecks::report_data()
{
    QTest::addColumn<bool>("firstTime");
    QTest::addColumn<bool>("newFN");
    QTest::addColumn<int>("ffd");
    QTest::addColumn<QString>("cashierINN");
    QTest::addColumn<QStringList>("expected");

    // The expected report is put together from blocks in printing order, so a row shows at once
    // which blocks its case adds or leaves out.
    const QStringList head = {
        P("РНМ ККТ:", "0000000001008250"),
        P("ЗН ККТ:", "00000000000012345"),
        P("ЗН ФН:", "9999078900001234"),
        P("Пользователь:", "ООО Ромашка"),
        P("ИНН пользователя:", "123456789047"),
        P("Кассир:", "Иванов"),
    };
    const QStringList place = {
        P("Адрес расчета:", "Москва"),
        P("Место расчета:", "Магазин"),
        P("E-mail отправит.:", "a@b.ru"),
        P("Сайт налог. органа:", "www.nalog.gov.ru"),
    };
    const QStringList ofd = {
        P("Имя ОФД:", "ОФД"),
        P("ИНН ОФД:", "1234567894"),
        P("Сервер ОФД:", "ofd.example"),
        P("Порт ОФД:", "7777"),
    };
    const QStringList modes = {
        "Системы налогообложения", " [ОСН]", " [УСН доход]", "Режим работы", " [Шифрование]",
    };
    const QStringList noAgent = {"Признак агента", " Нет"};

    // baseRecord carries reason codes here as well; they stay out of the report because the
    // first-time flag is set.
    QTest::newRow("first registration")
        << true << false << 4 << ""
        << (head + place + QStringList{P("Версия ФФД:", "ФФД 1.2")} + ofd
            + QStringList{P("Сервер КМ:", "km.example"), P("Порт КМ:", "8888")} + modes);
    // A new FN suppresses the reasons just as a first registration does. FFD code 2 drops the KM
    // server and port and brings in the agent block, which code 4 leaves out.
    QTest::newRow("new FN with FFD 1.05")
        << false << true << 2 << ""
        << (head + place + QStringList{P("Версия ФФД:", "ФФД 1.05")} + ofd + modes + noAgent);
    // The cashier INN line appears only when the field is filled, right after the cashier. The
    // reason and its extended list stand between the FFD version and the OFD lines.
    QTest::newRow("re-registration FFD 1.2 with cashier INN")
        << false << false << 4 << "500100732259"
        << (head + QStringList{P("ИНН кассира:", "500100732259")} + place
            + QStringList{P("Версия ФФД:", "ФФД 1.2"),
                          P("Причина перерегистр.:", "Замена ОФД"),
                          "Расширенные коды причин изменения сведений о ККТ:",
                          "  1 [Замена оператора фискальных данных]", "  31 [Иные причины]"}
            + ofd
            + QStringList{P("Сервер КМ:", "km.example"), P("Порт КМ:", "8888")} + modes);
    QTest::newRow("re-registration FFD 1.05: no extended block")
        << false << false << 2 << ""
        << (head + place
            + QStringList{P("Версия ФФД:", "ФФД 1.05"), P("Причина перерегистр.:", "Замена ОФД")}
            + ofd + modes + noAgent);
}

void TestRegChecks::report()
{
    QFETCH(bool, firstTime);
    QFETCH(bool, newFN);
    QFETCH(int, ffd);
    QFETCH(QString, cashierINN);
    QFETCH(QStringList, expected);
    TRegParams r = baseRecord();
    r.FirstTime = firstTime;
    r.NewFN = newFN;
    r.FFD = ffd;
    r.CashierINN = cashierINN;
    // At 200 characters nothing wraps, so the comparison is about which lines come and in what
    // order.
    TSlip slip(200);
    slip.setWidth2(21);
    AddRegistrationReport(slip, false, r);
    QCOMPARE(slip.Lines(), expected);
}

void TestRegChecks::reportDateTime()
{
    TRegParams r = baseRecord();
    r.DocNumber = 17;
    r.FiscalSign = "3826400187";
    // At midnight the time is left out and the date stands alone.
    r.DateTime = TDateTime::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    TSlip slip(40);
    slip.setRightAligned(true);
    AddRegistrationReport(slip, true, r);
    // The expected date is formatted with the system locale, as the report does, so the test does
    // not depend on the machine's settings.
    const QString date = QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    QCOMPARE(slip.Lines().at(0), QString(10, ' ') + "ОТЧЕТ О РЕГИСТРАЦИИ");
    QCOMPARE(slip.Lines().at(1), "Дата, Время:" + QString(40 - 12 - date.size(), ' ') + date);
    QCOMPARE(slip.Lines().at(2), "Номер ФД:" + QString(40 - 9 - 2, ' ') + "17");
    QCOMPARE(slip.Lines().at(3), "ФПД:" + QString(40 - 4 - 10, ' ') + "3826400187");

    r.DateTime = TDateTime::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    TSlip withTime(80);
    withTime.setRightAligned(true);
    AddRegistrationReport(withTime, true, r);
    const QString line = withTime.Lines().at(1);
    // The time zone letter is removed from the long format because a QTime has no zone to print.
    QVERIFY2(line.endsWith(date + ' ' + QTime(14, 7, 9).toString(QLocale::system().timeFormat(QLocale::LongFormat).remove('t').trimmed())), qPrintable(line));
    QVERIFY(line.contains("14"));
}

void TestRegChecks::reportExtendedReasonsAndAutomat()
{
    // All reason bits are set so that gaps in the list show, while the mode and agent fields each
    // carry two bits to reveal the order of their entries.
    TRegParams r = baseRecord();
    r.FirstTime = false;
    r.NewFN = false;
    r.FFD = 3;
    r.ReasonCodesEx = 0xFFFFFFFFu;
    r.WorkMode = 0x06;
    r.WorkModeEx = 0x81;
    r.AutomatNumber = "A-17";
    r.Agent = 0x41;
    TSlip slip(80);
    slip.setWidth2(21);
    AddRegistrationReport(slip, false, r);
    const QStringList &lines = slip.Lines();

    // Bits 0..21 and 31, in order; 22..30 are never reported. Long texts wrap at the width.
    int reasons = 0;
    // Reason lines begin with two blanks and have " [" after the number. Tax, mode and agent
    // entries begin with one blank, so they are not counted.
    for (const QString &l : lines)
        if (l.startsWith("  ") && l.contains(" ["))
            ++reasons;
    // Bits 0 to 21 make 22 reasons, and bit 31 makes 23.
    QCOMPARE(reasons, 23);
    const int ffdLine = int(lines.indexOf("  21 [Изменение версии ФФД]"));
    QVERIFY(ffdLine > 0);
    QCOMPARE(lines.at(ffdLine + 1), QString("  31 [Иные причины]"));
    for (const QString &l : lines)
        QVERIFY2(l.size() <= 80, qPrintable(l));

    const int automatic = int(lines.indexOf(" [Автоматический режим]"));
    // Proves that the entry exists and has a line before it; the checks below index from this
    // position.
    QVERIFY(automatic > 0);
    QCOMPARE(lines.at(automatic - 1), QString(" [Автономный режим]"));
    // The machine number belongs to the automatic mode entry and comes straight after it, before
    // the entries of WorkModeEx.
    QCOMPARE(lines.at(automatic + 1), P(" Номер автомата", "A-17"));
    QCOMPARE(lines.at(automatic + 2), QString(" [Продажа подакцизного товара]"));
    QCOMPARE(lines.at(automatic + 3), QString(" [ККТ с торговым автоматом]"));
    // mid() runs to the end of the list, so this also proves that nothing follows the agent block.
    QCOMPARE(lines.mid(automatic + 4),
             (QStringList{"Признак агента", " [Банк. плат. агент]", " [Агент]"}));
}

// A bit set still "not chosen" (255) is not written to the register, so the report lists none
// of its entries rather than all eight.
void TestRegChecks::reportClaimsNothingNotChosen()
{
    TRegParams r = baseRecord();
    r.FFD = 2;
    // 255 has all eight bits set, so it must be recognised before the bits are examined one by
    // one.
    r.TaxSystem = NotChosen;
    r.WorkMode = NotChosen;
    r.WorkModeEx = NotChosen;
    r.Agent = NotChosen;
    TSlip slip(80);
    slip.setWidth2(21);
    AddRegistrationReport(slip, false, r);
    const QStringList &lines = slip.Lines();
    const int taxes = int(lines.indexOf("Системы налогообложения"));
    QVERIFY(taxes > 0);
    // The headings stay even when nothing is listed under them, and an agent that was not chosen
    // reads " Нет", just as a value of 0 does.
    QCOMPARE(lines.mid(taxes), (QStringList{"Системы налогообложения", "Режим работы", "Признак агента", " Нет"}));
}

QTEST_GUILESS_MAIN(TestRegChecks)
#include "tst_RegChecks.moc"
