// The legacy receipt page and its extra-payments dialog on the emulated register: codes of the
// lists, the order and errors of the item properties, the closings' outputs, the dialog's
// sums, and the captions that follow model parameter 31.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuReceipt.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

namespace {

void selectText(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }

Currency rub(double v) { return Currency::fromDouble(v); }

} // namespace

class tst_fmuReceipt : public PageTest
{
    Q_OBJECT

    void started() override { Control::clearCalls(); }
    void finishing() override { FreeExPayments2(); }

private Q_SLOTS:
    // The lists send the code of the item, not its position.
    void listsSendCodes()
    {
        registerAndOpenShift(Driver(), 1);
        TfmReceipt page;
        selectText(page.cbCheckType, QStringLiteral("Возврат покупки"));
        clickButton(page, "btnOpenCheck");
        QCOMPARE(int(Driver().CheckType), 3);
        QCOMPARE(int(Driver().ResultCode), 0);
        selectText(page.cbOperationType, QStringLiteral("Сторно возврата продажи"));
        clickButton(page, "btnExcisableOperation");
        QCOMPARE(int(Driver().OperationType), 18);
    }

    void itemParameterErrors_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("summ1Set");
        QTest::newRow("quantity too long") << "edtQuantity" << QString(1025, QLatin1Char('1')) << "Количество" << false;
        QTest::newRow("bad Summ1") << "edtSumm1" << "12x" << "Summ1" << false;
        QTest::newRow("bad price, Summ1 kept") << "edtPrice" << "12x" << "Price" << true;
    }
    // An unreadable input stops the handler before Connect and the operation; what was set
    // before it keeps its new value.
    void itemParameterErrors()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(bool, summ1Set);
        TfmReceipt page;
        Driver().Summ1 = rub(1);
        page.edtSumms[0]->setText(QStringLiteral("55"));
        auto *input = page.findChild<QLineEdit *>(edit);
        // The check guards texts the edit's own limit lets through (restored or pasted).
        input->setMaxLength(32767);
        input->setText(text);
        clickButton(page, "btnSale");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY2(m_env->boxes->shown[0].text.contains(field), qPrintable(m_env->boxes->shown[0].text));
        QVERIFY(Control::calls().isEmpty());
        QCOMPARE(Driver().Summ1.value(), summ1Set ? rub(55) : rub(1));
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnSale"))->isEnabled());
    }

    // Change and control-code text on success, cleared on failure; the subtotal likewise.
    void closingOutputs()
    {
        registerAndOpenShift(Driver(), 1);
        TfmReceipt page;
        page.edtPrice->setText(QStringLiteral("30"));
        page.edtQuantity->setText(QStringLiteral("1"));
        clickButton(page, "btnSale");
        QCOMPARE(int(Driver().ResultCode), 0);
        clickButton(page, "btnCheckSubTotal");
        QCOMPARE(page.edtCheckSubTotal->text(), Driver().AmountToStr(rub(30)));
        page.edtSumms[0]->setText(QStringLiteral("50"));
        clickButton(page, "btnCloseCheckWithKPK");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(page.edtChange->text(), Driver().AmountToStr(rub(20)));
        QVERIFY(!page.edtKPKStr->text().isEmpty());
        QCOMPARE(page.edtKPKStr->text(), QString(Driver().KPKStr));

        clickButton(page, "btnSale");
        page.edtSumms[0]->setText(QStringLiteral("10")); // short of 30
        clickButton(page, "btnCloseCheckWithKPK");
        QVERIFY(int(Driver().ResultCode) != 0);
        QVERIFY(page.edtChange->text().isEmpty());
        QVERIFY(page.edtKPKStr->text().isEmpty());
        clickButton(page, "btnSysAdminCancelCheck");
        clickButton(page, "btnCheckSubTotal");
        QVERIFY(page.edtCheckSubTotal->text().isEmpty());
    }

    // The extended closing sends the dialog's sums as parsed at start when it was never opened;
    // a sum confirmed in the edit labelled "Сумма 16:" reaches Summ16.
    void extendedClosingSums()
    {
        fmExPayments2()->Edit(7)->setText(QStringLiteral("4"));
        fmExPayments2()->btnOkClick();
        FreeExPayments2(); // stored
        CreateExPayments2();
        registerAndOpenShift(Driver(), 1);
        TfmReceipt page;
        page.edtPrice->setText(QStringLiteral("10"));
        clickButton(page, "btnSale");
        page.edtSumms[0]->setText(QStringLiteral("6"));
        clickButton(page, "btnCloseCheckEx");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(Driver().Summ7.value(), rub(4));
        QCOMPARE(Driver().Summ16.value(), Currency());

        TfmExPayments2 *dialog = fmExPayments2();
        QLabel *label16 = nullptr;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Сумма 16:"))
                label16 = l;
        QVERIFY(label16);
        QCOMPARE(label16->buddy()->objectName(), QStringLiteral("edtSumm17"));
        qobject_cast<QLineEdit *>(label16->buddy())->setText(QStringLiteral("3"));
        dialog->Edit(7)->setText(QStringLiteral("0"));
        dialog->btnOkClick();
        clickButton(page, "btnSale");
        page.edtSumms[0]->setText(QStringLiteral("7"));
        clickButton(page, "btnCloseCheckEx");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(Driver().Summ16.value(), rub(3));
        QCOMPARE(page.FSumm[11], rub(3));
    }

    // The Belarusian closing sends no taxes and no text.
    void belClosingLeavesTaxesAndText()
    {
        registerAndOpenShift(Driver(), 1);
        TfmReceipt page;
        page.edtPrice->setText(QStringLiteral("100"));
        clickButton(page, "btnSale");
        TDriver &drv = Driver();
        drv.Tax1 = 5;
        drv.Tax2 = 6;
        drv.Tax3 = 2;
        drv.Tax4 = 1;
        drv.StringForPrinting = QStringLiteral("прежний текст");
        page.cbTaxes[0]->setCurrentIndex(3);
        page.edtDiscountValue->setText(QStringLiteral("15"));
        page.edtChargeValue->setText(QStringLiteral("5"));
        page.edtSumms[0]->setText(QStringLiteral("90"));
        clickButton(page, "btnCloseCheckBel");
        QCOMPARE(int(drv.ResultCode), 0);
        QCOMPARE(page.edtChange->text(), drv.AmountToStr(Currency()));
        QCOMPARE(int(drv.Tax1), 5);
        QCOMPARE(int(drv.Tax2), 6);
        QCOMPARE(int(drv.Tax3), 2);
        QCOMPARE(int(drv.Tax4), 1);
        QCOMPARE(QString(drv.StringForPrinting), QStringLiteral("прежний текст"));
        QCOMPARE(drv.DiscountValue.value(), rub(15));
    }

    // Model parameter 31 = 3 switches the four captions; another device switches them back.
    void captionsFollowParameter31()
    {
        TfmReceipt page;
        QCOMPARE(Driver().GetDeviceMetrics(), 0);
        QVERIFY(int(Driver().ModelIndex) != 0);
        Control::setModelParam(31, 3);
        page.UpdatePage();
        QCOMPARE(page.btnStorno->text(), QStringLiteral("Коррекция"));
        QCOMPARE(page.btnStornoCharge->text(), QStringLiteral("Коррекция надбавки"));
        QCOMPARE(page.btnStornoDiscount->text(), QStringLiteral("Коррекция скидки"));
        QCOMPARE(page.btnCancelCheck->text(), QStringLiteral("Отменить чек"));
        Control::setModelParam(31, 0);
        page.UpdatePage();
        QCOMPARE(page.btnStorno->text(), QStringLiteral("Сторно"));
        QCOMPARE(page.btnCancelCheck->text(), QStringLiteral("Аннулировать"));
        // The operation behind the button stays.
        Control::clearCalls();
        clickButton(page, "btnCancelCheck");
        QCOMPARE(Control::calls(Op::CancelCheck).size(), 1);
    }

    // "№ ТРК" enables the number; the number is never sent.
    void numberIsOnlyEnabled()
    {
        TfmReceipt page;
        QVERIFY(!page.seNumber->isEnabled());
        selectText(page.cbNumber, QStringLiteral("№ ТРК"));
        QVERIFY(page.seNumber->isEnabled());
        page.seNumber->setValue(77);
        selectText(page.cbNumber, QStringLiteral("без номера"));
        QVERIFY(!page.seNumber->isEnabled());
    }

    // A stored sum the dialog cannot read is reported once and taken as 0; closing without OK
    // puts the applied sums back, so nothing unconfirmed is stored or applied at the next start.
    void dialogStartAndCancel()
    {
        TfmExPayments2 *dialog = fmExPayments2();
        dialog->Edit(9)->setText(QStringLiteral("abc"));
        dialog->reject();
        QCOMPARE(dialog->Edit(9)->text(), QStringLiteral("0"));
        dialog->Edit(9)->setText(QStringLiteral("abc"));
        dialog->Edit(10)->setText(QStringLiteral("2"));
        QVERIFY_THROWS_EXCEPTION(UserError, dialog->btnOkClick());
        FreeExPayments2(); // stores "abc" left in the edit after the refused OK
        QVERIFY_THROWS_EXCEPTION(UserError, CreateExPayments2());
        dialog = fmExPayments2();
        QCOMPARE(dialog->Summ(9), Currency());
        QCOMPARE(dialog->Edit(9)->text(), QStringLiteral("0"));
        CreateExPayments2(); // the one dialog: reported once only
    }
};

QTEST_MAIN(tst_fmuReceipt)
#include "tst_fmuReceipt.moc"
