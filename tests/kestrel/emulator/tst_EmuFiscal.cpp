/*
 * Drives the TKestrel driver object against an emulated register and checks how the emulated
 * fiscal storage (FN) registers, numbers, stores and reports documents. A command goes in through
 * driver properties and a method call; its answer is then compared in three places: the driver's
 * properties, the emulator's own state and the stored documents. The emulator's state outlives any
 * one driver object, so init() resets it and sets the serial number before each case. Most cases
 * start with registerKkt(), because the storage takes shifts and re-registrations after a
 * registration; the registration is then document 1 and later documents count on from it.
 */
#include "support/CrcOracle.h"
#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnNotify.h"
#include "kestrel/emulator/EmuFnOps.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// The registration number's check part, computed here independently: CRC-16/CCITT-FALSE.
QString makeRnm(const QString &number, const QString &inn, const QString &serial)
{
    // The check part covers 42 characters of text: the number padded to 10, the INN to 12 and the
    // serial to 20, all with leading zeros. For number 1 and serial 12345 the CRC is 8250, which
    // is padded to "008250" and put after "0000000001". The CRC itself is not padded into the
    // input, so a change in any of the three parts changes the last six digits.
    const QByteArray data = (number.rightJustified(10, '0') + inn.rightJustified(12, '0') + serial.rightJustified(20, '0')).toLatin1();
    const quint16 crc = Crc16CcittFalse(data);
    return number.rightJustified(10, '0') + QString::number(crc).rightJustified(6, '0');
}

const QString kInn = QStringLiteral("123456789012");
// The published example: number 1, this INN and serial 12345.
const QString kRnm = QStringLiteral("0000000001008250");

// Takes an empty FN to the registered state and returns the first failing code, so a refused begin
// leaves the driver's properties untouched. The INN and registration number stay set on the driver
// afterwards, and some cases build a later report without setting them again.
int registerKkt(TKestrel &drv, int taxType = 1, int workMode = 0)
{
    // 0 asks for a first registration; the re-registration cases below use 2.
    drv.ReportTypeInt = 0;
    if (int rc = drv.FNBeginRegistrationReport())
        return rc;
    drv.INN = kInn;
    drv.KKTRegistrationNumber = kRnm;
    drv.TaxType = taxType;
    drv.WorkMode = workMode;
    return drv.FNBuildRegistrationReport();
}

} // namespace

// The cases share one fixture and the emulator behind it. Each makes its own driver, so property
// values do not carry over from case to case, while tables, documents and the clock belong to the
// emulator.
class TestEmuFiscal : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    void init()
    {
        EmulatorFixture::reset();
        // kRnm's check part is computed over serial 12345. With another serial in the register,
        // kRnm would fail the check and registerKkt() would return 9.
        EmulatorFixture::setSerial(QStringLiteral("12345"));
    }

    // Ties the independent calculation to the constant, so that the numbers makeRnm() produces for
    // other INNs can be relied on as correctly formed.
    void rnmOfThePublishedExample() { QCOMPARE(makeRnm("1", kInn, "12345"), kRnm); }

    void registrationStoresRecordAndDocument()
    {
        // This value is not given to the driver; it has to travel from the table through the
        // registration and come back as INNOFD.
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        Control::setTableValue(18, 1, 21, 0x05);
        Control::setTableValue(17, 1, 66, 3);
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        // The life state is 1 before registration, 3 once registered and 7 after the fiscal mode
        // is closed.
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCOMPARE(registerKkt(drv, 0x21, 0x04 | 0x01), 0);
        QCOMPARE(drv.DocumentNumber.value(), 1);

        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(drv.FNLifeState.value(), 3);
        // 0 means that no document is pending: building the report finished the one that was
        // begun.
        QCOMPARE(drv.FNCurrentDocument.value(), 0);

        QCOMPARE(drv.FNGetFiscalizationResult(), 0);
        QCOMPARE(drv.INN.value(), kInn);
        QCOMPARE(drv.INNOFD.value(), QStringLiteral("7704211201"));
        QCOMPARE(drv.KKTRegistrationNumber.value(), kRnm);
        QCOMPARE(drv.TaxType.value(), 0x21);
        QCOMPARE(drv.WorkMode.value(), 5);
        QCOMPARE(drv.WorkModeEx.value(), 5);
        QCOMPARE(drv.RegistrationReasonCode.value(), 0);

        // DocumentNumber is the input of FNFindDocument(), which then fills the type and the other
        // properties from the stored document. Type 1 is the registration report.
        drv.DocumentNumber = 1;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentType.value(), 1);
        QCOMPARE(drv.INN.value(), kInn);
        QCOMPARE(drv.OFDTicketReceived.value(), false);
        // The register keeps the registered data in its FN table.
        QCOMPARE(Control::tableValue(18, 1, 2).toString(), kInn);
        QCOMPARE(Control::tableValue(18, 1, 3).toString(), kRnm);

        // A second registration of a fiscal FN is refused.
        QCOMPARE(registerKkt(drv), 2);
    }

    void registrationRefusesBadData_data()
    {
        // A row spoils one thing and keeps the rest valid, so code 9 can be laid to that one
        // check. The last digit of "0000000001008251" is one off the right check part.
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("rnm");
        QTest::addColumn<int>("taxType");
        QTest::addColumn<int>("code");
        QTest::newRow("INN of 11 digits") << QStringLiteral("12345678901") << kRnm << 1 << 9;
        QTest::newRow("INN with letters") << QStringLiteral("12345678901A") << kRnm << 1 << 9;
        QTest::newRow("no tax system") << kInn << kRnm << 0 << 9;
        QTest::newRow("unknown tax bit") << kInn << kRnm << 0x40 << 9;
        QTest::newRow("wrong check part") << kInn << QStringLiteral("0000000001008251") << 1 << 9;
        // The check part is right for INN 1234567890 but not for kInn, which is the one being
        // registered. This shows that the register computes the CRC over the INN it is given.
        QTest::newRow("RNM of another INN") << kInn << makeRnm("1", "1234567890", "12345") << 1 << 9;
        QTest::newRow("empty RNM") << kInn << QString() << 1 << 9;
    }

    void registrationRefusesBadData()
    {
        QFETCH(QString, inn);
        QFETCH(QString, rnm);
        QFETCH(int, taxType);
        QFETCH(int, code);
        TKestrel drv;
        drv.INN = inn;
        drv.KKTRegistrationNumber = rnm;
        drv.TaxType = taxType;
        // The report is built without a begin, so the refusal comes from the build step's own
        // checks.
        QCOMPARE(drv.FNBuildRegistrationReport(), code);
        // A refused registration must leave no trace: no document number used, the life state
        // still 1 and the INN not written to the table.
        QCOMPARE(fiscal::state().lastDocNumber, 0u);
        QCOMPARE(fiscal::state().life, 1);
        // The INNs in the rows begin with 1, so this catches any of them being stored without
        // fixing what the table holds by default.
        QVERIFY(!Control::tableValue(18, 1, 2).toString().startsWith(QLatin1Char('1')));
    }

    void reregistrationWithReasons()
    {
        TKestrel drv;
        QCOMPARE(registerKkt(drv), 0);
        // The value has bit 31 set. As an unsigned constant widened to 64 bits it stays positive
        // on its way into the table; below it is compared as quint32, so a signed property cannot
        // spoil the match.
        Control::setTableValue(18, 1, 22, qint64(0x80000001u));
        drv.ReportTypeInt = 2;
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
        QCOMPARE(drv.FNGetStatus(), 0);
        // Between begin and build the FN reports the pending document, here 0x13 for a
        // re-registration.
        QCOMPARE(drv.FNCurrentDocument.value(), 0x13);
        drv.RegistrationReasonCode = 3;
        drv.INN = kInn;
        drv.KKTRegistrationNumber = kRnm;
        drv.TaxType = 2;
        QCOMPARE(drv.FNBuildReregistrationReport(), 0);
        QCOMPARE(drv.DocumentNumber.value(), 2);

        drv.DocumentNumber = 2;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentType.value(), 11);
        QCOMPARE(drv.RegistrationReasonCode.value(), 3);
        QCOMPARE(quint32(drv.RegistrationReasonCodeEx.value()), 0x80000001u);

        QCOMPARE(drv.FNGetExpirationTime(), 0);
        QCOMPARE(drv.FreeRegistration.value(), 29);
        // Here RegistrationNumber is the count of re-registrations made, so it is 1 after the
        // first and 29 are left. In the calls below the same property is an input that numbers the
        // registrations from the first one: 1 is the registration, 2 the re-registration, and 3
        // does not exist.
        QCOMPARE(drv.RegistrationNumber.value(), 1);

        drv.RegistrationNumber = 1;
        QCOMPARE(drv.FNGetFiscalizationResultByNumber(), 0);
        // The first registration used tax type 1 and the re-registration 2, so 1 proves that the
        // older record was read.
        QCOMPARE(drv.TaxType.value(), 1);
        drv.RegistrationNumber = 3;
        QCOMPARE(drv.FNGetFiscalizationResultByNumber(), 8);

        drv.RegistrationNumber = 2;
        drv.TagNumber = 1205;
        QCOMPARE(drv.FNRequestRegistrationTLV(), 0);
        // Little-endian TLV: tag 1205 is 0x04B5 and gives B5 04, the length 4 gives 04 00, and the
        // value 0x80000001 from the table gives 01 00 00 80.
        QCOMPARE(drv.TLVData.value(), QByteArray::fromHex("B504040001000080"));
        drv.TagNumber = 1036; // no automat number registered
        QCOMPARE(drv.FNRequestRegistrationTLV(), 8);

        drv.RequestDocumentType = 1;
        drv.ShowTagNumber = true;
        QCOMPARE(drv.FNGetDocumentAsString(), 0);
        QVERIFY(drv.StringForPrinting.value().contains(QStringLiteral("(1018): ") + kInn));
        drv.ShowTagNumber = false;
        QCOMPARE(drv.FNGetDocumentAsString(), 0);
        QVERIFY(!drv.StringForPrinting.value().contains(QStringLiteral("(1018)")));
    }

    // Without a new FN the taxpayer and the registration number stay the registered ones.
    void reregistrationKeepsTaxpayer_data()
    {
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("rnm");
        QTest::addColumn<int>("code");
        QTest::newRow("same") << kInn << kRnm << 0;
        // Both foreign numbers carry a correct check part for their INN, so what refuses them is
        // the comparison with the registered data and not the CRC.
        QTest::newRow("another INN and its RNM") << QStringLiteral("1234567894") << makeRnm("1", "1234567894", "12345") << 9;
        QTest::newRow("another RNM") << kInn << makeRnm("2", kInn, "12345") << 9;
    }
    void reregistrationKeepsTaxpayer()
    {
        QFETCH(QString, inn);
        QFETCH(QString, rnm);
        QFETCH(int, code);
        TKestrel drv;
        QCOMPARE(registerKkt(drv), 0);
        drv.ReportTypeInt = 2;
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
        drv.RegistrationReasonCode = 3;
        drv.INN = inn;
        drv.KKTRegistrationNumber = rnm;
        drv.TaxType = 1;
        QCOMPARE(drv.FNBuildReregistrationReport(), code);
        // A refused report takes no number, so the last document remains the registration, 1; an
        // accepted one is document 2.
        QCOMPARE(fiscal::state().lastDocNumber, code ? 1u : 2u);
        // The driver still holds the INN and number just tried. Reading the result replaces them
        // with what the FN keeps, which after a refusal must be the registered pair.
        QCOMPARE(drv.FNGetFiscalizationResult(), 0);
        QCOMPARE(drv.INN.value(), code ? kInn : inn);
        QCOMPARE(drv.KKTRegistrationNumber.value(), code ? kRnm : rnm);
        QCOMPARE(Control::tableValue(18, 1, 2).toString(), kInn);
    }

    void reregistrationNeedsResource()
    {
        TKestrel drv;
        QCOMPARE(registerKkt(drv), 0);
        // Uses up the re-registrations directly in the state, instead of making them one by one.
        fiscal::updateState([](fiscal::FnState &s) { s.freeReregistrations = 0; });
        drv.RegistrationReasonCode = 4;
        QCOMPARE(drv.FNBuildReregistrationReport(), 18);
        drv.RegistrationReasonCode = 5;
        // Reason 5 is refused as a bad value even with no re-registrations left, so the reason is
        // checked before the resource; reason 4 passes that check and meets the empty counter,
        // code 18.
        QCOMPARE(drv.FNBuildReregistrationReport(), 9);
    }

    // Walks one FN through its life. The documents are 1 registration, 2 shift opening, 3 shift
    // closing, 4 calculation-state report and 5 closing of the fiscal mode; the fixed numbers
    // below depend on this order.
    void shiftCalculationReportAndClosing()
    {
        TKestrel drv;
        QCOMPARE(drv.OpenSession(), 2); // not fiscal yet
        QCOMPARE(registerKkt(drv), 0);
        QCOMPARE(drv.FNBeginOpenSession(), 0);
        QCOMPARE(drv.OpenSession(), 0);
        QCOMPARE(drv.OpenSession(), 2);
        QCOMPARE(drv.FNGetCurrentSessionParams(), 0);
        QCOMPARE(drv.SessionNumber.value(), 1);
        QCOMPARE(drv.FNSessionState.value(), 1);
        QCOMPARE(drv.FNCloseFiscalMode(), 2); // shift still open
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        drv.DocumentNumber = 3;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentType.value(), 5);
        QCOMPARE(drv.SessionNumber.value(), 1);

        // Acknowledges the registration, so that it drops out of the count. The report being
        // built, document 4, is not part of its own count.
        fiscal::setTicket(1, true);
        QCOMPARE(drv.FNBeginCalculationStateReport(), 0);
        QCOMPARE(drv.FNBuildCalculationStateReport(), 0);
        QCOMPARE(drv.DocumentNumber.value(), 4);
        QCOMPARE(drv.DocumentCount.value(), 2); // documents 2 and 3
        QVERIFY(!drv.Date.value().isZero());

        QCOMPARE(drv.FNBeginCloseFiscalMode(), 0);
        QCOMPARE(drv.FNCloseFiscalMode(), 0);
        QCOMPARE(drv.DocumentNumber.value(), 5);
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(drv.FNLifeState.value(), 7);
        // Once the fiscal mode is closed a new shift is refused with 2, the same code as before
        // registration.
        QCOMPARE(drv.FNBeginOpenSession(), 2);
        drv.DocumentNumber = 5;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentType.value(), 6);
        QCOMPARE(drv.KKTRegistrationNumber.value(), kRnm);
    }

    void cancelAndReset()
    {
        TKestrel drv;
        drv.ReportTypeInt = 0;
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
        QCOMPARE(drv.FNBeginRegistrationReport(), 2); // one pending document at a time
        // Without the cancel the begin inside registerKkt() would be refused with 2 as well.
        QCOMPARE(drv.FNCancelDocument(), 0);
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(drv.FNCurrentDocument.value(), 0);

        QCOMPARE(registerKkt(drv), 0);
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        // Kept to compare with the same figure after the reset: an equal value shows that the
        // second registration starts from a full resource and not from what the first life had
        // left.
        const quint32 leftAfterRegistration = quint32(drv.FN5YearResource.value());
        QVERIFY(leftAfterRegistration < 250000u);
        fiscal::updateState([](fiscal::FnState &s) { s.softType = 1; });
        QCOMPARE(drv.FNResetState(), 2); // a serial FN cannot be reset
        fiscal::updateState([](fiscal::FnState &s) { s.softType = 0; });
        // With the reset permitted by softType 0, the request type is judged next: 5 is refused
        // with 9 and 0 performs the reset.
        drv.RequestType = 5;
        QCOMPARE(drv.FNResetState(), 9);
        drv.RequestType = 0;
        QCOMPARE(drv.FNResetState(), 0);
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCOMPARE(drv.DocumentNumber.value(), 0);
        // Code 8 is the answer for data that does not exist, here the registration the reset
        // removed.
        QCOMPARE(drv.FNGetFiscalizationResult(), 8);
        // A reset FN is a new empty one: its whole resource is left, and its documents count
        // from the first again.
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        QCOMPARE(quint32(drv.FN5YearResource.value()), 250000u);
        QCOMPARE(drv.FN30DayResource.value(), 512);
        QCOMPARE(registerKkt(drv), 0);
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        QCOMPARE(quint32(drv.FN5YearResource.value()), leftAfterRegistration);
        // Re-registered and closed, the reset FN's closing report names the register.
        drv.ReportTypeInt = 2;
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
        drv.RegistrationReasonCode = 1;
        QCOMPARE(drv.FNBuildReregistrationReport(), 0);
        QCOMPARE(drv.FNCloseFiscalMode(), 0);
        const quint32 closing = quint32(drv.DocumentNumber.value());
        // Comparing the whole list checks two things at once: tag 1037 holds the registration
        // number, and it occurs exactly once in the closing report.
        QCOMPARE(tlvValues(storedDocumentTags(closing), 1037), QList<QByteArray>({kRnm.toLatin1()}));
        drv.DocumentNumber = int(closing);
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.KKTRegistrationNumber.value(), kRnm);
    }

    // The document unit's parsing and rendering, shared with any reader of the archive, give
    // what the register prints for its registration report.
    void sharedDocumentRendering()
    {
        // This field reaches the registration report as tag 1209, the value 4 checked below in
        // bytes and in print.
        Control::setTableValue(17, 1, 17, 4);
        TKestrel drv;
        QCOMPARE(registerKkt(drv, 0x01, 0x04), 0);
        const fiscal::Document d = storedDocument(1);
        QCOMPARE(d.number, 1u);
        QList<int> tags;
        for (const auto &[tag, bytes] : fiscal::topLevelTags(d.tlv)) {
            tags << tag;
            // The bytes of an element include its header: tag 1209 is 0x04B9, so b9 04, then the
            // length 01 00, then the single value byte 4.
            if (tag == fiscal::TagFfdVersion)
                QCOMPARE(bytes, QByteArray::fromHex("b9040100") + QByteArray(1, 4));
        }
        QVERIFY(tags.contains(fiscal::TagRnm) && tags.contains(fiscal::TagFfdVersion) && tags.contains(fiscal::TagAutomatic));
        QCOMPARE(fiscal::tagValueText(fiscal::TagRnm, kRnm.toLatin1()), kRnm);

        drv.RequestDocumentType = 1;
        drv.RegistrationNumber = 1;
        drv.ShowTagNumber = true;
        QCOMPARE(drv.FNGetDocumentAsString(), 0);
        const QStringList lines = fiscal::registrationDocumentLines(d, true);
        // The driver's text and the shared rendering must agree line for line, joined by CR LF,
        // with the tag numbers shown in both.
        QCOMPARE(QString(drv.StringForPrinting), lines.join(QStringLiteral("\r\n")));
        QCOMPARE(lines.first(), QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
        QVERIFY(lines.contains(QStringLiteral("РН ККТ (1037): ") + kRnm));
        QVERIFY(lines.contains(QStringLiteral("ВЕРСИЯ ФФД (1209): 4")));
    }

    void receiptDocumentsAndBarcode()
    {
        TKestrel drv;
        QCOMPARE(registerKkt(drv), 0);
        // 3000000000 is above the signed 32-bit maximum of 2147483647. The number property is
        // therefore compared as quint32, and the string property has to show it without a minus
        // sign.
        fiscal::updateState([](fiscal::FnState &s) { s.nextFiscalSign = 3000000000LL; });
        fiscal::Document d;
        d.type = fiscal::DocReceipt;
        d.operationType = 1;
        d.sum = Currency::fromUnits(1234500); // 123.45
        // Seeding gives the document its number and fiscal sign and returns the completed copy.
        // The number is 2 because the registration is 1.
        d = fiscal::seedDocument(d);
        QCOMPARE(d.number, 2u);
        drv.DocumentNumber = 2;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentType.value(), 3);
        QCOMPARE(quint32(drv.FiscalSign.value()), 3000000000u);
        QCOMPARE(drv.FiscalSignAsString.value(), QStringLiteral("3000000000"));
        QCOMPARE(drv.Summ1.value(), Currency::fromUnits(1234500));
        QCOMPARE(drv.OperationType.value(), 1);

        QCOMPARE(drv.FNReadFiscalBarcode(), 0);
        const QString code = drv.BarCode;
        // The checked parts leave out the start of the code and the FN number between them. i is
        // the document number, fp the fiscal sign and n the operation type.
        QVERIFY2(code.contains(QStringLiteral("&s=123.45&fn=")) && code.endsWith(QStringLiteral("&i=2&fp=3000000000&n=1")),
                 qPrintable(code));
        drv.DocumentNumber = 1;
        // Document 1 exists but is a registration report, which has no receipt barcode, so the
        // code is 9; a number that does not exist gives 8.
        QCOMPARE(drv.FNReadFiscalBarcode(), 9);
        drv.DocumentNumber = 99;
        QCOMPARE(drv.FNFindDocument(), 8);
    }

    // The calculation-state report takes its count and first date from the FN state, which
    // follows every added and acknowledged document. Documents 2..6 are one day apart.
    void unconfirmedCountFollowsTickets_data()
    {
        // The confirm list is applied in full before the unconfirm list. The expected first number
        // is 0 when nothing is left unacknowledged.
        QTest::addColumn<QList<int>>("confirm");
        QTest::addColumn<QList<int>>("unconfirm");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::newRow("none acknowledged") << QList<int>{} << QList<int>{} << 6 << 1;
        QTest::newRow("first") << QList<int>{1} << QList<int>{} << 5 << 2;
        // Acknowledged out of order: after 2 the first is still 1, and after 1 it has to skip the
        // already acknowledged 2 and move to 3.
        QTest::newRow("first two") << QList<int>{2, 1} << QList<int>{} << 4 << 3;
        QTest::newRow("a middle one") << QList<int>{4} << QList<int>{} << 5 << 1;
        QTest::newRow("twice the same") << QList<int>{1, 1} << QList<int>{} << 5 << 2;
        QTest::newRow("all but the last") << QList<int>{1, 2, 3, 4, 5} << QList<int>{} << 1 << 6;
        QTest::newRow("all") << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{} << 0 << 0;
        // After 1, 2 and 3 are acknowledged and 2 is withdrawn, documents 2, 4, 5 and 6 wait. The
        // count is 4 and the first goes back from 4 to 2.
        QTest::newRow("taken back") << QList<int>{1, 2, 3} << QList<int>{2} << 4 << 2;
        QTest::newRow("never sent") << QList<int>{} << QList<int>{3} << 6 << 1;
        QTest::newRow("missing number") << QList<int>{99} << QList<int>{98} << 6 << 1;
    }

    void unconfirmedCountFollowsTickets()
    {
        QFETCH(QList<int>, confirm);
        QFETCH(QList<int>, unconfirm);
        QFETCH(int, count);
        QFETCH(int, first);
        TKestrel drv;
        QCOMPARE(registerKkt(drv), 0);
        // The registration is document 1 on day 0, and the five receipts become documents 2 to 6.
        // Distinct days let the reported date identify the document it was taken from.
        for (int day = 1; day <= 5; ++day) {
            Control::setClockOffset(qint64(day) * 86400);
            fiscal::Document d;
            d.type = fiscal::DocReceipt;
            fiscal::seedDocument(d);
        }
        for (int n : confirm)
            fiscal::setTicket(quint32(n), true);
        for (int n : unconfirm)
            fiscal::setTicket(quint32(n), false);
        QCOMPARE(fiscal::state().unconfirmedCount, count);
        QCOMPARE(int(fiscal::state().firstUnconfirmed), first);
        // The stored size they take follows them too.
        qint64 bytes = 0;
        // Adds up the sizes afresh from the stored documents, to hold the running total in the
        // state to account.
        for (quint32 n = 1; n <= 6; ++n)
            if (!storedDocument(n).ticket)
                bytes += storedDocument(n).tlv.size();
        QCOMPARE(fiscal::state().unconfirmedBytes, bytes);

        QCOMPARE(drv.FNBeginCalculationStateReport(), 0);
        QCOMPARE(drv.FNBuildCalculationStateReport(), 0);
        QCOMPARE(drv.DocumentCount.value(), count);
        // Copied now, because finding documents below overwrites Date. In the stored report,
        // document 7, the same moment comes back as Date2.
        const TDateTime reported = drv.Date;
        drv.DocumentNumber = 7;
        QCOMPARE(drv.FNFindDocument(), 0);
        QCOMPARE(drv.DocumentCount.value(), count);
        QCOMPARE(drv.Date2.value(), reported);
        // With nothing waiting there is no first document to look up, and the report carries a
        // zero date.
        if (first == 0) {
            QVERIFY(reported.isZero());
        } else {
            drv.DocumentNumber = first;
            QCOMPARE(drv.FNFindDocument(), 0);
            QCOMPARE(drv.Date.value(), reported);
        }
        // The report itself waits for its acknowledgement too.
        QCOMPARE(fiscal::state().unconfirmedCount, count + 1);
    }

    // The FN's free resource and document size answer from its archive: the documents left of
    // its capacity, the 30-day storage less what the OFD has not acknowledged, the stored size
    // of the document the OFD gets next and of the oldest notification, and how full the
    // notification storage is.
    void resourcesFollowTheArchive()
    {
        TKestrel drv;
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        QCOMPARE(quint32(drv.FN5YearResource.value()), 250000u);
        QCOMPARE(drv.FN30DayResource.value(), 512);
        QCOMPARE(drv.FNGetDocumentSize(), 0);
        QCOMPARE(drv.DocumentSize.value(), 0);
        QCOMPARE(drv.NotificationSize.value(), 0);

        QCOMPARE(registerKkt(drv), 0);
        // Leaves room for 40 more documents, counted after the registration; the five receipts
        // bring that down to 35.
        leaveArchiveRoom(40);
        // Receipts with a long requisite each: together over a kilobyte the OFD has not seen.
        for (int i = 0; i < 5; ++i) {
            fiscal::Document d;
            d.type = fiscal::DocReceipt;
            // The requisite is collected on the device first, and seeding the receipt then stores
            // it. The header a5 04 00 01 is a little-endian tag and the length 0x0100, the 256
            // bytes that follow. Five such elements of 260 bytes make 1300, above the 1024 needed
            // below.
            Control::withDevice(emu::MainDevice, [](emu::Device &dev) {
                dev.beginDocument(fiscal::DocReceipt);
                dev.appendDocumentTlv(QByteArray::fromHex("a5040001") + QByteArray(256, 'x'));
            });
            fiscal::seedDocument(d);
        }
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        QCOMPARE(quint32(drv.FN5YearResource.value()), 35u);
        const auto size = [](quint32 n) { return qint64(storedDocument(n).tlv.size()); };
        qint64 unsent = 0;
        for (quint32 n = 1; n <= 6; ++n)
            unsent += size(n);
        QVERIFY(unsent > 1024);
        // Unsent bytes are rounded up to whole kilobytes: 1500 bytes would give (1500 + 1023) /
        // 1024 = 2 and leave 510 of 512.
        QCOMPARE(drv.FN30DayResource.value(), int(512 - (unsent + 1023) / 1024));
        QCOMPARE(drv.FNGetDocumentSize(), 0);
        QCOMPARE(drv.DocumentSize.value(), int(size(1)));
        // Acknowledging document 1 makes document 2 the next to send, so the reported size moves
        // on to it.
        fiscal::setTicket(1, true);
        QCOMPARE(drv.FNGetDocumentSize(), 0);
        QCOMPARE(drv.DocumentSize.value(), int(size(2)));
        for (quint32 n = 2; n <= 6; ++n)
            fiscal::setTicket(n, true);
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        QCOMPARE(drv.FN30DayResource.value(), 512);
        QCOMPARE(drv.FNGetDocumentSize(), 0);
        QCOMPARE(drv.DocumentSize.value(), 0);

        emu::notify::setStorageCapacity(1000);
        const quint32 first = emu::notify::seedNotification(QByteArray(200, 'n'));
        emu::notify::seedNotification(QByteArray(100, 'n'));
        // The size is read back from the store, as the stored notification need not be just the
        // 200 bytes given.
        const int stored = int(emu::notify::data(first).size());
        QCOMPARE(drv.FNGetDocumentSize(), 0);
        QCOMPARE(drv.NotificationSize.value(), stored);
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        // The share is of the 1000 bytes set above and is cut to a whole per cent by integer
        // division.
        QCOMPARE(drv.FNMarkingFillPercentage.value(), (stored + int(emu::notify::data(first + 1).size())) * 100 / 1000);
    }

    void queriesReportSettableState()
    {
        fiscal::updateState([](fiscal::FnState &s) {
            s.osuStatus = 255;
            s.markingFillPercentage = -1;
        });
        // 4000000000 does not fit a signed 32-bit number, so the property is compared as quint32.
        leaveArchiveRoom(4000000000LL);
        TKestrel drv;
        QCOMPARE(drv.FNGetOSUSupportStatus(), 0);
        QCOMPARE(drv.FNOSUSupportStatus.value(), 255);
        QCOMPARE(drv.FNGetFreeMemoryResource(), 0);
        QCOMPARE(quint32(drv.FN5YearResource.value()), 4000000000u);
        QCOMPARE(drv.FNMarkingFillPercentage.value(), -1);
        // A non-zero query code makes the status request itself fail with that code, whatever
        // status is set.
        fiscal::updateState([](fiscal::FnState &s) { s.osuQueryCode = 51; });
        QCOMPARE(drv.FNGetOSUSupportStatus(), 51);
        QCOMPARE(drv.FNGetSerial(), 0);
        QCOMPARE(drv.SerialNumber.value().size(), 16);
    }
};

QTEST_GUILESS_MAIN(TestEmuFiscal)
#include "tst_EmuFiscal.moc"
