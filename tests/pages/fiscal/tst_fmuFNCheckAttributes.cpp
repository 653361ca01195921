// The receipt requisites page against the emulated register: the tags of each button in their
// order, the values the register receives, and the inputs refused before anything is sent.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/ResultCodes.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuFNCheckAttributes.h"
#include "pages/fiscal/fmuFNOperation.h"
#include "shell/core/untDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

namespace {

// The calls since the last clear, with the tag each one names.
QStringList callList()
{
    // An entry with details "Tag=1173 ..." becomes "FNSendTag Tag=1173": the first word of the
    // details is kept and the rest dropped. Without details the operation stands alone, with no
    // trailing space. Refused calls are listed too, so a test that needs success has to check the
    // codes itself.
    QStringList r;
    for (const auto &c : Control::calls())
        r << (c.detail.isEmpty() ? c.op : c.op + QLatin1Char(' ') + c.detail.section(QLatin1Char(' '), 0, 0));
    return r;
}

// Builds the expected list to compare with callList(). The items are read as Latin-1, so they must
// not contain Cyrillic text.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList r;
    for (const char *i : items)
        r << QString::fromLatin1(i);
    return r;
}

} // namespace

// The page and the tests share one Driver(), so a receipt opened by a test, or by another page, is
// the one the page's buttons fill. Tests look at the result at up to three depths: the calls made,
// the driver properties left after them, and the tags that ended up in the open or stored receipt.
class tst_fmuFNCheckAttributes : public PageTest
{
    Q_OBJECT

    void started() override
    {
        // Some buttons attach their tags to an item, so the receipt needs one before the page is
        // used. The log is cleared last, which makes it begin with the page's own calls.
        openReceiptWithItem(Driver());
        Control::clearCalls();
    }
    void finishing() override
    {
        FreeExPayments(); // the FN receipt page's closing made it
    }

private Q_SLOTS:
    // Type 1 adds tag 1179 between the other two; type 0 leaves it out. That goes together with
    // the document number edit, which is enabled for type 1 alone.
    void correctionAttributes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("type 0") << 0 << list({"FNSendTag Tag=1173", "FNSendTag Tag=1178"});
        QTest::newRow("type 1") << 1 << list({"FNSendTag Tag=1173", "FNSendTag Tag=1179", "FNSendTag Tag=1178"});
    }
    void correctionAttributes()
    {
        QFETCH(int, type);
        QFETCH(QStringList, calls);
        // The correction attributes belong to a correction receipt.
        QCOMPARE(Driver().CancelCheck(), 0);
        // The receipt opened in started() had to be cancelled first to make room for this one, and
        // the check type has to be in the driver before the opening call uses it.
        Driver().CheckType = 0;
        QCOMPARE(Driver().FNOpenCheckCorrection(), 0);
        Control::clearCalls();
        TfmFNCheckAttributes page;
        page.cbCorrectionType->setCurrentIndex(type);
        QCOMPARE(page.edtDocNumber->isEnabled(), type == 1);
        page.edtDocNumber->setText(QStringLiteral("77"));
        page.dtpDate->setDate(QDate(2026, 4, 5));
        // Leaves a moment with the time 09:08:07 in the driver. If the page replaced just the date
        // part, that time would travel along and the comparison with the plain date below would
        // fail.
        Driver().TagValueDateTime = TDateTime::fromQDateTime(QDateTime(QDate(2020, 1, 1), QTime(9, 8, 7)));
        clickButton(page, "btnSendCorrectionData");
        QCOMPARE(callList(), calls);
        for (const auto &c : Control::calls())
            QCOMPARE(c.code, 0);
        QCOMPARE(Driver().TagValueDateTime.value(), TDateTime::fromDate(QDate(2026, 4, 5)));
        // 1 - type switches to the other type, so the edit is seen changing its state in both
        // directions over the two rows.
        page.cbCorrectionType->setCurrentIndex(1 - type);
        QCOMPARE(page.edtDocNumber->isEnabled(), type == 0);
    }

    // The road of a correction receipt through the pages: opened on the FN receipt page, its
    // type sent here, its item and closing there. The stored receipt holds the type sent, once;
    // a sale receipt takes no correction type at all.
    void correctionTypeReachesTheReceiptOnce()
    {
        // The ordinary receipt from started() is cancelled so that the receipt page can open a
        // correction receipt.
        QCOMPARE(Driver().CancelCheck(), 0);
        TfmFNOperation receipt;
        TfmFNCheckAttributes page;
        clickButton(receipt, "btnFNOpenCorrectionReceipt");
        page.cbCorrectionType->setCurrentIndex(1);
        page.edtDocNumber->setText(QStringLiteral("ПР-1"));
        clickButton(page, "btnSendCorrectionData");
        QCOMPARE(int(Driver().ResultCode), 0);
        clickButton(page, "btnSendCorrectionData"); // sent again: still one
        clickButton(receipt, "btnFNOperation");
        receipt.edtSumm1->setText(QStringLiteral("100"));
        clickButton(receipt, "btnFNCloseCheckEx");
        QCOMPARE(int(Driver().ResultCode), 0);
        // The number of the closed receipt is taken from the driver before another receipt is
        // opened. The property is converted to int first and then to the unsigned number that the
        // lookup takes.
        const auto tags = storedDocumentTags(quint32(int(Driver().DocumentNumber)));
        // Exactly one value of one byte, 01, is expected even though the button was pressed twice:
        // the second sending replaced the first.
        QCOMPARE(tlvValues(tags, 1173), QList<QByteArray>({QByteArray(1, 1)}));
        QCOMPARE(tlvValues(tags, 1179).size(), 1);

        // In an ordinary receipt the first tag is refused, and the page stops there: 1179 and 1178
        // are missing from the log although type 1 is still selected.
        clickButton(receipt, "btnOpenCheck");
        Control::clearCalls();
        clickButton(page, "btnSendCorrectionData");
        QCOMPARE(int(Driver().ResultCode), int(kestrel::rc::FnBadParams));
        QCOMPARE(callList(), list({"FNSendTag Tag=1173"}));
    }

    // Sums become whole kopecks with halves rounded to the even neighbour: 0.125 is 12.5 kopecks
    // and gives 12, 0.135 is 13.5 and gives 14. The 19.99 row catches truncated binary arithmetic,
    // where 19.99 * 100 falls just under 1999. The signs 0 and 255 are the accepted limits; 256
    // and -1 lie just outside.
    void cashlessSum_data()
    {
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("vln"); // empty: refused with the error
        QTest::addColumn<QString>("error");
        const QString sign = QStringLiteral("Поле \"Признак способа оплаты безнал.\": \"%1\" не является целым числом от 0 до 255");
        QTest::newRow("comma") << "12,34" << "1" << "1234" << "";
        QTest::newRow("0.125 to even") << "0.125" << "2" << "12" << "";
        QTest::newRow("0.135 to even") << "0.135" << "0" << "14" << "";
        QTest::newRow("19.99") << "19.99" << "255" << "1999" << "";
        QTest::newRow("empty sum") << "" << "1" << ""
                                   << "Поле \"Сумма оплаты безнал.\": \"\" не является числом";
        QTest::newRow("sum abc") << "abc" << "1" << ""
                                 << "Поле \"Сумма оплаты безнал.\": \"abc\" не является числом";
        QTest::newRow("empty sign") << "1" << "" << "" << sign.arg(QString());
        QTest::newRow("sign abc") << "1" << "abc" << "" << sign.arg(QStringLiteral("abc"));
        QTest::newRow("sign 256") << "1" << "256" << "" << sign.arg(256);
        QTest::newRow("sign -1") << "1" << "-1" << "" << sign.arg(-1);
    }
    // Both fields are checked before the tag group is begun, so a refused input leaves the log
    // empty instead of an unfinished group in the receipt.
    void cashlessSum()
    {
        QFETCH(QString, sum);
        QFETCH(QString, sign);
        QFETCH(QString, vln);
        TfmFNCheckAttributes page;
        page.edtCashlessSumm->setText(sum);
        page.edtCashlessPaymentSign->setText(sign);
        page.edtCashlessID->setText(QStringLiteral("ID"));
        page.edtCashlessDet->setText(QStringLiteral("det"));
        clickButton(page, "btnSendCashlessPaymentInfo");
        if (vln.isEmpty()) {
            QVERIFY(Control::calls().isEmpty());
            QCOMPARE(m_env->boxes->shown.size(), 1);
            QFETCH(QString, error);
            QCOMPARE(m_env->boxes->shown[0].text, error);
            return;
        }
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(callList(), list({"FNBeginSTLVTag Tag=1235", "FNAddTag Tag=1082", "FNAddTag Tag=1236", "FNAddTag Tag=1237",
                                   "FNSendSTLVTag Tag=1235"}));
        // The property still holds the last value of this kind the page sent, the sum in kopecks
        // as text: "12,34" gives "1234".
        QCOMPARE(Driver().TagValueVLN.value(), vln);
        // The details go in only with their use box.
        page.chCashlessDet->setChecked(true);
        Control::clearCalls();
        clickButton(page, "btnSendCashlessPaymentInfo");
        // Index 4 follows the opening call and the tags 1082, 1236 and 1237, so the details are
        // the last tag added before the group is sent.
        QCOMPARE(callList().value(4), QStringLiteral("FNAddTag Tag=1238"));
    }

    void operationRequisite()
    {
        TfmFNCheckAttributes page;
        // Unticked, the date and time are left out and tag 1273 is absent from the list below.
        page.chkOperationDateTime->setChecked(false);
        page.edtOperationID->setText(QStringLiteral("200"));
        clickButton(page, "btnSendOperationRequisite");
        QCOMPARE(callList(), list({"FNBeginSTLVTag Tag=1270", "FNAddTag Tag=1271", "FNAddTag Tag=1272", "FNSendSTLVTag Tag=1270"}));
        // 200 fits in an unsigned byte but not in a signed one, so a wrong sign on the way would
        // change the value.
        QCOMPARE(Driver().TagValueInt.value(), 200);

        // With the date and time: the picked moment to the second.
        page.chkOperationDateTime->setChecked(true);
        page.dtOperationDate->setDate(QDate(2026, 5, 6));
        page.dtOperationTime->setTime(QTime(7, 8, 9));
        Control::clearCalls();
        clickButton(page, "btnSendOperationRequisite");
        // Index 3 comes after the opening call, 1271 and 1272; the moment is added last.
        QCOMPARE(callList().value(3), QStringLiteral("FNAddTag Tag=1273"));
        QCOMPARE(Driver().TagValueDateTime.value().toQDateTime(), QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));

        // An identifier above a byte is refused, not cut, and nothing is begun.
        page.edtOperationID->setText(QStringLiteral("300"));
        // Cut to one byte, 300 would turn into 300 - 256 = 44 and be accepted as a different
        // identifier.
        Control::clearCalls();
        clickButton(page, "btnSendOperationRequisite");
        QVERIFY(Control::calls().isEmpty());
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }

    // With all boxes unticked the page still begins and sends the group. The register takes the
    // empty group, as the code 0 of the second call shows.
    void customerDataAllUnticked()
    {
        TfmFNCheckAttributes page;
        for (QCheckBox *box : {page.chkCustomer, page.chkCustomerINN, page.chkCustomerBirthday, page.chkCustomerOrigin,
                               page.chkCustomerDocumentType, page.chkCustomerDocumentData, page.chkCustomerAddress})
            box->setChecked(false);
        clickButton(page, "btnSendCustomerData");
        QCOMPARE(callList(), list({"FNBeginSTLVTag Tag=1256", "FNSendSTLVTag Tag=1256"}));
        QCOMPARE(Control::calls().value(1).code, 0);
    }

    // Checks the values and not just the calls, because the combo box index differs from what is
    // stored: index 5 is sent as the code "31".
    void customerDataValues()
    {
        TfmFNCheckAttributes page;
        page.dtCustomerBirthday->setDate(QDate(1990, 12, 31));
        page.cbCustomerDocumentType->setCurrentIndex(5);
        page.chkCustomerAddress->setChecked(false);
        QCOMPARE(page.cbCustomerDocumentType->count(), 14);
        clickButton(page, "btnSendCustomerData");
        QCOMPARE(callList(), list({"FNBeginSTLVTag Tag=1256", "FNAddTag Tag=1227", "FNAddTag Tag=1228", "FNAddTag Tag=1243",
                                   "FNAddTag Tag=1244", "FNAddTag Tag=1245", "FNAddTag Tag=1246", "FNSendSTLVTag Tag=1256"}));
        // In the open receipt: the birthday as a date text, the document type as its code.
        QByteArray docTlv;
        // The device is reached inside the callback, so the bytes are copied out to docTlv and
        // parsed afterwards. The receipt must still be open here, since the open document is
        // dereferenced without a check.
        Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &dev) { docTlv = dev.openDocument()->tlv; });
        // Groups are nested, so parsing takes two passes: the document's tags first, then the
        // contents of 1256. value(0) gives empty bytes for a missing tag, which makes the
        // comparisons below fail instead of reading out of range.
        const auto sub = tlvTags(tlvValues(tlvTags(docTlv), 1256).value(0));
        QCOMPARE(tlvValues(sub, 1243).value(0), QByteArray("31.12.1990"));
        // The test does not set this field; 643 is what the page sends by default.
        QCOMPARE(tlvValues(sub, 1244).value(0), QByteArray("643"));
        QCOMPARE(tlvValues(sub, 1245).value(0), QByteArray("31"));
    }

    // The same four tags travel in two ways. The first profile takes them one by one as tags of
    // the item, the second needs them gathered in group 1260, which is then sent for the item in a
    // single call.
    void industryRequisiteOfTheItem_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("standard") << QString() << list({"FNSendTagOperation Tag=1262", "FNSendTagOperation Tag=1263",
                                                         "FNSendTagOperation Tag=1264", "FNSendTagOperation Tag=1265"});
        QTest::newRow("kelvory") << "kelvory" << list({"FNBeginSTLVTag Tag=1260", "FNAddTag Tag=1262", "FNAddTag Tag=1263",
                                                        "FNAddTag Tag=1264", "FNAddTag Tag=1265",
                                                        "FNSendSTLVTagOperation Tag=1260"});
    }
    void industryRequisiteOfTheItem()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, calls);
        if (!profile.isEmpty()) {
            // The model changes; the FN and its open receipt stay.
            Control::setProfile(profile);
            // Freed after the profile is set, so that the page does not work through a driver made
            // under the previous profile.
            FreeDriver();
        }
        TfmFNCheckAttributes page;
        page.edtIndustryDocNumber->setText(QStringLiteral("N1"));
        page.edtIndustryReqValue->setText(QStringLiteral("V"));
        Control::clearCalls();
        clickButton(page, "btnSendIndustryRequisiteOperation");
        QStringList got = callList();
        // The order of the FN calls is compared without the queries between them, but the codes
        // below are still checked for the whole log.
        got.removeIf([](const QString &s) { return !s.startsWith(QStringLiteral("FN")); }); // model parameter queries
        QCOMPARE(got, calls);
        for (const auto &c : Control::calls())
            QCOMPARE(c.code, 0);
    }

    // Without the date tag 1263 drops out and the others keep their order. The group for the
    // receipt is 1261, where the item's is 1260.
    void industryRequisiteOfTheReceipt()
    {
        TfmFNCheckAttributes page;
        page.chkIndustryDocDate->setChecked(false);
        clickButton(page, "btnSendIndustryRequisite");
        QCOMPARE(callList(), list({"FNBeginSTLVTag Tag=1261", "FNAddTag Tag=1262", "FNAddTag Tag=1264", "FNAddTag Tag=1265",
                                   "FNSendSTLVTag Tag=1261"}));
    }

    // These three requisites have their own driver methods, so each button makes a single call.
    // The e-mail is left at the page's default and compared with the edit, whatever it holds.
    void contactsAndUserRequisite()
    {
        TfmFNCheckAttributes page;
        page.edtUserAttributeName->setText(QStringLiteral("n"));
        page.edtUserAttributeValue->setText(QStringLiteral("v"));
        clickButton(page, "btnFnSendCustomerEmail");
        clickButton(page, "btnSendSenderEmail");
        clickButton(page, "btnSendUserAttribute");
        QCOMPARE(callList(), list({"FNSendCustomerEmail Tag=1008", "FNSendSenderEmail Tag=1117", "FNSendUserAttribute Tag=1084"}));
        for (const auto &c : Control::calls())
            QCOMPARE(c.code, 0);
        QCOMPARE(Driver().CustomerEmail.value(), page.edtCustomerEmail->text());
    }

    // Every button pressed twice, the second time with other values: the receipt holds each
    // requisite it holds once with the later value, and both of the ones it may hold several
    // times (the receipt's industry requisite, the cashless payments).
    void everyButtonTwiceHoldsEachRequisiteOnce()
    {
        TfmFNCheckAttributes page;
        // These values stay the same in both rounds. The sum and the sign have to be numbers,
        // otherwise the cashless button would refuse and send nothing.
        page.edtOperationID->setText(QStringLiteral("1"));
        page.edtCashlessSumm->setText(QStringLiteral("1"));
        page.edtCashlessPaymentSign->setText(QStringLiteral("1"));
        page.edtCashlessID->setText(QStringLiteral("ID"));
        const char *const buttons[] = {"btnFnSendCustomerEmail", "btnSendSenderEmail", "btnSendUserAttribute",
                                       "btnSendCustomerData", "btnSendOperationRequisite", "btnSendIndustryRequisite",
                                       "btnSendIndustryRequisiteOperation", "btnSendCashlessPaymentInfo"};
        for (const QString &value : {QStringLiteral("first"), QStringLiteral("second")}) {
            page.edtCustomerEmail->setText(value + QStringLiteral("@example.ru"));
            page.edtSenderEmail->setText(value + QStringLiteral("@shop.ru"));
            page.edtUserAttributeName->setText(value);
            page.edtUserAttributeValue->setText(value);
            page.edtCustomer->setText(value);
            page.edtOperationData->setText(value);
            page.edtIndustryReqValue->setText(value);
            for (const char *button : buttons) {
                // Cleared before each press, so last() is the final call of this very button. The
                // check for an empty log stands first because last() needs an element, and the
                // message names the button that failed.
                Control::clearCalls();
                clickButton(page, button);
                QVERIFY2(!Control::calls().isEmpty() && Control::calls().last().code == 0, button);
            }
        }
        QVERIFY(m_env->boxes->shown.isEmpty());
        // The stored document exists once the receipt is closed, so the tags can be read from this
        // point on.
        QCOMPARE(closeFnReceipt(Driver(), 10, 0), 0);

        const auto tags = storedDocumentTags(quint32(int(Driver().DocumentNumber)));
        QCOMPARE(tlvValues(tags, 1008), QList<QByteArray>({"second@example.ru"}));
        QCOMPARE(tlvValues(tags, 1117), QList<QByteArray>({"second@shop.ru"}));
        QCOMPARE(tlvValues(tags, 1084).size(), 1);
        // The value sits inside group 1084, hence the second parse. One group with one inner value
        // shows that the later sending replaced the earlier one instead of joining it.
        QCOMPARE(tlvValues(tlvTags(tlvValues(tags, 1084).value(0)), 1086), QList<QByteArray>({"second"}));
        QCOMPARE(tlvValues(tags, 1256).size(), 1);
        QCOMPARE(tlvValues(tlvTags(tlvValues(tags, 1256).value(0)), 1227), QList<QByteArray>({"second"}));
        QCOMPARE(tlvValues(tags, 1270).size(), 1);
        QCOMPARE(tlvValues(tlvTags(tlvValues(tags, 1270).value(0)), 1272), QList<QByteArray>({"second"}));
        // Two rounds with one sending each give two groups for both of the repeatable requisites.
        QCOMPARE(tlvValues(tags, 1261).size(), 2);
        QCOMPARE(tlvValues(tags, 1235).size(), 2);
        // This profile sends the industry tags directly to the item, so 1265 is found at the first
        // level of 1059 and not in a group of its own.
        const auto item = tlvTags(tlvValues(tags, 1059).value(0));
        QCOMPARE(tlvValues(item, 1265), QList<QByteArray>({"second"}));
    }
};

QTEST_MAIN(tst_fmuFNCheckAttributes)
#include "tst_fmuFNCheckAttributes.moc"
