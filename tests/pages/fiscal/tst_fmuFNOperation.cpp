// The FN receipt page and its extra-payments dialog on the emulated register: the item and
// closing properties, the dialog's confirmed sums, the results shown, and a whole receipt
// with agent data read back from the FN archive.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuFNAgent.h"
#include "pages/fiscal/fmuFNOperation.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// Registers and opens a shift through the one shared Driver(). Tests that only look at driver
// properties or at the call log skip this step; those that need a receipt to close successfully
// call it first.
void openShift() { registerAndOpenShift(Driver()); }

// Splitting keeps empty parts, so an empty memo gives a list of one empty string, not an empty
// list. That is why the tests expecting no output compare toPlainText() directly.
QStringList memoLines(TfmFNOperation &page) { return page.memResult->toPlainText().split(QLatin1Char('\n')); }

// Chooses by the code kept as item data, not by row. A code the list does not hold makes findData
// return -1, which clears the choice.
void selectCode(QComboBox *box, int code) { box->setCurrentIndex(box->findData(code)); }

} // namespace

// Each test builds its own page, but Driver(), the emulator's call log and state, the recorded
// message boxes and the extra-payments dialog live outside it. A value left in any of them can
// reach a later step, so several tests deliberately spoil or preset such values before pressing a
// button.
class tst_fmuFNOperation : public PageTest
{
    Q_OBJECT

    void started() override
    {
        // Starts the log empty, so that checks such as calls().isEmpty() and calls(...).size()
        // count only what the test itself caused.
        Control::clearCalls();
    }
    void finishing() override
    {
        // The dialog is reached through fmExPayments() and not through a page, so it outlives the
        // page a test declares on its stack. Freeing it also saves the texts of its edits, which
        // unreadableStoredSumIsReportedOnceAsZero relies on.
        FreeExPayments();
    }

private Q_SLOTS:
    // The same list row gives two different CheckType codes. Opening maps rows 0, 1, 2, 3 to 0, 2,
    // 1, 3, while an item takes the row plus one, so the third row opens with 1 and sends its item
    // with 3. The status is 6 only for item codes 30 and 33.
    void itemProperties_data()
    {
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<int>("openType");
        QTest::addColumn<int>("itemType");
        QTest::addColumn<int>("itemCode");
        QTest::addColumn<int>("statusSent");
        QTest::addColumn<bool>("fraction");
        QTest::newRow("Приход, товар") << 0 << 0 << 1 << 1 << 0 << false;
        QTest::newRow("Возврат прихода") << 1 << 2 << 2 << 1 << 0 << false;
        QTest::newRow("Расход, АТНМ sends its status") << 2 << 1 << 3 << 30 << 6 << false;
        QTest::newRow("Возврат расхода, ТМ, fraction") << 3 << 3 << 4 << 33 << 6 << true;
        QTest::newRow("Услуга sends no status") << 0 << 0 << 1 << 4 << 0 << true;
    }
    // Opens a receipt and sends one item, reading the driver properties after each click. No shift
    // is opened and no result code is checked: the test is about what the page puts into the
    // driver, not about the register's answer.
    void itemProperties()
    {
        QFETCH(int, typeIndex);
        QFETCH(int, openType);
        QFETCH(int, itemType);
        QFETCH(int, itemCode);
        QFETCH(int, statusSent);
        QFETCH(bool, fraction);
        TfmFNOperation page;
        page.cbCheckType->setCurrentIndex(typeIndex);
        // Status chosen first: switching the item to one without status disables the box.
        selectCode(page.cbPaymentItemSign, 30);
        selectCode(page.cbProductAssignedStatus, 6);
        // Status 6 was chosen before this switch. For codes 1 and 4 the expected
        // ProductAssignedStatus of 0 therefore proves that the earlier choice is not sent once the
        // box is disabled.
        selectCode(page.cbPaymentItemSign, itemCode);
        QCOMPARE(page.cbProductAssignedStatus->isEnabled(), itemCode >= 30);
        page.chkDivisionalQuantity->setChecked(fraction);
        page.UpdateForm();
        QCOMPARE(page.edtQuantity->isEnabled(), !fraction);
        QCOMPARE(page.edtNumerator->isEnabled(), fraction);
        // Written with the decimal separator of the current locale, so the text parses on any
        // machine. The price edit is tried with a comma here (12,34) and with a point in
        // closeResults (87.5).
        page.edtQuantity->setText(QLocale().toString(2.5));
        page.edtNumerator->setText(QStringLiteral("1"));
        page.edtDenominator->setText(QStringLiteral("4"));
        // The payment type and the tax are sent as row plus one (3 gives 4, 9 gives 10), whereas
        // the department is sent as the row itself (16 stays 16).
        page.cbPaymentTypeSign->setCurrentIndex(3);
        selectCode(page.cbMeasureUnit, 11);
        page.cbTax1->setCurrentIndex(9);
        page.cbDepartment->setCurrentIndex(16);
        page.edtPrice->setText(QStringLiteral("12,34"));

        clickButton(page, "btnOpenCheck");
        TDriver &drv = Driver();
        // Must be read before the item is sent, because the item overwrites the same CheckType
        // property with its own code.
        QCOMPARE(int(drv.CheckType), openType);
        clickButton(page, "btnFNOperation");
        QCOMPARE(int(drv.CheckType), itemType);
        QCOMPARE(int(drv.PaymentItemSign), itemCode);
        QCOMPARE(int(drv.ProductAssignedStatus), statusSent);
        QCOMPARE(bool(drv.DivisionalQuantity), fraction);
        // Sent from the disabled edit too.
        QCOMPARE(double(drv.Quantity), 2.5);
        QCOMPARE(QString(drv.Numerator), QStringLiteral("1"));
        QCOMPARE(QString(drv.Denominator), QStringLiteral("4"));
        QCOMPARE(int(drv.PaymentTypeSign), 4);
        QCOMPARE(int(drv.MeasureUnit), 11);
        QCOMPARE(int(drv.Tax1), 10);
        QCOMPARE(int(drv.Department), 16);
        // Currency units are ten-thousandths, so 12,34 becomes 12.34 * 10000 = 123400.
        QCOMPARE(drv.Price.value(), Currency::fromUnits(123400));
        // The test never sets the item name, so this is the text the page starts with.
        QCOMPARE(QString(drv.StringForPrinting), QStringLiteral("Товар"));
    }

    // Each row pairs an edit with a button that reads it and the property name the message must
    // end with. The item sum and the cash-in sum are separate edits that are both reported as
    // Summ1.
    void badSummStopsBeforeAnyCall_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::newRow("price") << "edtPrice" << "btnFNOperation" << "Price";
        QTest::newRow("item sum") << "edtSumm1Position" << "btnFNOperationAgent" << "Summ1";
        QTest::newRow("payment") << "edtSumm16" << "btnFNCloseCheckEx" << "Summ16";
        QTest::newRow("tax") << "edtTaxValue7" << "btnFNCloseCheckEx" << "TaxValue7";
        QTest::newRow("cash in") << "edtSumm1" << "btnCashIncome" << "Summ1";
    }
    // The fraction box toggled without a click (a screen reader's toggle) updates the page.
    void fractionToggledWithoutAClick()
    {
        TfmFNOperation page;
        QVERIFY(page.edtQuantity->isEnabled());
        toggleAsAssistiveTechnology(page.chkDivisionalQuantity);
        QVERIFY(!page.edtQuantity->isEnabled());
        QVERIFY(page.edtNumerator->isEnabled() && page.edtDenominator->isEnabled());
        toggleAsAssistiveTechnology(page.chkDivisionalQuantity);
        QVERIFY(page.edtQuantity->isEnabled());
        QVERIFY(!page.edtNumerator->isEnabled());
    }

    // Edits and buttons are found by object name, so renaming a widget makes findChild return null
    // and the test crash instead of failing with a message.
    void badSummStopsBeforeAnyCall()
    {
        QFETCH(QString, edit);
        QFETCH(QString, button);
        QFETCH(QString, field);
        TfmFNOperation page;
        page.findChild<QLineEdit *>(edit)->setText(QStringLiteral("12x"));
        clickButton(page, button.toLatin1().constData());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY2(m_env->boxes->shown[0].text.endsWith(QLatin1Char('"') + field + QLatin1Char('"')),
                 qPrintable(m_env->boxes->shown[0].text));
        // The texts have to be parsed before the first driver call. If parsing were mixed with
        // sending, a typing error could leave a half-done operation on the register.
        QVERIFY(Control::calls().isEmpty());
        // The error path must leave the button usable, so the user can correct the text and press
        // again.
        QVERIFY(page.findChild<QPushButton *>(button)->isEnabled());
    }

    // Closes two receipts of 100 with the same page and dialog. The first follows a dismissed
    // dialog and is paid by Summ1 alone; the second follows OK and must add the dialog's sums.
    void closingUsesDialogSumsOnlyAfterOk()
    {
        openShift();
        TfmFNOperation page;
        TfmExPayments *dialog = fmExPayments();
        dialog->Edit(3)->setText(QStringLiteral("40"));
        dialog->Edit(13)->setText(QStringLiteral("10"));
        dialog->reject(); // closed by its frame
        // Dismissing the dialog puts back the last confirmed sums, here zero, so the abandoned 40
        // cannot be confirmed by a later OK.
        QCOMPARE(dialog->Edit(3)->text(), QStringLiteral("0"));
        clickButton(page, "btnOpenCheck");
        clickButton(page, "btnFNOperation");
        page.edtSumm1->setText(QStringLiteral("100"));
        clickButton(page, "btnFNCloseCheckEx");
        // Zero here shows that the page takes the confirmed sums and not whatever was typed into
        // the edits.
        QCOMPARE(Driver().Summ3.value(), Currency());
        QCOMPARE(int(Driver().ResultCode), 0);

        dialog->Edit(3)->setText(QStringLiteral("40"));
        dialog->Edit(13)->setText(QStringLiteral("10"));
        dialog->btnOkClick();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        clickButton(page, "btnOpenCheck");
        clickButton(page, "btnFNOperation");
        // Together with the dialog's 40 and 10 this makes 100, the price of the item. Changing any
        // of the three breaks the zero result code expected below.
        page.edtSumm1->setText(QStringLiteral("50"));
        clickButton(page, "btnFNCloseCheckEx");
        QCOMPARE(Driver().Summ3.value(), Currency::fromUnits(400000));
        QCOMPARE(Driver().Summ13.value(), Currency::fromUnits(100000));
        // The page's array of extra sums begins at the third payment, so index 0 holds Summ3.
        QCOMPARE(page.FSumm[0], Currency::fromUnits(400000));
        QCOMPARE(int(Driver().ResultCode), 0);
        // The number is read as int and cast back to unsigned, so a document number above
        // 2147483647, which shows as negative in an int, still finds its document.
        const fiscal::Document d = storedDocument(quint32(int(Driver().DocumentNumber)));
        QCOMPARE(d.sum, Currency::fromUnits(1000000));
    }

    // The OK handler is called directly so that its exception reaches the test instead of a
    // message box. Sums are stored one by one in order: 4 becomes 7 (70000 units), the text in 6
    // throws, and 7 is never reached. A failed OK therefore keeps the sums already read.
    void dialogOkKeepsOpenOnBadText()
    {
        TfmExPayments *dialog = fmExPayments();
        dialog->Edit(4)->setText(QStringLiteral("7"));
        dialog->Edit(6)->setText(QStringLiteral("bad"));
        dialog->Edit(7)->setText(QStringLiteral("9"));
        QVERIFY_THROWS_EXCEPTION(UserError, dialog->btnOkClick());
        QCOMPARE(dialog->Summ(4), Currency::fromUnits(70000));
        QCOMPARE(dialog->Summ(7), Currency()); // later sums unchanged
    }

    void unreadableStoredSumIsReportedOnceAsZero()
    {
        fmExPayments()->Edit(5)->setText(QStringLiteral("abc"));
        fmExPayments()->Edit(6)->setText(QStringLiteral("12"));
        FreeExPayments(); // saves the edits
        // Creation throws to report the bad text, yet the dialog exists afterwards, so a caller
        // must not take the exception to mean that there is none.
        QVERIFY_THROWS_EXCEPTION(UserError, CreateExPayments());
        TfmExPayments *dialog = fmExPayments(); // created all the same
        QCOMPARE(dialog->Summ(5), Currency());
        QCOMPARE(dialog->Edit(5)->text(), QStringLiteral("0"));
        // A bad stored sum does not end the loading: 12 is still read for sum 6.
        QCOMPARE(dialog->Summ(6), Currency::fromUnits(120000));
    }

    // The change is 100 - 87.5 = 12.5. With PointPosition true it is shown with two decimals in
    // the locale's separator; with false the fraction is dropped and 12 remains.
    void closeResults_data()
    {
        QTest::addColumn<bool>("point");
        QTest::addColumn<QString>("change");
        QTest::newRow("two decimals") << true << QStringLiteral("Сдача: ") + QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("50");
        QTest::newRow("whole units") << false << QStringLiteral("Сдача: 12");
    }
    void closeResults()
    {
        QFETCH(bool, point);
        QFETCH(QString, change);
        openShift();
        // Done after the shift is opened, so that the receipt is the next document and takes
        // number 3000000001. Both values exceed the range of a signed 32-bit integer: 4000000000
        // would print as -294967296 if the page treated it as one.
        fiscal::updateState([](fiscal::FnState &s) {
            s.lastDocNumber = 3000000000u;
            s.nextFiscalSign = 4000000000LL;
        });
        Driver().PointPosition = point;
        TfmFNOperation page;
        page.edtPrice->setText(QStringLiteral("87.5"));
        clickButton(page, "btnOpenCheck");
        clickButton(page, "btnFNOperation");
        page.edtSumm1->setText(QStringLiteral("100"));
        clickButton(page, "btnFNCloseCheckEx");
        QCOMPARE(memoLines(page),
                 QStringList({change, QStringLiteral("№ ФД : 3000000001"), QStringLiteral("ФП   : 4000000000")}));
    }

    // Pays 99 for an item of 100, so the closing is refused and the memo must stay empty instead
    // of showing change or numbers from an unfinished document.
    void failedCloseShowsNothing()
    {
        openShift();
        TfmFNOperation page;
        clickButton(page, "btnOpenCheck");
        clickButton(page, "btnFNOperation");
        page.edtSumm1->setText(QStringLiteral("99"));
        clickButton(page, "btnFNCloseCheckEx");
        QVERIFY(int(Driver().ResultCode) != 0);
        QCOMPARE(page.memResult->toPlainText(), QString());
        // The refused closing leaves the receipt open with its item, so the subtotal still answers
        // 100.
        clickButton(page, "btnSubtotal");
        QCOMPARE(memoLines(page), QStringList({QStringLiteral("Подытог чека: ") + Driver().AmountToStr(Currency::fromUnits(1000000))}));
    }

    void nonClearableSumsOnlyAfterSuccess()
    {
        openShift();
        TfmFNOperation page;
        clickButton(page, "btnOpenCheck");
        clickButton(page, "btnFNOperation");
        page.edtSumm1->setText(QStringLiteral("100"));
        clickButton(page, "btnFNCloseCheckEx");
        // Overwrites the value left by the closing. The 100 expected below can then only come from
        // the register's answer, not from a stale property.
        Driver().Summ1 = Currency::fromUnits(5);
        clickButton(page, "btnFNGetClearableSumm");
        QCOMPARE(memoLines(page), QStringList({QStringLiteral("Сумма 1: 100"), QStringLiteral("Сумма 2: 0"),
                                               QStringLiteral("Сумма 3: 0"), QStringLiteral("Сумма 4: 0")}));
        // Makes the next request fail with code 3. The four lines shown before must disappear, so
        // old sums are not taken for a new answer, and no message box appears.
        Control::injectResult(kestrel::Op::FNGetNonClearableSumm, 3);
        clickButton(page, "btnFNGetClearableSumm");
        QCOMPARE(page.memResult->toPlainText(), QString());
        QCOMPARE(m_env->boxes->shown.size(), 0);
    }

    // The page has no owner here, so it has nowhere to look for the agent page. The search comes
    // after the item is sent, which means the error leaves an item without agent data in the
    // receipt.
    void agentVariantNeedsTheAgentPage()
    {
        openShift();
        TfmFNOperation page;
        clickButton(page, "btnOpenCheck");
        clickButton(page, "btnFNOperationAgent");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown[0].text, QStringLiteral("Cannot find Agent page"));
        // The item itself went in.
        QCOMPARE(Control::calls(kestrel::Op::FNOperation).size(), 1);
    }

    // Fills the agent page, sends one item through the agent button, closes the receipt and then
    // unpacks the archived document level by level: document, item, agent data, supplier.
    void wholeReceiptWithAgentData()
    {
        openShift();
        TPages pages;
        auto *page = new TfmFNOperation;
        auto *agent = new TfmFNAgent;
        // The common owner is what lets the receipt page find the agent page;
        // agentVariantNeedsTheAgentPage shows the result without it.
        page->SetOwner(&pages);
        agent->SetOwner(&pages);
        // Each box stands for one bit of the agent sign: boxes 2 and 6 give 4 + 64 = 68, the
        // single byte expected in tag 1222.
        agent->chkAgent[2]->setChecked(true);
        agent->chkAgent[6]->setChecked(true);
        // One text with two phones must be split at the comma, with the space dropped, into two
        // separate 1075 tags.
        agent->edt1075->setText(QStringLiteral("+79990000001, +79990000002"));
        // An unticked box keeps its tag out of the message. Only 1075 and 1026 remain, and the
        // count of the agent data depends on that.
        for (QCheckBox *box : {agent->chkUse1044, agent->chkUse1073, agent->chkUse1074, agent->chkUse1005, agent->chkUse1016})
            box->setChecked(false);
        agent->edt1026->setText(QStringLiteral("Перевод"));
        agent->edtSupplierINN->setText(QStringLiteral("7700000000"));
        agent->chkUse1171->setChecked(false);
        agent->edt1225->setText(QStringLiteral("Поставщик"));

        clickButton(*page, "btnOpenCheck");
        clickButton(*page, "btnFNOperationAgent");
        QCOMPARE(m_env->boxes->shown.size(), 0);
        page->edtSumm1->setText(QStringLiteral("100"));
        clickButton(*page, "btnFNCloseCheckEx");
        QCOMPARE(int(Driver().ResultCode), 0);

        const fiscal::Document d = storedDocument(quint32(int(Driver().DocumentNumber)));
        // The stored document is one outer record, so its value is parsed again to reach the tags.
        // value(0) gives an empty default when nothing is there, so a missing record fails a
        // comparison instead of reading out of range.
        const auto body = tlvTags(tlvTags(d.tlv).value(0).second);
        const QList<QByteArray> items = tlvValues(body, 1059);
        QCOMPARE(items.size(), 1);
        const auto item = tlvTags(items[0]);
        QCOMPARE(tlvValues(item, 1222), QList<QByteArray>({QByteArray(1, char(68))}));
        // The supplier's INN belongs to the item itself, not to the supplier block 1224, which is
        // why that block is expected to hold just 1225.
        QCOMPARE(tlvValues(item, 1226), QList<QByteArray>({QByteArray("7700000000")}));
        const auto agentData = tlvTags(tlvValues(item, 1223).value(0));
        QCOMPARE(tlvValues(agentData, 1075), QList<QByteArray>({"+79990000001", "+79990000002"}));
        QCOMPARE(tlvValues(agentData, 1026).size(), 1);
        // Two phones and one operation name: 2 + 1 = 3 tags, so any extra tag from an unticked box
        // would show here.
        QCOMPARE(agentData.size(), 3);
        const auto supplier = tlvTags(tlvValues(item, 1224).value(0));
        QCOMPARE(supplier.size(), 1);
        QCOMPARE(supplier[0].first, 1225);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_fmuFNOperation)
#include "tst_fmuFNOperation.moc"
