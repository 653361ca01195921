// Morwen's shared driver access and the registration sequence, against the emulated register.

#include "support/EmulatorFixture.h"
#include "support/WizardFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/KestrelDevice.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"

#include <QtTest>
#include <memory>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;

namespace {

// Serves both as the record's INN and as an input of GenerateRNM. A test that changes one of them
// has to generate the RNM again to keep the pair consistent.
const QString kINN = QStringLiteral("123456789047");

// Takes the description from the same table as the driver, so the tests fix the form of a message
// and not the wording of each code.
QString desc(int code) { return kestrel::rc::text(code); }

// The calls that matter for the sequence, as "Op detail"; model-parameter, metrics, field-type,
// table-read and FN-state queries are left out.
QStringList trace()
{
    // Since those queries are dropped, the sequence may ask the register more or less without
    // breaking an exact comparison. An added, missing or moved write or document call does break
    // it.
    QStringList out;
    for (const auto &c : Control::calls()) {
        if (c.op == QLatin1String("ReadModelParamValue") || c.op == QLatin1String("GetDeviceMetrics")
            || c.op == QLatin1String("GetFieldStruct") || c.op == QLatin1String("GetTableStruct")
            || c.op == QLatin1String("ReadTable") || c.op == QLatin1String("FNGetStatus")
            || c.op == QLatin1String("FNGetFiscalizationResult"))
            continue;
        QString detail = c.detail;
        if (c.op.startsWith(QLatin1String("FNBuild")))
            detail.clear(); // the inputs are checked through the driver's properties
        // A call without detail is its bare name, such as "WaitForPrinting"; others look like
        // "WriteTable Table=17 Row=1 Field=3".
        out << (detail.isEmpty() ? c.op : c.op + QLatin1Char(' ') + detail);
    }
    return out;
}

// Has to match the emulator's log letter for letter. The arguments come as table, field, row but
// are printed as table, row, field: W(17, 3) gives "WriteTable Table=17 Row=1 Field=3". The
// written value is not part of it and needs its own check.
QString W(int t, int f, int r = 1) { return QStringLiteral("WriteTable Table=%1 Row=%2 Field=%3").arg(t).arg(r).arg(f); }

// Counts in the unfiltered log, where calls answered by an injected result appear too. A call
// refused twice and then accepted counts as 3.
int countOp(const QString &op)
{
    int n = 0;
    for (const auto &c : Control::calls())
        n += c.op == op;
    return n;
}

} // namespace

// The driver and the emulated register are shared state outside this class. init() sets them up
// again before each test row and cleanup() takes the driver down after it, so no row depends on an
// earlier one.
class TestMorwenDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void createOnceAndSuspendExchange();
    void checkTexts();
    void kelvoryTest_data();
    void kelvoryTest();
    void failedKelvoryReadIsNotKelvory();
    void correctTableNumber();
    void writeTableIntProbesFieldType();
    void lenientReads();
    void readFFDVersion();
    void writeFFDVersion_data();
    void writeFFDVersion();
    void fiscalizeTrace_data();
    void fiscalizeTrace();
    void fiscalizeSkipsNotChosen();
    void guardedFailureCancels_data();
    void guardedFailureCancels();
    void failureBeforeDocumentCancelsNothing();
    void fieldSizesMatchRegister_data();
    void fieldSizesMatchRegister();
    void fiscalizeRefusesLongTextBeforeWriting_data();
    void fiscalizeRefusesLongTextBeforeWriting();
    void busyRepeatedThenSucceeds();
    void busyBoundedThenFails();
    void refusedBeforeAnyWrite_data();
    void refusedBeforeAnyWrite();
    void failurePutsEveryWrittenValueBack_data();
    void failurePutsEveryWrittenValueBack();
    void valueThatCannotBePutBackIsNamed();

private:
    TRegParams record(bool firstTime, bool newFN, int ffd, const QString &profile) const;
    void preRegister(const QString &profile);

    // Built together with the test object, so it outlives the single rows; the tests themselves
    // call only its static reset().
    EmulatorFixture m_emu;
};

// The retry settings are set here because a test that shortens them does not restore them. The
// call log is cleared last, so it starts with the test's own calls.
void TestMorwenDriver::init()
{
    EmulatorFixture::reset();
    Control::setProfile(QStringLiteral("standard"));
    SetBusyRetry(TBusyRetry{});
    CreateDriver();
    Driver().Password = 30;
    Control::clearCalls();
}

// Runs after a failed test as well. Injections still waiting are dropped before the driver goes,
// and the driver must go because CreateDriver() keeps one that already exists.
void TestMorwenDriver::cleanup()
{
    Control::clearInjections();
    FreeDriver();
}

void TestMorwenDriver::createOnceAndSuspendExchange()
{
    TKestrel *first = &Driver();
    // The exchange is already suspended right after creation, before a test has set anything.
    QVERIFY(bool(first->OFDExchangeSuspended));
    // A second creation leaves the existing driver in place, so references taken earlier stay
    // valid and its properties are not reset.
    CreateDriver();
    QCOMPARE(&Driver(), first);
    FreeDriver();
    QVERIFY(!DriverExists());
    // Driver() does not create on demand: without CreateDriver() it throws.
    QVERIFY_THROWS_EXCEPTION(EWizardError, Driver());

    // The failure applies to one creation. It must leave no half-made driver behind, and the next
    // CreateDriver() succeeds without further preparation.
    TKestrel::setCreateFailure(QStringLiteral("Класс не зарегистрирован"));
    QVERIFY_THROWS_EXCEPTION(KestrelError, CreateDriver());
    QVERIFY(!DriverExists());
    CreateDriver();
    QVERIFY(DriverExists());
}

// There are two message forms. CheckResult() on the shared driver puts "Ошибка" before the code,
// while Check() of a TKestrelDevice gives the bare code and description.
void TestMorwenDriver::checkTexts()
{
    CheckResult(0);
    // Without a count an injected result answers one call of that operation; later calls reach the
    // emulator again.
    Control::injectResult(Op::ReadTable, kestrel::rc::Unsupported);
    const int code = Driver().ReadTable();
    try {
        CheckResult(code);
        QFAIL("no error raised");
    } catch (const EDriverError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка 55, ") + desc(55));
        QCOMPARE(e.code(), 55);
    }

    TKestrelDevice probe;
    probe.Check(0);
    Control::injectResult(Op::GetDeviceMetrics, 1);
    try {
        probe.Check(probe.GetDeviceMetrics());
        QFAIL("no error raised");
    } catch (const EDriverError &e) {
        QCOMPARE(e.message(), QStringLiteral("1, ") + desc(1));
    }
}

void TestMorwenDriver::kelvoryTest_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("kelvory");
    QTest::addColumn<bool>("model19");
    QTest::newRow("standard") << "standard" << false << false;
    QTest::newRow("kelvory") << "kelvory" << true << false;
    QTest::newRow("legacy") << "legacy" << false << true;
}

void TestMorwenDriver::kelvoryTest()
{
    QFETCH(QString, profile);
    QFETCH(bool, kelvory);
    QFETCH(bool, model19);
    Control::setProfile(profile);
    // The two tests go different ways, IsKelvory() through a model parameter and DeviceIsKelvory()
    // through the device metrics, and have to agree for each profile.
    QCOMPARE(IsKelvory(), kelvory);
    QCOMPARE(DeviceIsKelvory(), kelvory);
    QCOMPARE(IsModel19(), model19);
}

void TestMorwenDriver::failedKelvoryReadIsNotKelvory()
{
    // The cutter flag (True) was the last value read; a failing read must not reuse it.
    Driver().ModelParamNumber = 35;
    QCOMPARE(Driver().ReadModelParamValue(), 0);
    QVERIFY(Driver().ModelParamValue.value().toBool());
    // ModelParamValue still holds True from the read above, so IsKelvory() has to look at the
    // result code before it looks at the value.
    Control::injectResult(Op::ReadModelParamValue, kestrel::rc::Unsupported);
    QVERIFY(!IsKelvory());

    // Unlike IsKelvory(), which answers false when its read fails, DeviceIsKelvory() raises the
    // error.
    Control::injectResult(Op::GetDeviceMetrics, kestrel::rc::NoLink);
    QVERIFY_THROWS_EXCEPTION(EDriverError, DeviceIsKelvory());
}

void TestMorwenDriver::correctTableNumber()
{
    // Tables 2 and 17 have the same number on each model, so no question goes to the register; the
    // empty log proves it.
    QCOMPARE(CorrectTableNumber(2), 2);
    QCOMPARE(CorrectTableNumber(17), 17);
    QVERIFY(Control::calls().isEmpty());

    // Off Kelvory, table 18 is looked up in model parameter 72, here 14. Tables 19 and 24 keep
    // their numbers.
    Control::setModelParam(72, 14);
    QCOMPARE(CorrectTableNumber(18), 14);
    QCOMPARE(CorrectTableNumber(19), 19);
    QCOMPARE(CorrectTableNumber(24), 24);

    Control::setProfile(QStringLiteral("kelvory"));
    QCOMPARE(CorrectTableNumber(18), 25);
    QCOMPARE(CorrectTableNumber(19), 26);

    // A failed model query must not fall back to the number passed in: on a Kelvory that could
    // name a different table, and a write would land there.
    Control::injectResult(Op::ReadModelParamValue, 1);
    QVERIFY_THROWS_EXCEPTION(EDriverError, CorrectTableNumber(24));
}

void TestMorwenDriver::writeTableIntProbesFieldType()
{
    // A number written into a text field goes as its decimal text.
    WriteTableInt(24, 1, 1, 4217);
    QCOMPARE(Control::tableValue(24, 1, 1).toString(), QStringLiteral("4217"));
    // The same function writes a number as it is when the field is numeric; the field's type
    // decides, not the caller.
    WriteTableInt(18, 1, 21, 0x81);
    QCOMPARE(Control::tableValue(18, 1, 21).toInt(), 0x81);
    // 32 raw bits through the integer property.
    WriteTableIntValue(18, 22, int(0x80000001u));
    // As an int the value is negative, -2147483647. Both sides are compared as 32 unsigned bits,
    // so it does not matter whether the sign was kept in storage, only that no bit was lost.
    QCOMPARE(quint32(Control::tableValue(18, 1, 22).toLongLong()), 0x80000001u);
    QCOMPARE(quint32(ReadTableInt(18, 1, 22)), 0x80000001u);

    WriteTableStr(18, 1, 7, QStringLiteral("ООО Ромашка"));
    QCOMPARE(ReadTableStr(18, 1, 7), QStringLiteral("ООО Ромашка"));
    try {
        // WriteTableStr() leaves the length check to the register: 13 characters are refused with
        // code 51. Fiscalize() makes its own check earlier and names the field.
        WriteTableStr(18, 1, 12, QStringLiteral("1234567890123"));
        QFAIL("an over-long text was accepted");
    } catch (const EDriverError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка 51, ") + desc(51));
    }
}

void TestMorwenDriver::lenientReads()
{
    Control::setProfile(QStringLiteral("legacy"));
    // A field that exists is read as usual by the lenient functions. Fields 14 and 21 are absent
    // from this profile and answer 93, which becomes an empty text or 0.
    QCOMPARE(ReadTableStrDef(18, 1, 13), QStringLiteral("www.nalog.gov.ru"));
    QCOMPARE(ReadTableStrDef(18, 1, 14), QString());
    QCOMPARE(ReadTableIntDef(18, 1, 21), 0);
    try {
        ReadTableStr(18, 1, 14);
        QFAIL("93 was not raised");
    } catch (const EDriverError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка 93, ") + desc(93));
    }
    QVERIFY_THROWS_EXCEPTION(EDriverError, ReadTableInt(18, 1, 21));

    // Only 93 is lenient.
    Control::injectResult(Op::ReadTable, kestrel::rc::Busy);
    QVERIFY_THROWS_EXCEPTION(EDriverError, ReadTableStrDef(18, 1, 13));
    Control::injectResult(Op::ReadTable, kestrel::rc::NoLink);
    QVERIFY_THROWS_EXCEPTION(EDriverError, ReadTableIntDef(17, 1, 17));
}

void TestMorwenDriver::readFFDVersion()
{
    Control::setTableValue(17, 1, 17, 3);
    QCOMPARE(ReadFFDVersion(), 3);
    Control::setProfile(QStringLiteral("kelvory"));
    // On a Kelvory the version is read from field 4 of table 10, while WriteFFDVersion() writes
    // field 29. The value differs from the 3 set above, so reading the wrong table shows.
    Control::setTableValue(10, 1, 4, 2);
    QCOMPARE(ReadFFDVersion(), 2);
}

void TestMorwenDriver::writeFFDVersion_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<int>("written");
    // The column "written" is what the field holds afterwards, which is not always the code: on a
    // Kelvory code 1 is stored as 0, while code 4 stays 4.
    QTest::newRow("kelvory 1.0 new") << "kelvory" << 1 << QStringList{W(10, 29)} << 0;
    QTest::newRow("kelvory 1.2") << "kelvory" << 4 << QStringList{W(10, 29)} << 4;
    QTest::newRow("standard beta") << "standard" << 0 << QStringList{W(17, 17)} << 0;
    QTest::newRow("standard 1.2") << "standard" << 4 << QStringList{W(17, 17), W(17, 3)} << 4;
}

void TestMorwenDriver::writeFFDVersion()
{
    QFETCH(QString, profile);
    QFETCH(int, code);
    QFETCH(QStringList, writes);
    QFETCH(int, written);
    Control::setProfile(profile);
    const bool kelvory = profile == QLatin1String("kelvory");
    // The start values, 3 here and 1 in 17/1/3, differ from what a row expects to be written, so a
    // skipped write cannot pass unnoticed.
    Control::setTableValue(kelvory ? 10 : 17, 1, kelvory ? 29 : 17, 3);
    Control::setTableValue(17, 1, 3, 1);
    Control::clearCalls();
    WriteFFDVersion(code);
    QCOMPARE(trace(), writes);
    QCOMPARE(Control::tableValue(kelvory ? 10 : 17, 1, kelvory ? 29 : 17).toInt(), written);
    // 17/1/3 becomes 2 only with a non-zero version on other registers.
    QCOMPARE(Control::tableValue(17, 1, 3).toInt(), !kelvory && code > 0 ? 2 : 1);
}

// Fills in the optional parts too, so that the conditional writes take place; a test that wants
// one left out clears it. The profile must be the one the emulator runs, because the RNM is
// generated from its serial number.
TRegParams TestMorwenDriver::record(bool firstTime, bool newFN, int ffd, const QString &profile) const
{
    TRegParams r;
    // The two flags choose the report type. First registration gives 0, a new FN gives 1, and both
    // false means re-registration, 2.
    r.FirstTime = firstTime;
    r.NewFN = newFN;
    r.OFDEnabled = true;
    r.FFD = ffd;
    r.INN = kINN;
    r.User = QStringLiteral("ООО Ромашка");
    r.Cashier = QStringLiteral("Иванов");
    r.Address = QStringLiteral("Москва, ул. Ленина, 1");
    r.OFDName = QStringLiteral("ОФД");
    r.OFDUrl = QStringLiteral("ofd.ru");
    r.OFDINN = QStringLiteral("1234567894");
    r.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
    r.PayPlace = QStringLiteral("Магазин");
    r.SenderEmail = QStringLiteral("a@b.ru");
    r.OFDServer = QStringLiteral("ofd.example");
    r.OFDPort = 7777;
    r.ServerKM = QStringLiteral("km.example");
    r.PortKM = 8888;
    r.TaxSystem = 0x01;
    // This mode makes the sequence write the automat number. With WorkMode 0 that write is left
    // out.
    r.WorkMode = 0x04; // automatic mode
    r.WorkModeEx = 0x10;
    r.AutomatNumber = QStringLiteral("A-17");
    r.Agent = 0x05;
    r.ReasonCode = 3;
    // The highest bit is set on purpose: the value has to pass through signed table fields without
    // loss.
    r.ReasonCodesEx = 0x80000004u;
    r.CashierINN = QStringLiteral("500100732259");
    const QString serial = kestrel::emu::findProfile(profile)->serialNumber;
    r.RNM = GenerateRNM(QStringLiteral("1"), kINN, serial);
    return r;
}

// A fiscal FN for the re-registration rows.
void TestMorwenDriver::preRegister(const QString &profile)
{
    // Registers with the same INN, serial and number that record() uses later, so the
    // re-registration keeps its RNM; a changed one is refused. The log is cleared afterwards, so a
    // trace starts with the second run.
    TRegParams r = record(true, false, 2, profile);
    Fiscalize(r);
    Driver().Disconnect();
    Control::clearCalls();
}

void TestMorwenDriver::fiscalizeTrace_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("firstTime");
    QTest::addColumn<bool>("newFN");
    QTest::addColumn<int>("ffd");
    QTest::addColumn<int>("reportType");
    QTest::addColumn<int>("reasonCode");
    QTest::addColumn<QStringList>("expected");

    // The nine texts go out in field order, 7 to 15. A Kelvory takes the same field numbers in
    // table 25.
    const QStringList user = {W(18, 7), W(18, 8), W(18, 9), W(18, 10), W(18, 11), W(18, 12),
                              W(18, 13), W(18, 14), W(18, 15)};
    const QStringList userK = {W(25, 7), W(25, 8), W(25, 9), W(25, 10), W(25, 11), W(25, 12),
                               W(25, 13), W(25, 14), W(25, 15)};
    const QStringList ofd = {W(19, 1), W(19, 2)};
    const QStringList ofdK = {W(26, 1), W(26, 2)};
    const QString begin = QStringLiteral("FNBeginRegistrationReport ReportTypeInt=%1");
    const QString cashierTag = QStringLiteral("FNSendTag Tag=1203");
    const QString wait = QStringLiteral("WaitForPrinting");
    const QString reg = QStringLiteral("FNBuildRegistrationReport");
    const QString rereg = QStringLiteral("FNBuildReregistrationReport");

    // The order is fixed: FFD version, texts, numeric fields and servers first, then the document
    // is begun. The KM server and port, 19/5 and 19/6, are written in the two FFD 1.2 rows alone.
    QTest::newRow("standard, first, FFD 1.2")
        << "standard" << true << false << 4 << 0 << 3
        << (QStringList{W(17, 17), W(17, 3)} + user + QStringList{W(18, 21), W(24, 1)} + ofd
            + QStringList{W(19, 5), W(19, 6), begin.arg(0), cashierTag, wait, reg});
    // With a new FN the reason is 1, although the record asks for 3. The agent flags go to field
    // 18/16 before the document, and the report is built as a registration.
    QTest::newRow("standard, new FN, FFD 1.05")
        << "standard" << false << true << 2 << 1 << 1
        << (QStringList{W(17, 17), W(17, 3)} + user + QStringList{W(18, 16), W(18, 21), W(24, 1)} + ofd
            + QStringList{begin.arg(1), cashierTag, wait, reg});
    // The extended reasons, 18/22, are written after the document has begun. A failure from there
    // on has to cancel the document and put this field back as well.
    QTest::newRow("standard, re-registration, FFD 1.2")
        << "standard" << false << false << 4 << 2 << 3
        << (QStringList{W(17, 17), W(17, 3)} + user + QStringList{W(18, 21), W(24, 1)} + ofd
            + QStringList{W(19, 5), W(19, 6), begin.arg(2), cashierTag, W(18, 22), wait, rereg});
    // A Kelvory first gets 10/32 set to 1. Its numeric fields sit in table 13 and its automat
    // number in table 16, not in 18 and 24.
    QTest::newRow("kelvory, first, FFD 1.0 new")
        << "kelvory" << true << false << 1 << 0 << 3
        << (QStringList{W(10, 32), W(10, 29)} + userK + QStringList{W(13, 21), W(16, 1)} + ofdK
            + QStringList{begin.arg(0), cashierTag, wait, reg});
    // Two differences from the standard row for a new FN: the agent flags travel as tag 1057
    // inside the document instead of in a table, and the report is built as a re-registration
    // although the report type is still 1.
    QTest::newRow("kelvory, new FN, FFD 1.05")
        << "kelvory" << false << true << 2 << 1 << 1
        << (QStringList{W(10, 32), W(10, 29)} + userK + QStringList{W(13, 21), W(16, 1)} + ofdK
            + QStringList{begin.arg(1), cashierTag, QStringLiteral("FNSendTag Tag=1057"), wait, rereg});
    QTest::newRow("kelvory, re-registration, FFD 1.1")
        << "kelvory" << false << false << 3 << 2 << 3
        << (QStringList{W(10, 32), W(10, 29)} + userK + QStringList{W(13, 21), W(16, 1)} + ofdK
            + QStringList{begin.arg(2), cashierTag, W(13, 22), wait, rereg});
}

void TestMorwenDriver::fiscalizeTrace()
{
    QFETCH(QString, profile);
    QFETCH(bool, firstTime);
    QFETCH(bool, newFN);
    QFETCH(int, ffd);
    QFETCH(int, reportType);
    QFETCH(int, reasonCode);
    QFETCH(QStringList, expected);
    Control::setProfile(profile);
    // Only a re-registration needs an FN that is already fiscal; the other two kinds are refused
    // on one.
    if (!firstTime && !newFN)
        preRegister(profile);

    const TRegParams r = record(firstTime, newFN, ffd, profile);
    Fiscalize(r);
    QCOMPARE(trace(), expected);

    TKestrel &drv = Driver();
    QCOMPARE(int(drv.Timeout), 10000);
    QCOMPARE(int(drv.ReportTypeInt), reportType);
    QCOMPARE(int(drv.RegistrationReasonCode), reasonCode);
    QCOMPARE(QString(drv.INN), kINN);
    QCOMPARE(QString(drv.KKTRegistrationNumber), r.RNM);
    QCOMPARE(int(drv.TaxType), 1);
    QCOMPARE(int(drv.WorkMode), 4);

    const bool kelvory = profile == QLatin1String("kelvory");
    const int fs = kelvory ? 25 : 18;
    QCOMPARE(Control::tableValue(fs, 1, 7).toString(), r.User);
    QCOMPARE(Control::tableValue(fs, 1, 15).toString(), r.SenderEmail);
    QCOMPARE(Control::tableValue(kelvory ? 16 : 24, 1, 1).toString(), r.AutomatNumber);
    QCOMPARE(Control::tableValue(kelvory ? 13 : 18, 1, 21).toInt(), 0x10);
    QCOMPARE(Control::tableValue(kelvory ? 26 : 19, 1, 2).toInt(), 7777);
    if (kelvory)
        QCOMPARE(Control::tableValue(10, 1, 32).toInt(), 1);
    // The extended reasons reach the table from FFD code 3 upwards, and not on a first
    // registration.
    if (!firstTime && ffd >= 3)
        QCOMPARE(quint32(Control::tableValue(kelvory ? 13 : 18, 1, 22).toLongLong()), 0x80000004u);
    // The register now holds the registration: a fresh query finds the record, and the record
    // holds what the sequence wrote to this model's own fields.
    QCOMPARE(drv.FNGetFiscalizationResult(), 0);
    QCOMPARE(QString(drv.KKTRegistrationNumber), r.RNM);
    QCOMPARE(int(drv.WorkModeEx), 0x10);
    const bool reregistration = !firstTime && !newFN;
    QCOMPARE(quint32(drv.RegistrationReasonCodeEx.value()), reregistration && ffd >= 3 ? 0x80000004u : 0u);
    // The record to ask for is number 2 after preRegister() has made number 1. The first four
    // bytes of the TLV are its tag and length, so mid(4) leaves the value. A failed request gives
    // "none", which no expected value equals.
    auto registrationTag = [&drv, reregistration](int tag) {
        drv.RegistrationNumber = reregistration ? 2 : 1;
        drv.TagNumber = tag;
        return drv.FNRequestRegistrationTLV() == 0 ? drv.TLVData.value().mid(4) : QByteArray("none");
    };
    // The record holds the FFD code itself in one byte. This is so even for the Kelvory row with
    // code 1, where the table field holds 0.
    QCOMPARE(registrationTag(1209), QByteArray(1, char(ffd)));
    QCOMPARE(registrationTag(1036), r.AutomatNumber.toLatin1());
}

void TestMorwenDriver::fiscalizeSkipsNotChosen()
{
    // These values stand for settings already in the register. NotChosen means leave as it is, so
    // they must survive the registration.
    Control::setTableValue(18, 1, 16, 0x02);
    Control::setTableValue(18, 1, 21, 0x08);
    Control::setTableValue(17, 1, 17, 2);
    TRegParams r = record(true, false, 2, QStringLiteral("standard"));
    r.Agent = NotChosen;
    r.WorkModeEx = NotChosen;
    r.FFD = NotChosen;
    // Work mode 0 drops the automat number, an empty cashier INN drops tag 1203, and a disabled
    // OFD drops the writes to table 19. What remains is the nine texts and the report.
    r.WorkMode = 0;
    r.CashierINN.clear();
    r.OFDEnabled = false;
    Fiscalize(r);
    const QStringList user = {W(18, 7), W(18, 8), W(18, 9), W(18, 10), W(18, 11), W(18, 12),
                              W(18, 13), W(18, 14), W(18, 15)};
    const QStringList expected = user + QStringList{"FNBeginRegistrationReport ReportTypeInt=0",
                                                    "WaitForPrinting", "FNBuildRegistrationReport"};
    QCOMPARE(trace(), expected);
    QCOMPARE(Control::tableValue(18, 1, 16).toInt(), 0x02);
    QCOMPARE(Control::tableValue(18, 1, 21).toInt(), 0x08);
    QCOMPARE(Control::tableValue(17, 1, 17).toInt(), 2);
}

void TestMorwenDriver::guardedFailureCancels_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("code");
    // The cancel is expected even when beginning the document is what failed.
    QTest::newRow("begin") << int(Op::FNBeginRegistrationReport) << kestrel::rc::FnWrongState;
    QTest::newRow("cashier INN tag") << int(Op::FNSendTag) << kestrel::rc::FnBadParams;
    QTest::newRow("build") << int(Op::FNBuildRegistrationReport) << kestrel::rc::FnWrongState;
}

void TestMorwenDriver::guardedFailureCancels()
{
    QFETCH(int, op);
    QFETCH(int, code);
    const TRegParams r = record(true, false, 2, QStringLiteral("standard"));
    // Fires once, so the second Fiscalize() below meets a register that works.
    Control::injectResult(Op(op), code);
    try {
        Fiscalize(r);
        QFAIL("the failure was not raised");
    } catch (const EDriverError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка %1, ").arg(code) + desc(code));
    }
    // The document is cancelled, then only the written values are put back.
    const QStringList t = trace();
    QCOMPARE(countOp(QStringLiteral("FNCancelDocument")), 1);
    // The queries are already filtered out of the trace, so what follows the cancel may only be
    // the writes that restore the old values. Writing them back before the cancel would change the
    // order and fail here.
    for (const QString &call : t.mid(t.indexOf(QStringLiteral("FNCancelDocument")) + 1))
        QVERIFY2(call.startsWith(QLatin1String("WriteTable")), qPrintable(call));
    // Nothing is left open: the registration can run again at once.
    Fiscalize(r);
    QCOMPARE(Driver().FNGetFiscalizationResult(), 0);
}

void TestMorwenDriver::failureBeforeDocumentCancelsNothing()
{
    const TRegParams r = record(true, false, 4, QStringLiteral("standard"));
    Control::injectResult(Op::WriteTable, kestrel::rc::BadParams);
    QVERIFY_THROWS_EXCEPTION(EDriverError, Fiscalize(r));
    // The first write (the FFD version) failed; nothing after it was sent.
    QCOMPARE(trace(), QStringList{"WriteTable injected"});
    QCOMPARE(int(Driver().TableNumber), 17);
    QCOMPARE(int(Driver().FieldNumber), 17);
    QCOMPARE(countOp(QStringLiteral("FNCancelDocument")), 0);
}

// The edits that feed the register's text fields take what the register says the field holds.
void TestMorwenDriver::fieldSizesMatchRegister_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("size");
    const QList<std::pair<const char *, TTextField>> fields = {
        {"user", kUserField},
        {"cashier", kCashierField},
        {"address", kAddressField},
        {"OFD name", kOFDNameField},
        {"OFD site", kOFDUrlField},
        {"OFD INN", kOFDINNField},
        {"tax office site", kTaxOfficeURLField},
        {"place", kPayPlaceField},
        {"sender e-mail", kSenderEmailField},
        {"automat number", kAutomatNumberField},
        {"OFD server", kOFDServerField},
        {"KM server", kServerKMField},
        {"operator name", kOperatorNameField},
        {"Wi-Fi network", kWiFiSSIDField},
        {"Wi-Fi password", kWiFiPasswordField},
    };
    for (const auto &[name, f] : fields)
        QTest::newRow(name) << f.Table << f.Field << f.Size;
}

void TestMorwenDriver::fieldSizesMatchRegister()
{
    QFETCH(int, table);
    QFETCH(int, field);
    QFETCH(int, size);
    TKestrel &drv = Driver();
    // The constants carry the standard table numbers, so they are translated for the current model
    // like in a real write.
    drv.TableNumber = CorrectTableNumber(table);
    drv.RowNumber = 1;
    drv.FieldNumber = field;
    QCOMPARE(drv.GetFieldStruct(), 0);
    // A true FieldType marks a text field, for which FieldSize is the longest text it takes. Both
    // are filled by GetFieldStruct() for the table and field set before it.
    QVERIFY(bool(drv.FieldType));
    QCOMPARE(int(drv.FieldSize), size);
}

// A text longer than its field is refused with the field's name and size before the first
// write, so no half-written record is left behind (the register itself answers a bare 51).
void TestMorwenDriver::fiscalizeRefusesLongTextBeforeWriting_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    const QString text = QStringLiteral("Значение \"%1\" слишком длинное. Максимальная длина: %2");
    QTest::newRow("user") << "User" << 256 << text.arg(QStringLiteral("Пользователь")).arg(255);
    // The exact limit must pass: 255 characters are accepted and 256 refused. An empty message
    // marks a row that expects success.
    QTest::newRow("user that fits") << "User" << 255 << QString();
    QTest::newRow("cashier") << "Cashier" << 65 << text.arg(QStringLiteral("Кассир")).arg(64);
    // This is the last text of table 18. Checking each length just before its own write would have
    // stored the eight texts before it by then.
    QTest::newRow("sender e-mail, last text") << "SenderEmail" << 65
                                              << text.arg(QStringLiteral("Адрес электронной почты отправителя чека")).arg(64);
    QTest::newRow("automat number") << "AutomatNumber" << 21 << text.arg(QStringLiteral("Номер автомата")).arg(20);
    QTest::newRow("OFD server") << "OFDServer" << 65 << text.arg(QStringLiteral("Сервер")).arg(64);
    QTest::newRow("KM server") << "ServerKM" << 65 << text.arg(QStringLiteral("Сервер ОИСМ")).arg(64);
}

void TestMorwenDriver::fiscalizeRefusesLongTextBeforeWriting()
{
    QFETCH(QString, what);
    QFETCH(int, length);
    QFETCH(QString, message);
    // FFD code 4, because the KM server is written for that version and its length matters there.
    TRegParams r = record(true, false, 4, QStringLiteral("standard"));
    const QString value(length, QLatin1Char('x'));
    if (what == QLatin1String("User"))
        r.User = value;
    else if (what == QLatin1String("Cashier"))
        r.Cashier = value;
    else if (what == QLatin1String("SenderEmail"))
        r.SenderEmail = value;
    else if (what == QLatin1String("AutomatNumber"))
        r.AutomatNumber = value;
    else if (what == QLatin1String("OFDServer"))
        r.OFDServer = value;
    else
        r.ServerKM = value;
    QString refusal;
    try {
        Fiscalize(r);
    } catch (const EWizardError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, message);
    // Nothing was thrown, so the text must have arrived whole.
    if (message.isEmpty()) {
        QCOMPARE(Control::tableValue(18, 1, 7).toString(), value);
        return;
    }
    QCOMPARE(countOp(QStringLiteral("WriteTable")), 0);
    QCOMPARE(countOp(QStringLiteral("FNBeginRegistrationReport")), 0);
    // The record asks for version 4. The field still holding 2 shows that not even the first write
    // of the sequence went out.
    QCOMPARE(Control::tableValue(17, 1, 17).toInt(), 2);
}

void TestMorwenDriver::busyRepeatedThenSucceeds()
{
    const TRegParams r = record(true, false, 2, QStringLiteral("standard"));
    // Two busy answers and then success make 3 calls. A full print buffer is treated the same way:
    // one refusal, 2 calls.
    Control::injectResult(Op::FNBeginRegistrationReport, kestrel::rc::Busy, 2);
    Control::injectResult(Op::FNSendTag, kestrel::rc::PrintBufferFull, 1);
    Control::injectResult(Op::FNBuildRegistrationReport, kestrel::rc::Busy, 1);
    Fiscalize(r);
    QCOMPARE(countOp(QStringLiteral("FNBeginRegistrationReport")), 3);
    QCOMPARE(countOp(QStringLiteral("FNSendTag")), 2);
    QCOMPARE(countOp(QStringLiteral("FNBuildRegistrationReport")), 2);
    // Repeating happens inside the open document. Cancelling between the tries would lose what was
    // already sent.
    QCOMPARE(countOp(QStringLiteral("FNCancelDocument")), 0);
    QCOMPARE(Driver().FNGetFiscalizationResult(), 0);
}

void TestMorwenDriver::busyBoundedThenFails()
{
    // A register that stays busy: the sequence gives up, reports the busy code and cancels.
    SetBusyRetry(TBusyRetry{1, 40});
    const TRegParams r = record(true, false, 2, QStringLiteral("standard"));
    // A count far beyond the tries made here, so the answer never changes; cleanup() drops what is
    // left.
    Control::injectResult(Op::FNBuildRegistrationReport, kestrel::rc::Busy, 1000000);
    try {
        Fiscalize(r);
        QFAIL("a busy register was taken as success");
    } catch (const EDriverError &e) {
        QCOMPARE(e.code(), kestrel::rc::Busy);
        QCOMPARE(e.message(), QStringLiteral("Ошибка 80, ") + desc(80));
    }
    // Shows that the call was repeated before giving up. The exact number of tries is left open.
    QVERIFY(countOp(QStringLiteral("FNBuildRegistrationReport")) > 1);
    QCOMPARE(countOp(QStringLiteral("FNCancelDocument")), 1);
}

// What the FN would refuse is refused before the first write, with its reason: the register's
// tables stay as they were and no document is begun.
void TestMorwenDriver::refusedBeforeAnyWrite_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("firstTime");
    QTest::addColumn<bool>("newFN");
    QTest::addColumn<QString>("reason");
    // The ending follows FirstTime: a first registration gets one text, while a new FN and a
    // re-registration share the other. The refusal of a changed INN or RNM has no ending.
    const QString first = QStringLiteral("\r\nРегистрация невозможна"), again = QStringLiteral("\r\nПеререгистрация невозможна");
    QTest::newRow("first registration of a registered FN") << "registered" << true << false
                                                           << QStringLiteral("Внимание! ФН уже зарегистрирован.") + first;
    QTest::newRow("new FN on a registered FN") << "registered" << false << true
                                               << QStringLiteral("Внимание! ФН уже зарегистрирован, замените ФН.") + again;
    QTest::newRow("re-registration of an FN never registered") << "factory" << false << false
                                                               << QStringLiteral("Внимание! ФН не зарегистрирован.") + again;
    QTest::newRow("re-registration, archive closed") << "closed" << false << false
                                                     << QStringLiteral("Внимание! Архив ФН закрыт.") + again;
    QTest::newRow("re-registration, shift open") << "shift" << false << false
                                                 << QStringLiteral("Внимание! Смена не закрыта.") + again;
    QTest::newRow("first registration, document open") << "document" << true << false
                                                       << QStringLiteral("Внимание! В ФН открыт документ.") + first;
    QTest::newRow("re-registration, another INN") << "another INN" << false << false
                                                  << QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!");
    QTest::newRow("re-registration, another RNM") << "another RNM" << false << false
                                                  << QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!");
}

void TestMorwenDriver::refusedBeforeAnyWrite()
{
    QFETCH(QString, state);
    QFETCH(bool, firstTime);
    QFETCH(bool, newFN);
    QFETCH(QString, reason);
    const QString profile = QStringLiteral("standard");
    // In these two states the FN must still be unregistered. The other states build on a completed
    // registration.
    if (state != QLatin1String("factory") && state != QLatin1String("document"))
        preRegister(profile);
    TKestrel &drv = Driver();
    if (state == QLatin1String("closed"))
        QCOMPARE(drv.FNCloseFiscalMode(), 0);
    if (state == QLatin1String("shift"))
        QCOMPARE(drv.OpenSession(), 0);
    // Begins a document directly on the driver and leaves it open, as an interrupted run would.
    if (state == QLatin1String("document")) {
        drv.ReportTypeInt = 0;
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
    }
    TRegParams r = record(firstTime, newFN, 4, profile);
    const QString serial = kestrel::emu::findProfile(profile)->serialNumber;
    if (state == QLatin1String("another INN")) {
        // The RNM is generated again for the new INN, so the record is consistent in itself and is
        // refused for differing from the registration the FN holds.
        r.INN = QStringLiteral("1234567894");
        r.RNM = GenerateRNM(QStringLiteral("1"), r.INN, serial);
    }
    // Also a well-formed RNM, for the same INN and serial but another number.
    if (state == QLatin1String("another RNM"))
        r.RNM = GenerateRNM(QStringLiteral("2"), kINN, serial);
    drv.Disconnect();
    // Taken after the state has been set up, so the comparison at the end sees changes made by
    // Fiscalize() alone.
    const auto tables = WizardFixture::tableFields();
    Control::clearCalls();
    QString refusal;
    try {
        Fiscalize(r);
    } catch (const EWizardError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, reason);
    QCOMPARE(countOp(QStringLiteral("WriteTable")), 0);
    QCOMPARE(countOp(QStringLiteral("FNBeginRegistrationReport")), 0);
    // The changed fields are joined into one text, so a failure names them.
    QCOMPARE(WizardFixture::changedFields(tables).join(QStringLiteral("; ")), QString());
}

// A failure the checks cannot foresee, at any step after the first write: the open document is
// cancelled and every value written is put back, on either table layout.
void TestMorwenDriver::failurePutsEveryWrittenValueBack_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("op"); // the injected failure; -1: the register refuses the OFD port
    QTest::addColumn<int>("code");
    const int wrongState = kestrel::rc::FnWrongState;
    for (const char *profile : {"standard", "kelvory"}) {
        const QByteArray p(profile);
        // The port is written after the version and the texts, so its refusal comes with many
        // values already changed but before a document is begun.
        QTest::newRow(p + ", a write refused") << profile << -1 << int(kestrel::rc::BadParams);
        QTest::newRow(p + ", begin") << profile << int(Op::FNBeginRegistrationReport) << wrongState;
        QTest::newRow(p + ", cashier INN tag") << profile << int(Op::FNSendTag) << int(kestrel::rc::FnBadParams);
        // The extended reasons are written inside the document by then.
        QTest::newRow(p + ", report") << profile << int(Op::FNBuildReregistrationReport) << wrongState;
    }
}

void TestMorwenDriver::failurePutsEveryWrittenValueBack()
{
    QFETCH(QString, profile);
    QFETCH(int, op);
    QFETCH(int, code);
    Control::setProfile(profile);
    // The registration runs before the failure is injected; otherwise it would use the injection
    // up itself.
    preRegister(profile);
    // Values other than those the register holds, so a field left written shows.
    TRegParams r = record(false, false, 3, profile);
    r.User = QStringLiteral("ООО Другая");
    r.OFDServer = QStringLiteral("other.example");
    r.WorkModeEx = 0x03;
    // 70000 is above 65535, the highest port number, so the register itself refuses the write and
    // no injection is needed.
    if (op < 0)
        r.OFDPort = 70000;
    else
        Control::injectResult(Op(op), code);
    const auto tables = WizardFixture::tableFields();
    Control::clearCalls();
    try {
        Fiscalize(r);
        QFAIL("the failure was not raised");
    } catch (const EDriverError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка %1, ").arg(code) + desc(code));
    }
    // Guards the next check: if the run had stopped before writing, the tables would be unchanged
    // too and the test would prove nothing.
    QVERIFY(countOp(QStringLiteral("WriteTable")) > 10);
    QCOMPARE(WizardFixture::changedFields(tables).join(QStringLiteral("; ")), QString());
    // The refused port comes before the document, so there is nothing to cancel. The other
    // failures happen at or after its beginning and cancel it once.
    QCOMPARE(countOp(QStringLiteral("FNCancelDocument")), op < 0 ? 0 : 1);
    // Nothing is left open: the same registration runs at once.
    r.OFDPort = 7777;
    // The injected failure is used up and the port corrected, so this run has to succeed and, this
    // time, keep the new values.
    Fiscalize(r);
    QCOMPARE(Control::tableValue(profile == QLatin1String("kelvory") ? 25 : 18, 1, 7).toString(), r.User);
}

// A value the register will not take back is no reason to leave the others written, but the
// operator is told the register is not as it was.
void TestMorwenDriver::valueThatCannotBePutBackIsNamed()
{
    // The FFD version field holds a value the register refuses as an entry.
    Control::setTableValue(17, 1, 17, 9);
    // Registering with version 2 overwrites the 9, and putting the 9 back is what the register
    // will refuse.
    const TRegParams r = record(true, false, 2, QStringLiteral("standard"));
    const auto tables = WizardFixture::tableFields();
    Control::injectResult(Op::FNBuildRegistrationReport, kestrel::rc::FnWrongState);
    try {
        Fiscalize(r);
        QFAIL("the failure was not raised");
    } catch (const EDriverError &e) {
        // The failure that stopped the registration stays the reported code. The failed restoring
        // adds a line to the message and does not replace it.
        QCOMPARE(e.code(), int(kestrel::rc::FnWrongState));
        QCOMPARE(e.message(), QStringLiteral("Ошибка 2, ") + desc(2)
                                  + QStringLiteral("\r\nПрежние значения таблиц ККТ восстановить не удалось"));
    }
    // Each entry reads table/row/field, old value, new value. The one entry shows that restoring
    // went on past the refused field and brought the others back.
    QCOMPARE(WizardFixture::changedFields(tables), QStringList{QStringLiteral("17/1/17: 9 -> 2")});
}

// These tests need no window system, so a main function without a GUI application is enough to run
// them.
QTEST_GUILESS_MAIN(TestMorwenDriver)
#include "tst_untDriver.moc"
