// The payment-service page against the emulated service: each button's properties, cleared
// fields and log lines, the course of a payment to its final status and its refunds, the
// cash-register link kept by the driver, the QR picture and its printing on the register.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuTolvar.h"
#include "pages/fiscal/fmuTolvar.h"
#include "shell/forms/untRequest.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::PaperLine;
namespace rc = kestrel::rc;

namespace {

// Gives the names of the recorded driver calls in the order they were made, so one comparison
// checks both which calls a button sent and their sequence.
QStringList opNames()
{
    QStringList r;
    for (const kestrel::emu::CallRecord &c : Control::calls())
        r << c.op;
    return r;
}

// Log lines without the service's answers (they carry generated IDs).
QStringList logHeads(const QPlainTextEdit *memo)
{
    // Makes a memo comparable with a fixed list. A line such as "Processing response: {...}" is
    // cut at its first colon and the colon is put back, giving "Processing response:". Lines with
    // another start, such as "Pay status:2 [...]", stay whole although they hold a colon too.
    QStringList r;
    for (const QString &line : memoLines(memo))
        r << (line.startsWith(QStringLiteral("Processing")) ? line.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') : line);
    return r;
}

// The refunded amount the emulated service holds for the payment, in ten-thousandths.
qint64 refundedOf(const QString &id)
{
    // Stays -1 when no row has this ID, so a missing payment cannot pass for one with nothing
    // refunded, which reads 0. A refund of 4.00 reads 40000.
    qint64 refunded = -1;
    Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) {
        kestrel::emu::Stmt st = d.sql("SELECT refunded FROM tolvar_payments WHERE server_id = ?1");
        st.bind(1, id);
        if (st.next())
            refunded = st.integer(0);
    });
    return refunded;
}

} // namespace

// Each slot that needs a page builds its own and reads the outcome from three places: the page's
// fields and memo, the shared object returned by Driver(), and the emulator through Control.
// Several slots compare the whole call list or expect no message boxes, so they count on those
// records being empty when they start.
class tst_fmuTolvar : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void createPayment()
    {
        TfmTolvar page;
        // The default sum is part of the contract here: the refund tests work out their remainders
        // from a payment of 10.50 without setting the field first.
        QCOMPARE(page.edtSum->text(), QStringLiteral("10.50"));
        // A leftover ID makes the later checks meaningful: the field must end up with the driver's
        // new ID, not merely with some text.
        page.edtServerPaymentID->setText(QStringLiteral("old"));
        page.btnCreatePayData->click();
        QVERIFY(m_env->boxes->shown.isEmpty());
        TDriver &drv = Driver();
        // Currency units are ten-thousandths, so 10.50 becomes 10.50 * 10000 = 105000.
        QCOMPARE(drv.Summ1.value(), Currency::fromUnits(105000));
        QVERIFY(!page.edtServerPaymentID->text().isEmpty());
        QCOMPARE(page.edtServerPaymentID->text(), drv.TolvarServerPaymentID.value());
        QCOMPARE(page.edtClientPaymentID->text(), drv.TolvarClientPaymentID.value());
        // Ties the QR text to this payment: the driver's BarCode ends with the new server ID, and
        // the page must have drawn exactly that text.
        QVERIFY(drv.BarCode.value().endsWith(page.edtServerPaymentID->text()));
        QCOMPARE(page.QRCode(), drv.BarCode.value());
        QVERIFY(!page.pbQr->Picture().isNull());
        // The full list is compared, so an extra line fails as well as a missing one. The heading
        // comes first, then the service's answer as the driver holds it.
        QCOMPARE(memoLines(page.memResult),
                 (QStringList{"CREATE PAY DATA", "Processing response: " + drv.TolvarProcessingResponse.value()}));
        QVERIFY(drv.TolvarProcessingResponse.value().contains(page.edtServerPaymentID->text()));
    }

    // A sum the page cannot read: its message, no payment call; the fields stay cleared.
    void refusedSum()
    {
        // Three failing sums on one page, so the memo grows from step to step. They differ in how
        // far the handler gets: unreadable text stops before the service is called, while a zero
        // is sent and refused there.
        TfmTolvar page;
        page.edtServerPaymentID->setText(QStringLiteral("old"));
        page.edtSum->setText(QStringLiteral("abc"));
        page.btnCreatePayData->click();
        // An unreadable sum is reported in a message box that names the property being set. This
        // differs from a refusal by the service, which is seen in ResultCode and the memo.
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.first().text.contains(QStringLiteral("Summ1")));
        QVERIFY(Control::calls(Op::TolvarCreatePayData).isEmpty());
        // The old ID is gone and the heading is logged although the sum failed, so both steps must
        // come before the sum is read. Otherwise the page would still show the earlier payment
        // after a failed attempt.
        QVERIFY(page.edtServerPaymentID->text().isEmpty());
        QCOMPARE(memoLines(page.memResult), QStringList{"CREATE PAY DATA"});

        // By link: the link is written to the driver and drawn before the sum is read.
        page.edtCashRegisterCode->setText(QStringLiteral("https://link.example/1"));
        page.btnCreatePayDataByLink->click();
        QCOMPARE(Driver().TolvarCashRegisterCode.value(), QStringLiteral("https://link.example/1"));
        QCOMPARE(page.QRCode(), QStringLiteral("https://link.example/1"));
        QVERIFY(Control::calls(Op::TolvarCreatePayDataByCode).isEmpty());

        // A zero sum reaches the service, which refuses it: the handler ends after its reason.
        page.edtSum->setText(QStringLiteral("0"));
        page.btnCreatePayData->click();
        QCOMPARE(Driver().ResultCode.value(), rc::PayBadAmount);
        // The first two memo lines are the headings left by the two attempts above, which got no
        // further. mid(2) skips them and leaves what the zero sum wrote.
        QCOMPARE(logHeads(page.memResult).mid(2), (QStringList{"CREATE PAY DATA", "Processing response:"}));
    }

    // Created, queried to its final status, refunded in two parts: as the service holds it.
    void paymentCourseAndRefund()
    {
        // Follows one payment of 10.50 through the whole course. The ID is saved at the start
        // because the driver's property is later overwritten on purpose, and refundedOf needs the
        // real one.
        TfmTolvar page;
        page.btnCreatePayData->click();
        const QString id = page.edtServerPaymentID->text();
        page.memResult->clear();
        // Each query moves the emulated payment one step: 2, then 3, then 4. Only the third answer
        // is final, so fewer clicks would leave the payment unpaid and the refunds below would be
        // refused.
        for (int i = 0; i < 3; ++i)
            page.btnCheckStatus->click();
        QCOMPARE(logHeads(page.memResult),
                 (QStringList{"STATUS", "Pay status:2 [создан в процессинге]", "Is status final: False", "Processing response:",
                              "STATUS", "Pay status:3 [в процессе выполнения в процессинге]", "Is status final: False",
                              "Processing response:", "STATUS", "Pay status:4 [успешно выполнен]", "Is status final: True",
                              "Processing response:"}));
        page.memResult->clear();
        // A wrong ID is planted in the driver. If the refund handler used the driver's value
        // instead of writing the page's field to it first, the refund would go to another payment.
        Driver().TolvarServerPaymentID = QStringLiteral("another");
        page.edtSum->setText(QStringLiteral("4.00"));
        page.btnRefund->click();
        QCOMPARE(Driver().TolvarServerPaymentID.value(), id); // the field's ID is sent
        QCOMPARE(refundedOf(id), 40000);
        // After 4.00 the remainder is 10.50 - 4.00 = 6.50, so 6.51 is the smallest two-decimal sum
        // above it. The refused call must leave the stored 40000 unchanged.
        page.edtSum->setText(QStringLiteral("6.51"));
        page.btnRefund->click(); // more than remains
        QCOMPARE(Driver().ResultCode.value(), rc::PayRefundAboveRest);
        QCOMPARE(refundedOf(id), 40000);
        page.edtSum->setText(QStringLiteral("6.50"));
        page.btnRefund->click();
        // The exact remainder is accepted: 40000 + 65000 = 105000, the full payment.
        QCOMPARE(refundedOf(id), 105000);
        // The middle refund has no "Pay status" line: a refusal logs the heading and the service's
        // answer, then the handler ends. The accepted ones report status 7 while something remains
        // and status 8 when nothing does.
        QCOMPARE(logHeads(page.memResult),
                 (QStringList{"REFUND", "Pay status:7 [частично возвращен]", "Processing response:", "REFUND",
                              "Processing response:", "REFUND", "Pay status:8 [возвращен полностью]",
                              "Processing response:"}));
    }

    // One query brings the payment to status 2, which is not final, so it can still be cancelled.
    // Cancelling gives status 6, and the driver must then report the status as final without
    // another query.
    void cancelBeforeFinal()
    {
        TfmTolvar page;
        page.btnCreatePayData->click();
        page.btnCheckStatus->click();
        page.memResult->clear();
        page.btnCancel->click();
        QCOMPARE(logHeads(page.memResult), (QStringList{"CANCEL", "Pay status:6 [отменен]", "Processing respnose:"}));
        QCOMPARE(Driver().TolvarIsStatusFinal.value(), true);
    }

    // Each refusal of the service has its own code and text, not the FN's or the register's,
    // and the service's reason reaches the log before the handler ends. A failure that is not
    // the service's (the link) logs no stale response.
    void refusalsSayWhy_data()
    {
        // The column is a set of words that the test looks for with contains(). Any text creates a
        // payment, "paid" adds three queries, "part" refunds 4.00, "refunded" refunds 10.50, and
        // "nolink" prepares a link failure. "created" matches none of them, so it only creates the
        // payment.
        QTest::addColumn<QString>("before"); // the payment's course before the refused call
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("log"); // the lines the refused call wrote
        // The closing brace is left out on purpose: the test compares only the start of each line,
        // so further fields in the answer do not matter.
        const QString refused = QStringLiteral("{\"result\":\"error\",\"reason\":\"%1\"");
        // Builds the two lines expected of a refused call: the button's heading, then its answer
        // prefix followed by the reason. The prefix is a parameter because the cancel handler's
        // text differs from that of the others.
        auto lines = [&](const char *head, const char *prefix, const char *reason) {
            return QStringList{QString::fromLatin1(head), QString::fromLatin1(prefix) + refused.arg(QString::fromLatin1(reason))};
        };
        QTest::newRow("unknown payment") << "" << "btnCheckStatus" << "10.50" << int(rc::PayNotFound)
                                         << lines("STATUS", "Processing response: ", "payment not found");
        QTest::newRow("zero sum") << "" << "btnCreatePayData" << "0" << int(rc::PayBadAmount)
                                  << lines("CREATE PAY DATA", "Processing response: ", "amount must be above zero");
        QTest::newRow("link never issued") << "" << "btnCreatePayDataByLink" << "10.50" << int(rc::PayUnknownLink)
                                           << lines("CREATE PAY DATA BY CODE", "Processing response: ",
                                                    "unknown cash register link");
        QTest::newRow("cancel a paid payment") << "paid" << "btnCancel" << "10.50" << int(rc::PayNotCancellable)
                                               << lines("CANCEL", "Processing respnose: ",
                                                        "payment is paid: only a refund can undo it");
        QTest::newRow("cancel a refunded payment") << "paid refunded" << "btnCancel" << "10.50"
                                                   << int(rc::PayNotCancellable)
                                                   << lines("CANCEL", "Processing respnose: ", "payment is refunded");
        // The setup refunds 4.00 of 10.50, which leaves 6.50. A request for 6.51 is refused, and
        // the reason must quote both sums.
        QTest::newRow("refund above the rest") << "paid part" << "btnRefund" << "6.51" << int(rc::PayRefundAboveRest)
                                               << lines("REFUND", "Processing response: ",
                                                        "refund of 6.51 above the remaining 6.50");
        QTest::newRow("refund after a full refund") << "paid refunded" << "btnRefund" << "0.01"
                                                    << int(rc::PayRefundAboveRest)
                                                    << lines("REFUND", "Processing response: ",
                                                             "refund of 0.01 above the remaining 0.00");
        QTest::newRow("refund never paid") << "created" << "btnRefund" << "1" << int(rc::PayNotPaid)
                                           << lines("REFUND", "Processing response: ", "payment is not paid");
        QTest::newRow("zero refund") << "paid" << "btnRefund" << "0" << int(rc::PayBadAmount)
                                     << lines("REFUND", "Processing response: ", "amount must be above zero");
        // The query fails before the service answers, so only the heading is expected. The setup
        // queries have already filled the driver's response, and logging it here would show an old
        // answer as if it were new.
        QTest::newRow("no link") << "paid nolink" << "btnCheckStatus" << "10.50" << int(rc::NoLink)
                                 << QStringList{"STATUS"};
    }
    void refusalsSayWhy()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(QString, sum);
        QFETCH(int, code);
        QFETCH(QStringList, log);
        TfmTolvar page;
        // A link the emulated service has not issued, needed by the row that pays by link.
        page.edtCashRegisterCode->setText(QStringLiteral("https://other.example/x"));
        if (!before.isEmpty()) {
            page.btnCreatePayData->click();
            // Three queries take the payment to status 4, the paid state that the cancel and
            // refund rows start from.
            if (before.contains(QStringLiteral("paid")))
                for (int i = 0; i < 3; ++i)
                    page.btnCheckStatus->click();
            if (before.contains(QStringLiteral("part")) || before.contains(QStringLiteral("refunded"))) {
                page.edtSum->setText(before.contains(QStringLiteral("part")) ? QStringLiteral("4.00") : QStringLiteral("10.50"));
                page.btnRefund->click();
                // The setup refund has to succeed. Otherwise the refusal checked below could come
                // from a payment in the wrong state.
                QCOMPARE(Driver().ResultCode.value(), 0);
            }
            // Injected only after the setup queries. Earlier, the failure would hit one of those
            // and the payment would not reach its paid state.
            if (before.contains(QStringLiteral("nolink")))
                Control::injectResult(Op::TolvarGetPayStatus, rc::NoLink);
        }
        // The setup has already written to the memo, so its size is taken here and only the lines
        // added later are compared. The row's sum is also set only now, because the setup needs
        // 10.50 for the payment and its own sums for the refunds.
        const int written = int(memoLines(page.memResult).size());
        page.edtSum->setText(sum);
        clickButton(page, button.toLatin1().constData());
        QCOMPARE(Driver().ResultCode.value(), code);
        QCOMPARE(Driver().ResultCodeDescription.value(), rc::text(code));
        // Checks the classification both ways: a payment-service code must have the service's
        // prefix in its text, and a code such as NoLink must not.
        QCOMPARE(rc::isPaymentService(code), Driver().ResultCodeDescription.value().startsWith(QStringLiteral("Сервис оплаты: ")));
        const QStringList added = memoLines(page.memResult).mid(written);
        // Comparing the sizes first catches extra lines, such as a stale response, and keeps the
        // index in the loop below within the list.
        QCOMPARE(added.size(), log.size());
        for (int i = 0; i < log.size(); ++i)
            QVERIFY2(added[i].startsWith(log[i]), qPrintable(added[i]));
        // A refusal must leave the page usable and show no box; the reason is told by the result
        // code and the memo.
        QVERIFY(page.btnCancel->isEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // The test control sets another course: the first query ends in an error status.
    void courseSetByTheTestControl()
    {
        // The course is set before the payment is created. With the single status 5 in it, the
        // first query goes straight to an error that is already final.
        Control::withDevice(kestrel::emu::MainDevice,
                            [](kestrel::emu::Device &d) { kestrel::emu::tolvar::setStatusCourse(d, {5}); });
        TfmTolvar page;
        page.btnCreatePayData->click();
        page.btnCheckStatus->click();
        QVERIFY(memoLines(page.memResult).contains(QStringLiteral("Pay status:5 [ошибка]")));
        QVERIFY(memoLines(page.memResult).contains(QStringLiteral("Is status final: True")));
        page.edtSum->setText(QStringLiteral("1"));
        page.btnRefund->click(); // never paid
        // Final does not mean paid: the payment ended in an error, so a refund is refused as
        // unpaid rather than as too large.
        QCOMPARE(Driver().ResultCode.value(), rc::PayNotPaid);
        // Codes on both sides of the known range, 0 and 10, get the fallback text, while 9 still
        // has its own name.
        QCOMPARE(StatusCodeToStr(0), QStringLiteral("Неизвестный"));
        QCOMPARE(StatusCodeToStr(10), QStringLiteral("Неизвестный"));
        QCOMPARE(StatusCodeToStr(9), QStringLiteral("в процессе возврата"));
    }

    // The new link is drawn, shown, and kept in the driver's settings by SaveParams.
    void cashRegisterLink()
    {
        TfmTolvar page;
        // The planted text must be replaced by the link the driver returns; the https check would
        // fail if it stayed.
        page.edtCashRegisterCode->setText(QStringLiteral("stale"));
        page.btnCreateCashRegisterCode->click();
        const QString link = page.edtCashRegisterCode->text();
        QVERIFY(link.startsWith(QStringLiteral("https://")));
        QCOMPARE(page.QRCode(), link);
        // The single entry shows that drawing the link and storing it cause no further driver
        // call. The check has to stand before the payment below adds its own.
        QCOMPARE(opNames(), (QStringList{"TolvarCreateCashRegisterCode"}));
        {
            TKestrel other; // a new driver object loads the stored settings
            QCOMPARE(other.TolvarCashRegisterCode.value(), link);
        }
        // A link issued by the service is accepted for a payment, which sets the contrast for the
        // unknown link further down.
        page.btnCreatePayDataByLink->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QVERIFY(!page.edtServerPaymentID->text().isEmpty());
        // mid(1) skips the one line written when the link was created.
        QCOMPARE(logHeads(page.memResult).mid(1), (QStringList{"CREATE PAY DATA BY CODE", "Processing response:"}));

        // A link the service never issued.
        page.edtCashRegisterCode->setText(QStringLiteral("https://other.example/x"));
        page.btnCreatePayDataByLink->click();
        QCOMPARE(Driver().ResultCode.value(), rc::PayUnknownLink);
        // The ID of the successful payment above must not survive the refused one, so the field is
        // cleared before the call and stays empty.
        QVERIFY(page.edtServerPaymentID->text().isEmpty());
    }

    // Checks both directions: UpdatePage copies the driver's link into the field, and UpdateObject
    // writes the edited field back. The texts differ, so a copy in the wrong direction would be
    // noticed.
    void pageFollowsTheDriversLink()
    {
        TfmTolvar page;
        Driver().TolvarCashRegisterCode = QStringLiteral("from driver");
        page.UpdatePage();
        QCOMPARE(page.edtCashRegisterCode->text(), QStringLiteral("from driver"));
        page.edtCashRegisterCode->setText(QStringLiteral("edited by hand"));
        page.UpdateObject();
        QCOMPARE(Driver().TolvarCashRegisterCode.value(), QStringLiteral("edited by hand"));
    }

    void showLinkKeepsPictureOnEmptyText()
    {
        TfmTolvar page;
        page.edtCashRegisterCode->setText(QStringLiteral("https://pay.example/a"));
        page.btnShowLink->click();
        const QImage first = page.pbQr->Picture();
        QVERIFY(!first.isNull());
        page.edtCashRegisterCode->clear();
        page.btnShowLink->click();
        // An empty field is ignored: both the picture and the text behind it stay as they were.
        // The two have to agree, because printing takes its text from the page and not from the
        // field.
        QCOMPARE(page.pbQr->Picture(), first);
        QCOMPARE(page.QRCode(), QStringLiteral("https://pay.example/a"));
        // Drawing is done by the page alone, so nothing has been sent to the device.
        QVERIFY(Control::calls().isEmpty());
        // A long text has more modules, still inside the box.
        page.edtCashRegisterCode->setText(QString(600, QLatin1Char('x')));
        page.btnShowLink->click();
        // More text needs a larger symbol, so the source picture grows, while the rectangle it is
        // drawn into must stay within 240 by 240.
        QVERIFY(page.pbQr->Picture().width() > first.width());
        QVERIFY(page.pbQr->TargetRect().width() <= 240 && page.pbQr->TargetRect().height() <= 240);
    }

    // Nothing drawn: the print does nothing, not even the status panel's start.
    void printWithoutQrDoesNothing()
    {
        // Driver() is not used in this test on purpose. The last check is that no driver object
        // exists, which shows that the handler returns before it touches the driver.
        TfmTolvar page;
        int notices = 0;
        // The hook holds a reference to a local counter. It is removed right after the click,
        // because a later notification would otherwise write to a variable that is gone.
        PageNotifier()->OnChange = [&notices](TPageNotifier *, TChangeType) { ++notices; };
        page.btnPrintQR->click();
        PageNotifier()->OnChange = nullptr;
        QCOMPARE(notices, 0);
        QVERIFY(Control::calls().isEmpty());
        QVERIFY(!DriverExists());
    }

    void printSequence()
    {
        TfmTolvar page;
        page.edtCashRegisterCode->setText(QStringLiteral("https://pay.example/q"));
        page.btnShowLink->click();
        // Printing needs BarCode for the QR text, so a recognisable value is stored first to show
        // that the handler puts the old one back.
        Driver().BarCode = QStringLiteral("kept");
        page.btnPrintQR->click();
        QVERIFY(m_env->boxes->shown.isEmpty());
        // The order matters for the failure test that follows: its call counts are positions in
        // this list. Each print is followed by a wait, and the font width is asked for only just
        // before the sum line, which needs it for centring.
        QCOMPARE(opNames(), (QStringList{"LoadAndPrint2DBarcode", "WaitForPrinting", "PrintString", "WaitForPrinting",
                                         "GetFontMetrics", "PrintString", "WaitForPrinting", "FeedDocument"}));
        QStringList paper;
        // Each piece of paper becomes "kind:text", so one list comparison covers the type, content
        // and order of what was printed.
        for (const PaperLine &l : Control::paper())
            paper << QStringLiteral("%1:%2").arg(int(l.kind)).arg(l.text);
        const QString sum = QStringLiteral("Сумма к оплате: 10.50руб.");
        QCOMPARE(paper, (QStringList{QStringLiteral("4:QR Code; 0 0 7 0 1, align 0, version 2; https://pay.example/q"),
                                     "0: ", "0:" + GetCenterAlignedString(sum, 48), "2:14"}));
        QCOMPARE(Driver().BarCode.value(), QStringLiteral("kept"));
        QVERIFY(page.btnPrintQR->isEnabled());
    }

    void printRestoresBarCodeAfterAFailure_data()
    {
        // Each row makes one operation fail. "calls" is the position of its first use in the print
        // sequence, for example 1 for the barcode and 8 for the feed. The width query has no row
        // because its failure does not stop the print.
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("calls");
        QTest::newRow("barcode") << int(Op::LoadAndPrint2DBarcode) << 1;
        QTest::newRow("wait") << int(Op::WaitForPrinting) << 2;
        QTest::newRow("blank line") << int(Op::PrintString) << 3;
        QTest::newRow("feed") << int(Op::FeedDocument) << 8;
    }
    void printRestoresBarCodeAfterAFailure()
    {
        QFETCH(int, op);
        QFETCH(int, calls);
        TfmTolvar page;
        page.edtCashRegisterCode->setText(QStringLiteral("https://pay.example/q"));
        page.btnShowLink->click();
        Driver().BarCode = QStringLiteral("kept");
        Control::injectResult(Op(op), rc::Busy);
        page.btnPrintQR->click();
        // The count equals the failing position, so nothing more was sent after the error. Even
        // then BarCode gets its old value back and the button is enabled again.
        QCOMPARE(Control::calls().size(), calls);
        QCOMPARE(Driver().ResultCode.value(), rc::Busy);
        QCOMPARE(Driver().BarCode.value(), QStringLiteral("kept"));
        QVERIFY(page.btnPrintQR->isEnabled());
    }

    // The sum line is centred when it fits; a failed width query counts 40 characters.
    void sumLineCentredWhenItFits_data()
    {
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("widthFails");
        QTest::addColumn<QString>("line");
        // The sum line has 25 characters. On a width of 48 the padding is (48 - 25) / 2 = 11
        // spaces, and on the fallback width of 40 it is (40 - 25) / 2 = 7.
        QTest::newRow("fits 48") << "10.50" << false << QString(11, ' ') + "Сумма к оплате: 10.50руб.";
        QTest::newRow("fits 40") << "10.50" << true << QString(7, ' ') + "Сумма к оплате: 10.50руб.";
        // 16 characters, 30 digits and 4 more make 50, which is over 40, so the line gets no
        // padding.
        QTest::newRow("too long") << QString(30, '9') << true << "Сумма к оплате: " + QString(30, '9') + "руб.";
    }
    void sumLineCentredWhenItFits()
    {
        QFETCH(QString, sum);
        QFETCH(bool, widthFails);
        QFETCH(QString, line);
        TfmTolvar page;
        // Some QR text has to be drawn first, or the print button would do nothing.
        page.edtCashRegisterCode->setText(QStringLiteral("q"));
        page.btnShowLink->click();
        page.edtSum->setText(sum);
        if (widthFails)
            Control::injectResult(Op::GetFontMetrics, rc::Busy);
        page.btnPrintQR->click();
        // The paper holds at most 48 characters of a line, so the 50-character one is cut there,
        // while the driver's property keeps it whole. The shorter lines are not changed by
        // left(48).
        QCOMPARE(Control::printedLines().last(), line.left(48));
        QCOMPARE(Driver().StringForPrinting.value(), line);
    }

    void centerAlignedString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("result");
        // Padding goes on the left only and is half the room, rounded down: (8 - 3) / 2 and (7 -
        // 3) / 2 both give 2 spaces. Text as wide as the line or wider comes back unchanged, and
        // an empty text gives only the padding, 4 / 2 = 2.
        QTest::newRow("odd room") << "abc" << 8 << "  abc";
        QTest::newRow("even room") << "abc" << 7 << "  abc";
        QTest::newRow("exact") << "abc" << 3 << "abc";
        QTest::newRow("longer") << "abcd" << 3 << "abcd";
        QTest::newRow("empty") << "" << 4 << "  ";
    }
    void centerAlignedString()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, result);
        QCOMPARE(GetCenterAlignedString(text, width), result);
    }
};

// The page is made of widgets, so the tests need the full application object that QTEST_MAIN
// creates. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(tst_fmuTolvar)
#include "tst_fmuTolvar.moc"
