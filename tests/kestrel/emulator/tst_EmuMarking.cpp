// The register's marking codes: the check with its local and online outcome, the recognition,
// acceptance into the receipt's item, and the FFD 1.05 goods code of an item.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuMarking.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace marking = kestrel::emu::marking;

namespace {

// The GS control character. GS1 codes end a field of variable length with it, so a parser can tell
// where the serial stops and the crypto part begins.
const QString G = QString(QChar(0x1D));
// Fourteen digits, so the same text also stands in for a bare ITF-14 barcode and an OSU code in
// the recognition rows.
const QString Gtin = QStringLiteral("04601234567893");
const QString Serial = QStringLiteral("ABCDEFGHIJKLMN");
// Q is a valid base 64 character, so tails built from it have the right length and the right
// alphabet; the failing row replaces it with dashes.
const QString Tail88 = QString(88, QLatin1Char('Q'));
const QString Tail44 = QString(44, QLatin1Char('Q'));

// Joins 01 and the 14-digit GTIN, 21 and the serial, the separator, then the crypto part. The
// caller supplies the application identifiers inside crypto, which is what makes the rows differ
// in kind.
QString dataMatrix(const QString &crypto) { return QStringLiteral("01") + Gtin + QStringLiteral("21") + Serial + G + crypto; }

// Hex TLV texts of tags 2108 (byte) and 1023 (FVLN 1), as the page joins them.
const QString MeasureAndQuantity = QStringLiteral("3C08010000FF03020000") + QStringLiteral("01");

// Scripts the online outcome for later checks on the main device. The braces at the call sites
// give the server code, the checking status and the answer's TLV bytes; code -1 stands for an
// online check that is not done.
void setOnline(const marking::OnlineAnswer &a)
{
    Control::withDevice(emu::MainDevice, [&](emu::Device &dev) { marking::setOnlineAnswer(dev, a); });
}

// Runs fn on the main device and hands its result out of the callback through r. The result type
// must therefore be default-constructible and assignable, and lists come back as copies that can
// be inspected afterwards.
template <class Fn> auto onDevice(Fn fn)
{
    decltype(fn(std::declval<emu::Device &>())) r{};
    Control::withDevice(emu::MainDevice, [&](emu::Device &dev) { r = fn(dev); });
    return r;
}

} // namespace

// Most tests open a shift for a chosen FFD version, then walk part of one path: check a code,
// accept it, sell an item that takes it, close the receipt. Results are read from three places:
// the driver's properties, the device's marking state through onDevice, and the tags of the stored
// document.
class TestEmuMarking : public DriverTest
{
    Q_OBJECT

    // A register registered for FFD 1.2 (or the given version) with an open shift.
    void openShift(int ffd = 4)
    {
        // Set before the registration, so that the register is registered with this version: 4 is
        // FFD 1.2, 2 is FFD 1.05.
        Control::setTableValue(17, 1, 17, ffd);
        registerAndOpenShift(*m_drv);
    }

    // TLVDataHex is written on each call, even when empty, because the check also returns the
    // server's TLV data in it; otherwise one call's answer would be sent with the next request.
    int check(const QString &code, int status = 1, const QString &tlvHex = QString())
    {
        m_drv->BarCode = code;
        m_drv->ItemStatus = status;
        m_drv->TLVDataHex = tlvHex;
        return m_drv->FNCheckItemBarcode();
    }

    // A second item of the open receipt.
    int item() { return m_drv->FNOperation(); }

    int close()
    {
        // Far more than the goods sold in these tests, so a closing is not refused for being short
        // of the total.
        m_drv->Summ1 = Currency::fromDouble(1000);
        return m_drv->FNCloseCheckEx();
    }

private Q_SLOTS:
    // The version is tested before anything else: accepting with no checked code answers 160 here,
    // while under FFD 1.2 the same call answers 161.
    void needFfd12()
    {
        openShift(2);
        QCOMPARE(check(dataMatrix(QStringLiteral("93XyZ1"))), 160);
        m_drv->BarCode = Gtin;
        QCOMPARE(m_drv->FNSendItemBarcode(), 160);
        QCOMPARE(m_drv->FNAcceptMakringCode(), 160);
        QCOMPARE(m_drv->FNDeclineMarkingCode(), 160);
        QCOMPARE(m_drv->FNMarkingClearBuffer(), 160);
    }

    // A local result of 3 is a check done and passed, 1 a check done and failed, 0 a check not
    // done, with the error column giving the reason.
    void localCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type2");
        QTest::addColumn<int>("local");
        QTest::addColumn<int>("error");
        QTest::newRow("88") << dataMatrix(QStringLiteral("910058") + G + QStringLiteral("92") + Tail88) << 2 << 3 << 0;
        // No separator follows 91 here. Its value has four characters, 0058, so the parser has to
        // find 92 directly after them.
        QTest::newRow("88, 92 straight after 91") << dataMatrix(QStringLiteral("91005892") + Tail88) << 2 << 3 << 0;
        // Right length, wrong alphabet: the code is still recognised as type 2, and only the
        // result drops from 3 to 1.
        QTest::newRow("88, not base 64") << dataMatrix(QStringLiteral("910058") + G + QStringLiteral("92") + QString(88, QLatin1Char('-')))
                                         << 2 << 1 << 0;
        QTest::newRow("44 with key id") << dataMatrix(QStringLiteral("910058") + G + QStringLiteral("92") + Tail44) << 4 << 3 << 0;
        // Without the key id in 91 the type changes from 4 to 3 and the local check cannot be
        // done.
        QTest::newRow("44 without key id") << dataMatrix(QStringLiteral("92") + Tail44) << 3 << 0 << 1;
        QTest::newRow("AI 93") << dataMatrix(QStringLiteral("93XyZ1")) << 5 << 0 << 1;
        // Three characters match neither the 44 nor the 88 tail, so no type is assigned and the
        // error is 3 instead of 1.
        QTest::newRow("tail of another length") << dataMatrix(QStringLiteral("92ABC")) << 0 << 0 << 3;
        QTest::newRow("EAN-13") << QStringLiteral("4601234567893") << 255 << 0 << 1;
    }
    void localCheck()
    {
        QFETCH(QString, code);
        QFETCH(int, type2);
        QFETCH(int, local);
        QFETCH(int, error);
        openShift();
        setOnline({-1, 0, {}}); // the local check alone
        QCOMPARE(check(code), 0);
        QCOMPARE(int(m_drv->MarkingType2), type2);
        QCOMPARE(int(m_drv->CheckItemLocalResult), local);
        QCOMPARE(int(m_drv->CheckItemLocalError), error);
        QCOMPARE(int(m_drv->KMServerErrorCode), -1);
        // State 2 is a code checked locally only; it holds for codes that failed or skipped the
        // local check too.
        QCOMPARE(onDevice([](emu::Device &d) { return marking::checkState(d); }), 2);
    }

    // Measured goods and parts need tags 2108 and 1023; the hex texts may be joined without a blank.
    void checkTags_data()
    {
        // Result 13 means required tags are absent; 9 means the request itself is malformed,
        // either in its hex text or in its status.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tlvHex");
        QTest::addColumn<int>("result");
        QTest::newRow("2 without tags") << 2 << QString() << 13;
        // 3C 08 is tag 2108 with the low byte first (0x083C), 01 00 its length, 00 its value. Tag
        // 1023 (FF 03) is what is missing.
        QTest::newRow("4 without quantity") << 4 << QStringLiteral("3C 08 01 00 00") << 13;
        QTest::newRow("2 with both, joined") << 2 << MeasureAndQuantity << 0;
        QTest::newRow("4 with both, spaced") << 4 << QStringLiteral("3C 08 01 00 00 FF 03 02 00 00 01") << 0;
        QTest::newRow("1 without tags") << 1 << QString() << 0;
        // The length says five bytes and one follows. Status 1 needs no tags, yet the text is
        // still parsed, so the request is refused.
        QTest::newRow("a cut tag") << 1 << QStringLiteral("3C 08 05 00 00") << 9;
        QTest::newRow("not hex") << 2 << QStringLiteral("3C 08 XY") << 9;
        QTest::newRow("status 7") << 7 << QString() << 9;
    }
    void checkTags()
    {
        QFETCH(int, status);
        QFETCH(QString, tlvHex);
        QFETCH(int, result);
        openShift();
        QCOMPARE(check(dataMatrix(QStringLiteral("93XyZ1")), status, tlvHex), result);
    }

    // The state column follows how far the check got: 4 when the server answered, even with an
    // error, 3 when it did not answer, 2 when it was not asked.
    void onlineAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reported");
        QTest::addColumn<QString>("tlvHex");
        QTest::addColumn<int>("state");
        QTest::newRow("answer") << 0 << 0x0F << 0x0F << QStringLiteral("2F08010001") << 4;
        QTest::newRow("error") << 32 << 5 << 5 << QString() << 4;
        // The scripted status 0 is not passed on when there is no server answer; 0x13 is reported
        // instead, as in the next row, and only the code and state tell the two apart.
        QTest::newRow("no answer") << 255 << 0 << 0x13 << QString() << 3;
        QTest::newRow("not done") << -1 << 0 << 0x13 << QString() << 2;
    }
    void onlineAnswer()
    {
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(int, reported);
        QFETCH(QString, tlvHex);
        QFETCH(int, state);
        openShift();
        // Each row scripts the same TLV bytes, so the empty texts expected above show that they
        // reach the driver only with code 0.
        setOnline({code, status, QByteArray::fromHex("2F08010001")});
        QCOMPARE(check(dataMatrix(QStringLiteral("910058") + G + QStringLiteral("92") + Tail88)), 0);
        QCOMPARE(int(m_drv->KMServerErrorCode), code);
        QCOMPARE(int(m_drv->KMServerCheckingStatus), reported);
        QCOMPARE(QString(m_drv->TLVDataHex), tlvHex);
        QCOMPARE(onDevice([](emu::Device &d) { return marking::checkState(d); }), state);
    }

    // Accept and decline need a checked code; accept keeps the result, decline drops it, and
    // clearing the buffer empties what was kept.
    void acceptAndDecline()
    {
        openShift();
        QCOMPARE(m_drv->FNAcceptMakringCode(), 161);
        QCOMPARE(m_drv->FNDeclineMarkingCode(), 161);
        setOnline({0, 0x0F, {}});
        QCOMPARE(check(dataMatrix(QStringLiteral("93XyZ1"))), 0);
        // Zeroed so that the 0x0F read after accepting must come from the accept call, not be left
        // over from the check.
        m_drv->KMServerCheckingStatus = 0;
        QCOMPARE(m_drv->FNAcceptMakringCode(), 0);
        QCOMPARE(int(m_drv->KMServerCheckingStatus), 0x0F);
        QCOMPARE(m_drv->FNAcceptMakringCode(), 161); // taken already
        // Accepting empties the slot of the checked code: state 1 is the state with nothing
        // waiting.
        QCOMPARE(onDevice([](emu::Device &d) { return marking::checkState(d); }), 1);
        // A second code is checked and declined, so the single entry found below must be the first
        // one.
        QCOMPARE(check(QStringLiteral("4601234567893")), 0);
        QCOMPARE(m_drv->FNDeclineMarkingCode(), 0);
        const auto kept = onDevice([](emu::Device &d) { return marking::receiptCodes(d); });
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].code, dataMatrix(QStringLiteral("93XyZ1")).toLatin1());
        QCOMPARE(kept[0].markingType, 17485);
        // Item 0 means accepted but not yet bound; items themselves count from 1.
        QCOMPARE(kept[0].item, 0);
        // Allowed here because no receipt is open; with a code bound to an open receipt the same
        // call answers 2.
        QCOMPARE(m_drv->FNMarkingClearBuffer(), 0);
        QCOMPARE(onDevice([](emu::Device &d) { return marking::savedResultCount(d); }), 0);
    }

    // Check, accept, item, close: the item carries the code, the closing hands it on once.
    void markedSale()
    {
        openShift();
        QList<QPair<QByteArray, quint32>> closed;
        // The handler captures nothing and stays registered after this function returns, so it
        // reaches the current run's list through a static pointer.
        static QList<QPair<QByteArray, quint32>> *sink = nullptr;
        sink = &closed;
        static bool hooked = false;
        // Registers the handler once per process, however often the test runs.
        if (!hooked) {
            marking::onReceiptClosed([](emu::Device &, const QList<marking::AcceptedCode> &codes, quint32 number) {
                for (const auto &c : codes)
                    if (sink)
                        sink->append({c.code + QByteArray::number(c.item), number});
            });
            hooked = true;
        }
        setOnline({0, 0x0F, {}});
        const QString code = dataMatrix(QStringLiteral("910058") + G + QStringLiteral("92") + Tail88);
        QCOMPARE(check(code), 0);
        QCOMPARE(m_drv->FNAcceptMakringCode(), 0);
        // The first item takes the accepted code, which binds it to item 1.
        QCOMPARE(openSaleWithItem(*m_drv, 100), 0);
        QCOMPARE(item(), 0); // no code left for the second item
        const auto bound = onDevice([](emu::Device &d) { return marking::receiptCodes(d); });
        QCOMPARE(bound.size(), 1);
        QCOMPARE(bound[0].item, 1);
        QCOMPARE(close(), 0);
        const quint32 number = quint32(int(m_drv->DocumentNumber));
        const QByteArray body = storedDocumentTlv(number);
        // Two items were sold, but the code may stand in the document only once.
        QCOMPARE(body.count(code.toLatin1()), 1);
        // Each entry is the code with its item number appended, so the trailing 1 checks the
        // binding, and the pair checks the document number.
        QCOMPARE(closed, (QList<QPair<QByteArray, quint32>>{{code.toLatin1() + "1", number}}));
        QCOMPARE(onDevice([](emu::Device &d) { return marking::savedResultCount(d); }), 0);
        sink = nullptr;
    }

    // An item sold with the automatic status ("0. Автоматический выбор") is assigned the status
    // its code was checked for; a status the operator chose stands; an item without a code
    // gets none.
    void assignedStatus_data()
    {
        QTest::addColumn<int>("receiptType"); // OpenCheck's
        QTest::addColumn<int>("planned");     // 0: no code checked
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QList<QByteArray>>("assigned");
        // Tag 2110 is a single byte, so status 255 is stored as FF; the empty list of the last row
        // means the tag is absent.
        const auto status = [](int v) { return QList<QByteArray>{QByteArray(1, char(v))}; };
        QTest::newRow("automatic, sold") << 0 << 1 << 0 << status(1);
        QTest::newRow("automatic, returned") << 2 << 3 << 0 << status(3);
        QTest::newRow("automatic, in-store piece") << 0 << 5 << 0 << status(5);
        // The code was checked for status 1, but a nonzero choice wins over it.
        QTest::newRow("chosen") << 0 << 1 << 255 << status(255);
        QTest::newRow("automatic without a code") << 0 << 0 << 0 << QList<QByteArray>();
    }
    void assignedStatus()
    {
        QFETCH(int, receiptType);
        QFETCH(int, planned);
        QFETCH(int, chosen);
        QFETCH(QList<QByteArray>, assigned);
        openShift();
        TKestrel &drv = *m_drv;
        // The return row pays money out, so the drawer is filled before any receipt is opened.
        drv.Summ1 = Currency::fromDouble(1000);
        QCOMPARE(drv.CashIncome(), 0);
        setOnline({0, 0x0F, {}});
        if (planned) {
            QCOMPARE(check(dataMatrix(QStringLiteral("93XyZ1")), planned), 0);
            QCOMPARE(drv.FNAcceptMakringCode(), 0);
        }
        drv.CheckType = receiptType;
        QCOMPARE(drv.OpenCheck(), 0);
        // Opening a receipt and adding an item number the operations differently: a purchase is 1
        // for OpenCheck but 3 for FNOperation. The type must be translated between the two calls.
        drv.CheckType = itemOperationOf(receiptType);
        drv.Price = Currency::fromDouble(100);
        drv.Quantity = 1;
        drv.Tax1 = 1;
        drv.PaymentTypeSign = 4;
        drv.PaymentItemSign = 33; // marked goods
        drv.ProductAssignedStatus = chosen;
        drv.StringForPrinting = QStringLiteral("Обувь");
        QCOMPARE(drv.FNOperation(), 0);
        QCOMPARE(close(), 0);
        const auto items = tlvValues(storedDocumentTags(quint32(int(drv.DocumentNumber))), 1059);
        QCOMPARE(items.size(), 1);
        QCOMPARE(tlvValues(tlvTags(items[0]), 2110), assigned);
        // Tag 2000 carries the marking code itself, so it is present exactly when a code was
        // accepted beforehand.
        QCOMPARE(tlvValues(tlvTags(items[0]), 2000).size(), planned ? 1 : 0);
    }

    // A cancelled receipt takes its bound results with it.
    void cancelledReceipt()
    {
        openShift();
        QCOMPARE(check(dataMatrix(QStringLiteral("93XyZ1"))), 0);
        QCOMPARE(m_drv->FNAcceptMakringCode(), 0);
        QCOMPARE(openSaleWithItem(*m_drv, 100), 0);
        QCOMPARE(m_drv->FNMarkingClearBuffer(), 2); // bound to the open receipt
        m_drv->SysAdminPassword = 30;
        QCOMPARE(m_drv->SysAdminCancelCheck(), 0);
        // A new receipt is opened to show that the cancelled one's code does not carry over into
        // it.
        QCOMPARE(m_drv->OpenCheck(), 0);
        QCOMPARE(onDevice([](emu::Device &d) { return marking::receiptCodes(d); }).size(), 0);
    }

    // The type number is two bytes read as one value, the same bytes that open tag 1162: 17485 is
    // 0x444D, 18702 is 0x490E. For Data Matrix codes typeEx then tells the crypto forms apart.
    void recognition_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("osu");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("typeEx");
        QTest::newRow("88") << dataMatrix(QStringLiteral("910058") + G + QStringLiteral("92") + Tail88) << false << 17485 << 0;
        QTest::newRow("symmetric") << dataMatrix(QStringLiteral("93XyZ1")) << false << 17485 << 1;
        // Twenty-nine characters with no application identifiers: 14 digits, 7 characters of
        // serial and 8 more.
        QTest::newRow("tobacco") << QStringLiteral("04601234567890ABCDEFGhijklmn1") << false << 17485 << 2;
        QTest::newRow("44") << dataMatrix(QStringLiteral("92") + Tail44) << false << 17485 << 3;
        QTest::newRow("GS1 without crypto") << QStringLiteral("01") + Gtin + QStringLiteral("21ABC") << false << 17485 << 255;
        QTest::newRow("EAN-8") << QStringLiteral("46012345") << false << 17672 << 0;
        QTest::newRow("EAN-13 OSU") << QStringLiteral("4601234567893") << true << 20237 << 0;
        // The same 14 digits as the next row; only the OSU flag moves the type from 18702 to
        // 20238.
        QTest::newRow("GTIN OSU") << Gtin << true << 20238 << 0;
        QTest::newRow("ITF-14") << Gtin << false << 18702 << 0;
        QTest::newRow("fur") << QStringLiteral("RU-123456-ABCDEFGHIJ") << false << 21062 << 0;
        QTest::newRow("EGAIS 2.0") << QString(68, QLatin1Char('7')) << false << 50452 << 0;
        QTest::newRow("EGAIS 3.0") << QString(150, QLatin1Char('A')) << false << 50462 << 0;
        QTest::newRow("other") << QStringLiteral("HELLO") << false << 0 << 0;
    }
    void recognition()
    {
        QFETCH(QString, code);
        QFETCH(bool, osu);
        QFETCH(int, type);
        QFETCH(int, typeEx);
        openShift();
        m_drv->BarCode = code;
        m_drv->MCOSUSign = osu;
        QCOMPARE(m_drv->FNSendItemBarcode(), 0);
        QCOMPARE(int(m_drv->MarkingType), type);
        QCOMPARE(int(m_drv->MarkingTypeEx), typeEx);
        // Recognition alone runs no local check, so the result is -1 and not one of the values a
        // check gives.
        QCOMPARE(int(m_drv->CheckItemLocalResult), -1);
    }

    // One byte buffer: hex texts joined without a blank still parse, and each view follows the other.
    void barcodeViews()
    {
        // Joined, the text reads "3031 321D41", so the parser must split by pairs of digits and
        // not by blanks.
        m_drv->BarcodeHex = QStringLiteral("3031 32") + QStringLiteral("1D41");
        QCOMPARE(QString(m_drv->BarCode), QStringLiteral("012") + G + QStringLiteral("A"));
        m_drv->BarCode = QStringLiteral("AB");
        QCOMPARE(QString(m_drv->BarcodeHex), QStringLiteral("41 42"));
        // Bytes above 0x7F map to one Latin-1 character each; any other decoding would change them
        // on the way back.
        m_drv->BarcodeHex = QStringLiteral("FF80");
        QCOMPARE(m_drv->BarCode.value().toLatin1(), QByteArray("\xFF\x80"));
    }

    void itemCodeData_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("value"); // tag 1162 of the item
        // The value is the type's two bytes, high byte first, then the text. The literal is split
        // because a hex escape would otherwise swallow the digits that follow it.
        QTest::newRow("EAN-8") << 17672 << "46012345" << 0 << QByteArray("\x45\x08" "46012345");
        QTest::newRow("EAN-8, 7 digits") << 17672 << "4601234" << 9 << QByteArray();
        QTest::newRow("EAN-13, a letter") << 17677 << "460123456789A" << 9 << QByteArray();
        QTest::newRow("ITF-14") << 18702 << "04601234567893" << 0 << QByteArray("\x49\x0E" "04601234567893");
        QTest::newRow("fur") << 21062 << "RU-123456-ABCDEFGHIJ" << 0 << QByteArray("\x52\x46" "RU-123456-ABCDEFGHIJ");
        QTest::newRow("fur without dashes") << 21062 << "RUX123456XABCDEFGHIJ" << 9 << QByteArray();
        QTest::newRow("EGAIS 2.0") << 50452 << "12345678901234567890123" << 0 << QByteArray("\xC5\x14" "12345678901234567890123");
        QTest::newRow("EGAIS 3.0, 15") << 50462 << "123456789012345" << 9 << QByteArray();
        // Kind 0 writes two zero bytes before the text. Thirty characters make 32 bytes, the
        // longest value accepted; the next row is one over.
        QTest::newRow("kind 0, 30 bytes") << 0 << QString(30, QLatin1Char('x')) << 0 << QByteArray(2, '\0') + QByteArray(30, 'x');
        QTest::newRow("kind 0, 31 bytes") << 0 << QString(31, QLatin1Char('x')) << 9 << QByteArray();
        // After 44 4D the GTIN is stored as a six-byte number, high byte first: 4601234567893 is
        // 0x042F4EF3B2D5. Six characters of serial follow, 14 bytes in all.
        QTest::newRow("Data Matrix") << 17485 << "SERIAL" << 0 << QByteArray("\x44\x4D\x04\x2F\x4E\xF3\xB2\xD5" "SERIAL", 14);
    }
    void itemCodeData()
    {
        QFETCH(int, kind);
        QFETCH(QString, data);
        QFETCH(int, result);
        QFETCH(QByteArray, value);
        openShift(2);
        m_drv->MarkingType = kind;
        // The row's data goes into both BarCode and SerialNumber, so one table can serve the plain
        // barcodes and the Data Matrix row, which also needs the GTIN.
        m_drv->BarCode = data;
        m_drv->SerialNumber = data;
        m_drv->GTIN = Gtin;
        // The receipt's state is tested before the data: rows with bad data also answer 2 here and
        // reach their 9 only once an item exists.
        QCOMPARE(m_drv->FNSendItemCodeData(), 2); // no receipt
        m_drv->CheckType = 0;
        QCOMPARE(m_drv->OpenCheck(), 0);
        QCOMPARE(m_drv->FNSendItemCodeData(), 2); // no item
        m_drv->SysAdminPassword = 30;
        // The empty receipt has to go first, since openSaleWithItem opens one of its own.
        QCOMPARE(m_drv->SysAdminCancelCheck(), 0);
        QCOMPARE(openSaleWithItem(*m_drv, 100), 0);
        QCOMPARE(m_drv->FNSendItemCodeData(), result);
        // A refused code has nothing to look up in a stored document, so those rows end here.
        if (result)
            return;
        QCOMPARE(close(), 0);
        const auto tags = storedDocumentTags(quint32(int(m_drv->DocumentNumber)));
        QByteArray found;
        // Tag 1162 lies inside the item's own tag 1059, so the item has to be unpacked first;
        // found stays empty if either is absent.
        for (const auto &t : tags)
            if (t.first == 1059)
                found = tlvValues(tlvTags(t.second), 1162).value(0);
        QCOMPARE(found, value);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestEmuMarking)
#include "tst_EmuMarking.moc"
