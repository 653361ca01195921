// The FFD 1.2 marking-code page on the emulated register: the "<0x1D>" notation, the inputs
// each item status allows, the tags the check sends, the result lines of each answer, the
// goods code taken out of a marking code, and a marked sale.

#include "support/FnFixture.h"
#include "support/PageFixture.h"
#include "support/PinnedFont.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuMarking.h"
#include "kestrel/emulator/EmuOfdExchange.h"
#include "pages/fiscal/MarkingCodeEdit.h"
#include "pages/fiscal/core/MarkingTexts.h"
#include "pages/fiscal/fmuFNKTN2.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/untControlParams.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

using kestrel::emu::Control;
namespace marking = kestrel::emu::marking;

namespace {

// The raw group separator, character 0x1D. Tests build expected driver values with it, while text
// shown in the memo carries the six-character notation instead.
const QString G = QString(QChar(0x1D));
const QString Gtin = QStringLiteral("04601234567893");
// Exactly 88 characters, since the result lines name the code by the length of its last part
// ("КМ-88", "длиной 88 символов"). Another length would break those expectations.
const QString Tail88 = QString(88, QLatin1Char('Q'));
// The code as typed and as the FN gets it.
const QString Typed = QStringLiteral("01") + Gtin + QStringLiteral("21ABCDEFGHIJKLMN<0x1D>910058<0x1D>92") + Tail88;
// Must stay equal to Typed apart from the two separators: the paste test turns this form into
// Typed, and the marked sale looks for these very bytes in the stored receipt.
const QString Sent = QStringLiteral("01") + Gtin + QStringLiteral("21ABCDEFGHIJKLMN") + G + QStringLiteral("910058") + G
                     + QStringLiteral("92") + Tail88;

// A register registered for FFD 1.2 (work mode 2: autonomous) with an open shift.
void openShift12(int workMode = 0)
{
    // The table value goes in before registerFn, so that the registration already finds it.
    Control::setTableValue(17, 1, 17, 4);
    // A failing QCOMPARE in a helper returns from the helper only. The test is marked as failed,
    // but the calling slot runs on, so later failures in the same slot may just be consequences of
    // this one.
    QCOMPARE(registerFn(Driver(), 1, workMode), 0);
    QCOMPARE(Driver().OpenSession(), 0);
}

// The code checked for the planned status and accepted, then a receipt of one item with it
// closed: a sale return for status 3, else a sale.
void closeWithCode(TDriver &drv, const QString &code, int itemStatus)
{
    // Works on the driver alone, without the page, so a test can build up the history of a code
    // before the page is created.
    drv.BarCode = code;
    drv.ItemStatus = itemStatus;
    // The driver is shared by the tests and by the page, so tags left from an earlier check are
    // cleared before this one.
    drv.TLVDataHex = QString();
    QCOMPARE(drv.FNCheckItemBarcode(), 0);
    QCOMPARE(drv.FNAcceptMakringCode(), 0);
    // The receipt is opened after the code has been checked and accepted. Receipt type 2 goes with
    // item status 3, type 0 with the others.
    QCOMPARE(openReceiptOfType(drv, itemStatus == 3 ? 2 : 0, 10), 0);
    // The payment equals the 10 passed to openReceiptOfType, so the receipt closes without a
    // remainder.
    drv.Summ1 = Currency::fromDouble(10);
    QCOMPARE(drv.FNCloseCheckEx(), 0);
}

// Fixes the answer the emulated device gives to the online part of the check, whatever the code or
// its history. A test that leaves this out gets the answer of the emulated exchange instead, as
// onlineCheck does.
void setOnline(int code, int status, const QByteArray &tlv = {})
{
    Control::withDevice(kestrel::emu::MainDevice,
                        [&](kestrel::emu::Device &dev) { marking::setOnlineAnswer(dev, {code, status, tlv}); });
}

// What the last check sent as TLVDataHex.
QString sentTags()
{
    // Reads the emulator's call log, not the driver property, so it shows what went out with the
    // command itself.
    const auto calls = Control::calls(kestrel::Op::FNCheckItemBarcode);
    // A text of its own for a check that never ran. An empty string would make the rows that
    // expect no tags pass by mistake.
    if (calls.isEmpty())
        return QStringLiteral("(no call)");
    // The capture runs to the next white space and may be empty. Without a match captured(1) is a
    // null string, which compares equal to "", so both cases read as "no tags".
    return QRegularExpression(QStringLiteral("TLVDataHex=(\\S*)")).match(calls.last().detail).captured(1);
}

// Sends Ctrl+] with the separator as its text straight to the widget, so neither focus nor a shown
// window is needed. There is no release event, so only handling on the press is exercised.
void typeGs(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier, G);
    QApplication::sendEvent(w, &press);
}

} // namespace

// Each slot creates its own page, but Driver() and the emulated register behind Control are
// shared. A slot therefore sets up the shift and the driver properties it relies on, and puts back
// wider settings such as the language.
class tst_fmuFNKTN2 : public PageTest
{
    Q_OBJECT

    void started() override { Control::clearCalls(); }

private Q_SLOTS:
    void typedGs()
    {
        TfmFNKTN2 page;
        page.memBarcode->setPlainText(QStringLiteral("0121AB"));
        QTextCursor cursor = page.memBarcode->textCursor();
        // The first setPosition places the anchor and the second one drags the selection, so
        // characters 4 and 5 are selected.
        cursor.setPosition(4);
        cursor.setPosition(6, QTextCursor::KeepAnchor); // "AB" selected: replaced
        page.memBarcode->setTextCursor(cursor);
        typeGs(page.memBarcode);
        QCOMPARE(page.memBarcode->toPlainText(), QStringLiteral("0121<0x1D>"));
        // The cursor stands behind the inserted notation: 4 characters before it plus the 6 of
        // "<0x1D>" make 10.
        QCOMPARE(page.memBarcode->textCursor().position(), 10);
    }

    void pastedGs()
    {
        TfmFNKTN2 page;
        page.memBarcode->clear();
        // The clipboard receives raw separators, as another program would leave them there.
        QGuiApplication::clipboard()->setText(Sent);
        page.memBarcode->paste();
        QCOMPARE(page.memBarcode->toPlainText(), Typed);
        // The clipboard itself changes too: after the paste it holds the notation in place of the
        // raw separators.
        QCOMPARE(QGuiApplication::clipboard()->text(), Typed);
    }

    void notationInAnyCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("upper") << "01<0x1D>91" << "01" + G + "91";
        QTest::newRow("lower") << "01<0x1d>91" << "01" + G + "91";
        // Two separators in one text, in different case, so replacing just the first or matching
        // one spelling is not enough.
        QTest::newRow("upper X") << "<0X1D>a<0x1D>" << G + "a" + G;
        // Similar brackets with another number or without "0x" have to pass through unchanged.
        QTest::newRow("not the notation") << "<0x1E><1D>" << "<0x1E><1D>";
    }
    void notationInAnyCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(NotationToGs(text), code);
        // The page sends it so, line breaks removed.
        TfmFNKTN2 page;
        // In the rows with the notation up front or after two digits the break falls inside it:
        // "01<0x1D>91" becomes "01<", a line break, "0x1D>91". The page must remove breaks before
        // it converts, or the notation would not be recognised.
        page.memBarcode->setPlainText(text.left(3) + QStringLiteral("\n") + text.mid(3));
        clickButton(page, "btnFNSendItemBarcode");
        // Only the property the page has set is compared. No shift is opened here, so the result
        // of the command is left out of the test.
        QCOMPARE(QString(Driver().BarCode), code);
    }

    // The row names give the item status as the user sees it, counted from 1, while the column
    // holds the combo index, counted from 0. Row "5" therefore has index 4.
    void updateForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fractionBefore");
        QTest::addColumn<QString>("enabled"); // u unit, q quantity, f fraction box, n numerator and denominator
        QTest::addColumn<bool>("fractionAfter");
        QTest::newRow("1") << 0 << false << "f" << false;
        QTest::newRow("2") << 1 << false << "uqf" << false;
        QTest::newRow("2, fraction") << 1 << true << "ufn" << true;
        // The fraction stays ticked for status 3, yet numerator and denominator remain disabled:
        // the tick alone does not open them.
        QTest::newRow("3, fraction") << 2 << true << "f" << true;
        QTest::newRow("4") << 3 << false << "uqf" << false;
        // Status 5 is the one case where the page changes the box itself: it comes in unticked,
        // ends up ticked and is locked, so the fraction cannot be switched off.
        QTest::newRow("5 ticks the fraction") << 4 << false << "n" << true;
        QTest::newRow("6") << 5 << false << "f" << false;
        QTest::newRow("6, fraction") << 5 << true << "fn" << true;
    }
    void updateForm()
    {
        QFETCH(int, status);
        QFETCH(bool, fractionBefore);
        QFETCH(QString, enabled);
        QFETCH(bool, fractionAfter);
        TfmFNKTN2 page;
        // The box is set before the status, so the change of status has to respect a tick that is
        // already there.
        page.chkDivisionalQuantity->setChecked(fractionBefore);
        page.cbItemStatus->setCurrentIndex(status);
        // Each control is enabled exactly when its letter occurs in the row's string, so the rows
        // check the disabled controls as well as the enabled ones.
        QCOMPARE(page.cbMeasureUnit->isEnabled(), enabled.contains(u'u'));
        QCOMPARE(page.edtQuantity->isEnabled(), enabled.contains(u'q'));
        QCOMPARE(page.chkDivisionalQuantity->isEnabled(), enabled.contains(u'f'));
        QCOMPARE(page.edtNumerator->isEnabled(), enabled.contains(u'n'));
        QCOMPARE(page.edtDenominator->isEnabled(), enabled.contains(u'n'));
        QCOMPARE(page.chkDivisionalQuantity->isChecked(), fractionAfter);
        // Another status afterwards leaves the box as it is.
        page.cbItemStatus->setCurrentIndex(status == 0 ? 1 : 0);
        // This includes the tick that status 5 set by itself: going from index 4 to index 0 leaves
        // it on. The index chosen above always differs from the current one, so the change really
        // happens.
        QCOMPARE(page.chkDivisionalQuantity->isChecked(), fractionAfter);
    }

    void osuBoxes()
    {
        TfmFNKTN2 page;
        // The second box depends on the first and starts out disabled.
        QVERIFY(!page.chkSeparateKT->isEnabled());
        page.chkOSUSign->click();
        QVERIFY(page.chkSeparateKT->isEnabled());
        page.chkSeparateKT->click();
        QVERIFY(page.chkSeparateKT->isChecked());
        page.chkOSUSign->click();
        QVERIFY(!page.chkSeparateKT->isEnabled());
        // Switching the first box off also unticks the second. Otherwise a disabled box could keep
        // a tick the user has no way to remove.
        QVERIFY(!page.chkSeparateKT->isChecked());
        // The notifications have their place on the page.
        QVERIFY(page.findChild<QGroupBox *>(QStringLiteral("gbNotifications")));
    }

    // Boxes toggled without a click (a screen reader's toggle) update the page all the same.
    void boxesToggledWithoutAClick()
    {
        TfmFNKTN2 page;
        // Index 1 is item status 2, which allows both a quantity and a fraction, so the toggle has
        // a visible effect on the fields.
        page.cbItemStatus->setCurrentIndex(1);
        toggleAsAssistiveTechnology(page.chkDivisionalQuantity);
        QVERIFY(!page.edtQuantity->isEnabled());
        QVERIFY(page.edtNumerator->isEnabled() && page.edtDenominator->isEnabled());
        toggleAsAssistiveTechnology(page.chkOSUSign);
        QVERIFY(page.chkSeparateKT->isEnabled());
        // Ticked first, so that the following toggle of the other box has something to clear.
        toggleAsAssistiveTechnology(page.chkSeparateKT);
        toggleAsAssistiveTechnology(page.chkOSUSign);
        QVERIFY(!page.chkSeparateKT->isEnabled());
        QVERIFY(!page.chkSeparateKT->isChecked());
    }

    void checkTags_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fraction");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("tags");
        // The unit column holds the data value of the combo entry, not its index. The tags column
        // is the complete hex text, so an extra tag or another order fails the row.
        QTest::newRow("2") << 1 << false << "11" << "3C0801000BFF0302000007";
        QTest::newRow("2, fraction") << 1 << true << "0"
                                     << "3C08010000FF0302000001" "0B050A000D050100010E050100" "03";
        QTest::newRow("4, quantity 2,5") << 3 << false << "0" << "3C08010000FF0302000119";
        // Indexes 0, 2, 4 and 5 are statuses 1, 3, 5 and 6. They run with the fraction ticked,
        // which shows that even then no tags are sent for them.
        for (const int s : {0, 2, 4, 5})
            QTest::addRow("%d sends none", s + 1) << s << true << "0" << "";
    }
    void checkTags()
    {
        QFETCH(int, status);
        QFETCH(bool, fraction);
        QFETCH(QString, unit);
        QFETCH(QString, tags);
        openShift12();
        TfmFNKTN2 page;
        page.cbItemStatus->setCurrentIndex(status);
        // findData looks the entry up by its unit code, so the test does not depend on the order
        // of the list.
        page.cbMeasureUnit->setCurrentIndex(page.cbMeasureUnit->findData(unit.toInt()));
        page.chkDivisionalQuantity->setChecked(fraction);
        page.UpdateForm();
        // The text is written with the decimal sign of the default locale, "2,5" or "2.5", as a
        // user would type it. Index 3 is item status 4, the row with quantity 2,5.
        page.edtQuantity->setText(QLocale().toString(status == 3 ? 2.5 : 7.0));
        page.edtDenominator->setText(QStringLiteral("3"));
        clickButton(page, "btnFNCheckItemBarcode");
        // Makes sure the check went through before its tags are judged.
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(sentTags(), tags);
    }

    void resultLines_data()
    {
        // server is the code of the online command and status the value delivered with it. They go
        // to setOnline unchanged.
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("tail"); // the lines after the local check's lines
        // A full answer takes eight lines: the code, the result 15, five lines that explain it,
        // and the server's tags in hex.
        const QStringList answer = {
            "Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет", "Результат проверки КМ        : 15",
            "  \"код маркировки проверен\"", "  \"результат проверки КП КМ положительный\"",
            "  \"проверка статуса ОИСМ выполнена\"",
            "  \"от ОИСМ получены сведения, что планируемый статус товара корректен\"",
            "  \"результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных\"",
            "Реквизиты ответа сервера     : 2F08010001"};
        // With -1 as the code the memo ends after the local check, without even a line for the
        // online command.
        QTest::newRow("not done") << -1 << 0 << QStringList();
        QTest::newRow("answer") << 0 << 15 << answer;
        // For this code the second value is shown as the cause of the error and not as a check
        // result. The text after "32, " is empty.
        QTest::newRow("error 32") << 32 << 4
                                  << QStringList{"Код ответа ФН на команду онлайн-проверки: 32, ",
                                                 "Причина ошибки             : 4, Неверный номер ФН"};
        QTest::newRow("no answer") << 255 << 0
                                   << QStringList{"Код ответа ФН на команду онлайн-проверки: 255, Сервер не ответил в "
                                                  "течение таймаута или онлайн-проверка не выполнялась"};
        // A code without a text of its own still gets its line, ending after the comma, and
        // nothing follows it.
        QTest::newRow("another") << 7 << 0 << QStringList{"Код ответа ФН на команду онлайн-проверки: 7, "};
    }
    void resultLines()
    {
        QFETCH(int, server);
        QFETCH(int, status);
        QFETCH(QStringList, tail);
        openShift12();
        // The tags are supplied in every row but expected in the row "answer" alone, so the other
        // rows also show that the page does not print them there.
        setOnline(server, status, QByteArray::fromHex("2F08010001"));
        TfmFNKTN2 page;
        page.memBarcode->setPlainText(Typed);
        clickButton(page, "btnFNCheckItemBarcode");
        // The local part is the same in all rows, because the code is the same and only the online
        // answer varies.
        const QStringList expected =
            QStringList{"Статус локальной проверки    : 3",
                        "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"",
                        "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП "
                        "положительный\"",
                        "Результат локальной проверки : 0, КМ проверен в ФН",
                        "Распознанный тип КМ          : 2, КМ со значением кода проверки длиной 88 символов, "
                        "подлежащим проверке в ФН"}
            + tail;
        // The whole memo is compared, so a surplus, missing or misplaced line fails the row.
        QCOMPARE(memoLines(page.memResult), expected);
    }

    // Without the test control the check goes online when the register works with the OFD
    // (not autonomous, the link up): the emulated marking server's answer follows the code and
    // what this register sold; an autonomous register asks no one, a register whose link is
    // down waits in vain.
    void onlineCheck_data()
    {
        QTest::addColumn<QString>("code");
        // Counted from 1 here, unlike the index columns of updateForm and checkTags. The test
        // subtracts 1 for the combo and passes the number as it is to closeWithCode.
        QTest::addColumn<int>("status"); // planned item status
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("server"); // KMServerErrorCode; -2: no line at all
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("tags");
        // The two tag strings differ in their last digit only. The first goes with the result 15,
        // the second with 5 and 7.
        const QString valid = QStringLiteral("39080100003D08010001");
        const QString wrong = QStringLiteral("39080100003D08010002");
        // Same serial and tail as Typed, with just the GTIN exchanged, so a different answer can
        // come from the GTIN alone.
        const QString inStore = QStringLiteral("0102900000000019") + QStringLiteral("21ABCDEFGHIJKLMN<0x1D>910058<0x1D>92") + Tail88;
        // The tail keeps its 88 characters and changes only in content, so its length cannot be
        // what turns the answer.
        const QString badTail = QStringLiteral("01") + Gtin + QStringLiteral("21ABCDEFGHIJKLMN<0x1D>910058<0x1D>92")
                                + QString(88, QLatin1Char('-'));
        QTest::newRow("valid") << Typed << 1 << "" << 0 << 15 << valid;
        QTest::newRow("in-store GTIN: unknown") << inStore << 1 << "" << 0 << 5 << wrong;
        QTest::newRow("tail the FN found wrong: unknown") << badTail << 1 << "" << 0 << 5 << wrong;
        QTest::newRow("EAN-13, no marking code: unknown") << "4601234567893" << 1 << "" << 0 << 5 << wrong;
        // The result is a sum of bits: 15 is 1+2+4+8. A code sold a second time gets 7, which
        // lacks the 8, and an unknown code gets 5, which lacks the 2 as well.
        QTest::newRow("sold, sold again") << Typed << 1 << "sold" << 0 << 7 << wrong;
        QTest::newRow("sold by measure, sold again") << Typed << 1 << "measure" << 0 << 7 << wrong;
        QTest::newRow("sold, returned") << Typed << 3 << "sold" << 0 << 15 << valid;
        QTest::newRow("never sold, returned") << Typed << 3 << "" << 0 << 7 << wrong;
        // The return undoes the sale for the server, so the next sale gets the full 15 again.
        QTest::newRow("sold and returned, sold again") << Typed << 1 << "sold returned" << 0 << 15 << valid;
        QTest::newRow("sold in parts, sold again") << Typed << 1 << "parts" << 0 << 15 << valid;
        QTest::newRow("autonomous") << Typed << 1 << "autonomous" << -2 << 0x13 << "";
        // Nobody answers in this row and the next, so the code is 255, yet the bits are the same
        // 0x13 as for the autonomous register.
        QTest::newRow("OFD unreachable") << Typed << 1 << "unreachable" << 255 << 0x13 << "";
        QTest::newRow("exchange suspended") << Typed << 1 << "suspended" << 255 << 0x13 << "";
    }
    void onlineCheck()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, before);
        QFETCH(int, server);
        QFETCH(int, bits);
        QFETCH(QString, tags);
        openShift12(before == QLatin1String("autonomous") ? 2 : 0);
        TDriver &drv = Driver();
        const QString sent = NotationToGs(code);
        // Matches "sold" and "sold returned" alike. The sale has to come before the return below,
        // or the server would see the return of an unsold code.
        if (before.startsWith(QLatin1String("sold")))
            closeWithCode(drv, sent, 1);
        if (before.endsWith(QLatin1String("returned")))
            closeWithCode(drv, sent, 3);
        if (before == QLatin1String("measure"))
            closeWithCode(drv, sent, 6);
        if (before == QLatin1String("parts"))
            closeWithCode(drv, sent, 5);
        // The link is cut after the shift has been opened and any history written, so only the
        // page's own check meets it.
        if (before == QLatin1String("unreachable"))
            kestrel::emu::ofd::setReachable(false);
        // Assigned in every row, not just in "suspended": the driver outlives the row and would
        // carry the setting into the next one.
        drv.OFDExchangeSuspended = before == QLatin1String("suspended");

        TfmFNKTN2 page;
        page.memBarcode->setPlainText(code);
        page.cbItemStatus->setCurrentIndex(status - 1);
        clickButton(page, "btnFNCheckItemBarcode");
        // The command succeeds in every row, even without an answer from the server. The failure
        // of the online part shows only in the memo and in the status bits.
        QCOMPARE(int(drv.ResultCode), 0);
        QCOMPARE(int(drv.KMServerCheckingStatus), bits);
        const QStringList lines = memoLines(page.memResult);
        // Cuts off the local check's lines. When there is no online line, first is the end of the
        // list and online comes out empty, which is what the autonomous row expects.
        const auto first = std::find_if(lines.cbegin(), lines.cend(),
                                        [](const QString &l) { return l.startsWith(QStringLiteral("Код ответа ФН")); });
        const QStringList online(first, lines.cend());
        if (server == -2) {
            QCOMPARE(online, QStringList());
            return;
        }
        // value(0) yields an empty string for an empty list, so a missing line fails the check
        // with a message and does not index out of range.
        QVERIFY2(online.value(0).startsWith(QStringLiteral("Код ответа ФН на команду онлайн-проверки: %1, ").arg(server)),
                 qPrintable(online.value(0)));
        if (server != 0) {
            QCOMPARE(online.size(), 1);
            return;
        }
        // Also guards the indexes 1 and 7 below, since a failing QCOMPARE leaves the test here.
        QCOMPARE(online.size(), 8);
        QCOMPARE(online[1], QStringLiteral("Результат проверки КМ        : %1").arg(bits));
        QCOMPARE(online[7], QStringLiteral("Реквизиты ответа сервера     : ") + tags);

        // The answer goes with the code into the item it is accepted for.
        clickButton(page, "btnFNAcceptMakringCode");
        QCOMPARE(memoLines(page.memResult).value(0), QStringLiteral("Сохраненный результат проверки КМ: %1").arg(bits));
    }

    // A shown report starts at its first line and column, though its lines are wider than the
    // memo; in English its texts are English.
    void reportOpensAtItsStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("Russian") << "RU" << "Результат локальной проверки : 0, КМ проверен в ФН";
        QTest::newRow("English") << "EN" << "Local check result           : 0, Marking code checked in the FN";
    }
    void reportOpensAtItsStart()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        // The domain is bound before the language is chosen, and both happen before the page is
        // created, so the page is built with the language already set.
        BindTranslationDomain();
        UseLanguage(language);
        // Runs however the test ends, including an early return from a failed check. Other tests
        // compare Russian texts and would fail after a leftover "EN".
        const auto restore = qScopeGuard([] { UseLanguage(QStringLiteral("RU")); });
        openShift12();
        setOnline(0, 15, QByteArray::fromHex("2F08010001"));
        TfmFNKTN2 page;
        page.resize(630, 340);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.memBarcode->setPlainText(Typed);
        clickButton(page, "btnFNCheckItemBarcode");
        QVERIFY(memoLines(page.memResult).contains(line));
        QApplication::processEvents();
        // Shows that the lines really are wider than the memo. Without something to scroll, the
        // zero positions below would prove nothing.
        QVERIFY(page.memResult->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(page.memResult->textCursor().position(), 0);
        QCOMPARE(page.memResult->horizontalScrollBar()->value(), 0);
        QCOMPARE(page.memResult->verticalScrollBar()->value(), 0);
    }

    void resultHasRoomAndTheBorderMoves_data()
    {
        QTest::addColumn<QString>("fixedFace");
        // One row for each face, so a failure names the font with which the layout does not fit.
        for (const QString &face : CommonFixedFaces())
            QTest::newRow(qPrintable(face)) << face;
    }
    // At the size the main window's start gives the page, the result shows a check's first
    // six lines, and moving the border gives it more: the tabs above scroll then, and none
    // of their fields is cut. Measured with a desktop session's faces, loaded from their files.
    void resultHasRoomAndTheBorderMoves()
    {
        QFETCH(QString, fixedFace);
        // The returned object is kept in a variable so that it lives until the test ends.
        const auto fonts = PinDesktopFonts(fixedFace);
        // A failed check inside PinDesktopFonts does not leave this function, so it is asked for
        // here. Measuring with other fonts would mean nothing.
        if (QTest::currentTestFailed())
            return;
        TfmFNKTN2 page;
        // QFontInfo reports the font actually in use, so a silent substitution by Qt is noticed.
        QCOMPARE(QFontInfo(page.memResult->font()).family(), fixedFace);
        page.resize(618, 376);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *split = page.findChild<QSplitter *>(QStringLiteral("splResult"));
        QVERIFY(split);
        const int lineSpacing = QFontMetrics(page.memResult->font()).lineSpacing();
        // The viewport is measured without frame and scroll bars, so this is the room the text
        // really has.
        QVERIFY2(page.memResult->viewport()->height() >= 6 * lineSpacing,
                 qPrintable(QStringLiteral("%1 px").arg(page.memResult->viewport()->height())));
        const QList<int> before = split->sizes();
        // The sum of the two sizes stays the same: what the tabs lose, the result gains.
        split->setSizes({before[0] - 100, before[1] + 100});
        QApplication::processEvents();
        // A splitter does not shrink a pane below its minimum, so equal sizes show that the tabs
        // do give up the full 100 pixels.
        QCOMPARE(split->sizes(), (QList<int>{before[0] - 100, before[1] + 100}));
        for (int tab = 0; tab < page.Groups->PageCount(); ++tab) {
            page.Groups->SetActivePageIndex(tab);
            // Lets the newly shown tab finish its layout before it is measured.
            QApplication::processEvents();
            auto *sheet = qobject_cast<QScrollArea *>(page.Groups->Sheet(tab));
            QVERIFY(sheet);
            QVERIFY(sheet->widget()->width() >= sheet->widget()->minimumSizeHint().width());
            // The content must fit the width of the viewport, while its height may exceed it: the
            // tab scrolls vertically, not sideways.
            QVERIFY(sheet->widget()->width() <= sheet->viewport()->width());
            QVERIFY(sheet->widget()->height() >= sheet->widget()->minimumSizeHint().height());
        }
        // The inputs keep the names their stored values have.
        QTemporaryDir folder;
        QSettings stored(folder.filePath(QStringLiteral("params.ini")), QSettings::IniFormat);
        SaveControlParams(QStringLiteral("fmFNKTN2"), &page, stored);
        // The key is built from the names of the controls around an input. Renaming one of them or
        // moving the input to another parent changes the key, and values users have stored would
        // no longer be found.
        for (const char *name : {"splResult.pgcGroups..memBarcode", "splResult.pgcGroups..cbItemStatus",
                                 "splResult.pgcGroups..gbNotifications..edtCheckSum"})
            QVERIFY2(stored.contains(QStringLiteral("fmFNKTN2.") + QLatin1String(name)), name);
    }

    // The transfer: the recognised kind first; no local check (-1) writes nothing more.
    void transferLines()
    {
        openShift12();
        TfmFNKTN2 page;
        page.memBarcode->setPlainText(Typed);
        clickButton(page, "btnFNSendItemBarcode");
        QCOMPARE(memoLines(page.memResult), QStringList{"Распознанный тип КТ: Код GS1 Data Matrix: КМ-88"});
        // The injected result stands in for the register's answer, and the line of the previous
        // send has to disappear with it.
        Control::injectResult(kestrel::Op::FNSendItemBarcode, 160);
        clickButton(page, "btnFNSendItemBarcode");
        QCOMPARE(memoLines(page.memResult), QStringList());
    }

    void transferGoodsCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kind");
        // Only the 14 digits of the GTIN are sent: the "01" in front and everything from "21" on
        // is dropped.
        QTest::newRow("GTIN found") << Typed << Gtin << "ОСУ GTIN ITF14";
        QTest::newRow("EAN-13") << "4601234567893" << "4601234567893" << "ОСУ EAN-13";
        // Here no GTIN is taken out: the code goes to the driver whole, although it also starts
        // with "01" and the same 14 digits.
        QTest::newRow("AI 31") << "01" + Gtin + "3103000123" << "01" + Gtin + "3103000123" << "Код GS1 Data Matrix: GS-1 без маркировки";
    }
    void transferGoodsCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, sent);
        QFETCH(QString, kind);
        openShift12();
        TfmFNKTN2 page;
        page.memBarcode->setPlainText(code);
        page.chkOSUSign->click();
        // Possible only after the click above, since this box is disabled until the first one is
        // ticked and a disabled box ignores clicks.
        page.chkSeparateKT->click();
        clickButton(page, "btnFNSendItemBarcode");
        QCOMPARE(QString(Driver().BarCode), sent);
        QCOMPARE(memoLines(page.memResult).value(0), QStringLiteral("Распознанный тип КТ: ") + kind);
    }

    // HEX mode: the text, without its line breaks, goes to the driver as it stands.
    void hexMode()
    {
        openShift12();
        TfmFNKTN2 page;
        page.rbHEX->setChecked(true);
        page.memBarcode->setPlainText(QStringLiteral("34 36 30 31\n32333435"));
        clickButton(page, "btnFNSendItemBarcode");
        // Only the break is gone, the blanks stay: "31", break, "32" becomes "3132".
        QCOMPARE(QString(Driver().BarcodeHex), QStringLiteral("34 36 30 3132333435"));
        // The driver decodes the pairs as characters, 34 as "4", 36 as "6" and so on, and ignores
        // the blanks.
        QCOMPARE(QString(Driver().BarCode), QStringLiteral("46012345"));
        QCOMPARE(memoLines(page.memResult).value(0), QStringLiteral("Распознанный тип КТ: Код EAN-8, UPC-E"));
    }

    // Check, accept, item, close: the stored receipt holds the code; declining keeps nothing.
    void markedSale()
    {
        openShift12();
        setOnline(0, 15);
        TfmFNKTN2 page;
        page.memBarcode->setPlainText(Typed);
        clickButton(page, "btnFNCheckItemBarcode");
        clickButton(page, "btnFNAcceptMakringCode");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(memoLines(page.memResult).value(0), QStringLiteral("Сохраненный результат проверки КМ: 15"));
        QCOMPARE(memoLines(page.memResult).size(), 6);
        clickButton(page, "btnFNDeclineMarkingCode");
        // Declining comes after accepting and answers 161. The accepted code is not lost by it, as
        // the stored receipt shows below.
        QCOMPARE(int(Driver().ResultCode), 161);

        TDriver &drv = Driver();
        QCOMPARE(openSaleWithItem(drv, 10), 0);
        drv.Summ1 = Currency::fromDouble(10);
        QCOMPARE(drv.FNCloseCheckEx(), 0);
        // Latin-1 keeps each character as one byte, so the search covers the raw separators: the
        // notation must not reach the stored document.
        QVERIFY(storedDocumentTlv(quint32(int(drv.DocumentNumber))).contains(Sent.toLatin1()));

        clickButton(page, "btnFNMarkingClearBuffer");
        QCOMPARE(int(Driver().ResultCode), 0);
    }
};

// The class is defined in this source file, so the moc output has to be included here for its meta
// object to exist. The macro creates a QApplication, which the widgets need.
QTEST_MAIN(tst_fmuFNKTN2)
#include "tst_fmuFNKTN2.moc"
