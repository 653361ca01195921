// The register pages against the emulated register: one register by number, the cash,
// extended and operation register lists (their ends, the stop, the pairs), the ware base and
// the non-clearable sums.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "kestrel/emulator/EmuWares.h"
#include "pages/service/fmuCashTotalizer.h"
#include "pages/service/fmuNonClearableSumm.h"
#include "pages/service/fmuTotalizers.h"
#include "pages/service/fmuWares.h"
#include "pages/service/fmuWorkTotalizer.h"
#include "shell/core/untDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace registers = kestrel::emu::registers;
namespace rc = kestrel::rc;

namespace {

// The Russian locale is the default one until the returned guard ends.
auto useRussianLocale()
{
    // The guard holds its own copy of the old default, so the restore still works after this
    // function has returned. The caller must keep the result in a named variable: a discarded
    // guard ends at once and puts the old locale back before the test body runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return qScopeGuard([saved] { QLocale::setDefault(saved); });
}

// Writes straight into the emulated device, with no driver call, so nothing appears as traffic of
// the page under test. Money is given in hundredths (12345 is shown as 123.45), while a count is
// given as it is.
void setRegister(registers::Kind kind, int number, qint64 value)
{
    Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { registers::setValue(d, kind, number, value); });
}

// Sets how many registers the device has, cash first, operation second. Numbering starts at 0, so
// a count of 201 makes 200 the last readable register and 201 the first one refused.
void setCounts(int cash, int operation)
{
    Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { registers::setCounts(d, cash, operation); });
}

// Third line of a register list, after an empty line and the caption. These three heading lines
// are the reason for the "3 +" in the line indexes below.
const QString kCaptionRule = QLatin1Char(' ') + QString(54, QLatin1Char('-'));

} // namespace

// Each test prepares the emulated device through Control, builds its own page, clicks the page's
// real buttons and then compares the edits or memo lines with the expected text. Expected line
// numbers are written as sums, heading lines plus register offset, so a change in a page's layout
// has to be followed in these sums.
class tst_RegisterPages : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void oneRegister()
    {
        TfmTotalizers page;
        setRegister(registers::Cash, 64, 12345);
        page.seRegisterNumber->setValue(64);
        page.btnGetCashReg->click();
        QCOMPARE(page.edtRegName->text(), QStringLiteral("Итог чеков: продажа"));
        QCOMPARE(page.edtRegContent->text(), QStringLiteral("123.45"));
        // A count shown as that many whole money units.
        setRegister(registers::Operation, 64, 7);
        page.btnGetOperationReg->click();
        QCOMPARE(page.edtRegContent->text(), QStringLiteral("7.00"));
        // The emulated device refuses cash register 300. Both edits must be emptied, or the name
        // and value of register 64 would look like the answer for 300.
        page.seRegisterNumber->setValue(300);
        page.btnGetCashReg->click();
        QVERIFY(page.edtRegName->text().isEmpty());
        QVERIFY(page.edtRegContent->text().isEmpty());
        // Number 4231 is read with the extended button. Nothing was stored there, and as a money
        // register it shows 0.00 rather than a bare 0.
        page.seRegisterNumber->setValue(4231);
        page.btnGetCashRegEx->click();
        QCOMPARE(page.edtRegContent->text(), QStringLiteral("0.00"));
    }

    // The cash list ends with the error line at the first register the device lacks.
    void cashListEndsWithTheErrorLine()
    {
        TfmCashTotalizer page;
        // Both counts are lowered so that the list runs into a missing register: 0 to 200 answer,
        // and the read of 201 gives error 51.
        setCounts(201, 201);
        setRegister(registers::Cash, 162, 50000);
        page.btnReadCashRegs->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.mid(0, 3), QStringList({QString(), QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"), kCaptionRule}));
        // Three heading lines, 201 registers and the closing error line make 205.
        QCOMPARE(lines.size(), 3 + 201 + 1);
        QCOMPARE(lines.at(3 + 162),
                 QStringLiteral(" 162.%1 : 500.00").arg(QStringLiteral("Наличность в кассе").leftJustified(56)));
        QCOMPARE(lines.last(), QStringLiteral("<Прервано в результате ошибки: 51 %1>").arg(kestrel::rc::text(51)));
        // The buttons must return to their idle state after an error as well, or the list could
        // not be read again.
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnReadCashRegs->isEnabled());
    }

    // Counts show whole numbers, money two decimals.
    void extendedListShowsCountsAsWholeNumbers()
    {
        TfmCashTotalizer page;
        // Two neighbouring numbers of different sort: 4230 is a count and stays 3, 4231 is money
        // and turns 150 into 1.50.
        setRegister(registers::Extended, 4230, 3);
        setRegister(registers::Extended, 4231, 150);
        page.btnReadCashRegsEx->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.at(1), QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"));
        // Both ends are included: 4096 to 4522 is 427 registers, with the heading 430 lines, and
        // no error line follows.
        QCOMPARE(lines.size(), 3 + (4522 - 4096 + 1));
        QVERIFY(lines.at(3 + 4230 - 4096).endsWith(QStringLiteral(" : 3")));
        QVERIFY(lines.at(3 + 4231 - 4096).endsWith(QStringLiteral(" : 1.50")));
    }

    // The operation list ends quietly on 51; the pair shows its 32-bit total.
    void operationListEndsQuietlyAndJoinsPairs()
    {
        TfmWorkTotalizer page;
        // The two counts differ on purpose: a list that stopped by the cash count would run to 256
        // registers instead of 201.
        setCounts(256, 201);
        // Register 185 holds the low 16 bits and 186 the high 16 bits of one number: 2 * 65536 +
        // 16 = 131088. The first line shows just its own value, the second its own value and the
        // total.
        setRegister(registers::Operation, 185, 0x0010);
        setRegister(registers::Operation, 186, 0x0002);
        page.btnReadAll->click();
        const QStringList lines = memoLines(page.Memo);
        // The heading and 201 registers with nothing after them. An error line like that of the
        // cash list would make it 205.
        QCOMPARE(lines.size(), 3 + 201);
        QCOMPARE(lines.at(1), QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
        QVERIFY(lines.last().startsWith(QStringLiteral(" 200.")));
        QVERIFY(lines.at(3 + 185).endsWith(QStringLiteral(" : 16")));
        QVERIFY(lines.at(3 + 186).endsWith(QStringLiteral(" : 2 (Total: 131088)")));
    }

    // For each profile, "joined" is a register whose line must carry a total and "plain" one whose
    // line must not. The numbers differ between the rows because the pairs depend on whether the
    // register has an FN.
    void operationPairsFollowCapFN_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("joined");
        QTest::addColumn<int>("plain");
        QTest::newRow("FN") << QStringLiteral("standard") << 197 << 195;
        QTest::newRow("no FN") << QStringLiteral("fm") << 196 << 199;
    }
    void operationPairsFollowCapFN()
    {
        QFETCH(QString, profile);
        QFETCH(int, joined);
        QFETCH(int, plain);
        // The profile is chosen before the page exists, so neither the page nor the list it reads
        // can still rest on the former model.
        Control::setProfile(profile);
        TfmWorkTotalizer page;
        page.btnReadAll->click();
        const QStringList lines = memoLines(page.Memo);
        // No counts are set in this test, so the list covers all 256 registers, 0 to 255.
        QCOMPARE(lines.size(), 3 + 256);
        QVERIFY(lines.at(3 + joined).contains(QStringLiteral("(Total: ")));
        QVERIFY(!lines.at(3 + plain).contains(QStringLiteral("(Total: ")));
    }

    // "Прервать" ends the list after the register read when it was pressed.
    void stopEndsTheList()
    {
        TfmCashTotalizer page;
        // The timer is queued before the list starts and can fire only when the page lets events
        // through during its loop, since the click below returns after the list has ended. The
        // enabled check matters: click() on a disabled button does nothing, and the list would run
        // on.
        QTimer::singleShot(0, page.btnStop, [&page] {
            QVERIFY(page.btnStop->isEnabled());
            page.btnStop->click();
        });
        page.btnReadCashRegs->click();
        const QStringList lines = memoLines(page.Memo);
        // Three heading lines, register 0 and the line that reports the stop: one register was
        // read before the loop saw the request.
        QCOMPARE(lines.size(), 3 + 1 + 1);
        QVERIFY(lines.at(3).startsWith(QStringLiteral("   0.")));
        QCOMPARE(lines.last(), QStringLiteral("<Прервано пользователем>"));
        QVERIFY(!page.btnStop->isEnabled());
    }

    // Follows one ware through its life: written from the fields, read back into them, its sums
    // queried, then removed, after which reading, querying and removing it again must be refused.
    void wareUpdatedReadRemovedRefused()
    {
        TfmWares page;
        page.edtWareCode->setValue(42);
        page.edtPrice->setText(QStringLiteral("12.30"));
        page.edtDepartment->setValue(2);
        page.cbTax[0]->setCurrentIndex(3);
        page.edtStringForPrinting->setText(QStringLiteral("Молоко"));
        page.btnUpdateWare->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // The fields are overwritten with other values first, so the comparisons after the read
        // can pass only if the values came back from the device.
        page.edtPrice->setText(QStringLiteral("0"));
        page.edtDepartment->setValue(0);
        page.cbTax[0]->setCurrentIndex(0);
        page.edtStringForPrinting->clear();
        page.btnReadWare->click();
        QCOMPARE(page.edtPrice->text(), QStringLiteral("12.30"));
        QCOMPARE(page.edtDepartment->value(), 2);
        QCOMPARE(page.cbTax[0]->currentIndex(), 3);
        QCOMPARE(page.edtStringForPrinting->text(), QStringLiteral("Молоко"));

        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            QVERIFY(kestrel::emu::wares::addToWare(d, 42, 2, 1230));
        });
        page.btnGetWareBaseCashRegs->click();
        const QStringList lines = memoLines(page.memOut);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.at(0), QStringLiteral("Запрос денежных регистров по коду товара: 42"));
        QCOMPARE(lines.at(2), QStringLiteral("Регистр продаж по данному товару в чеке: 0.00"));
        QCOMPARE(lines.at(4), QStringLiteral("Регистр возврата продаж по данному товару в чеке: 12.30"));
        QCOMPARE(lines.at(5), QStringLiteral("Регистр возврата покупок по данному товару в чеке: 0.00"));
        QCOMPARE(lines.at(8), QStringLiteral("Регистр возврата продаж по данному товару за смену: 12.30"));

        page.btnRemoveWare->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // A refused read leaves the fields alone: the text from the earlier successful read is
        // still there.
        page.btnReadWare->click();
        QCOMPARE(Driver().ResultCode.value(), rc::BadParams);
        QCOMPARE(page.edtStringForPrinting->text(), QStringLiteral("Молоко"));
        // The memo, in contrast to the fields, is emptied when the query is refused, so the sums
        // of the removed ware do not remain on screen.
        page.btnGetWareBaseCashRegs->click();
        QVERIFY(page.memOut->toPlainText().isEmpty());
        page.btnRemoveWare->click();
        QCOMPARE(Driver().ResultCode.value(), rc::BadParams);
    }

    // The ware's registers are read from their first line and column, though the memo shows
    // fewer lines and narrower ones than they take. Sized in lines and characters, so any font
    // leaves both scroll bars something to do.
    void wareRegistersOpenAtTheirStart()
    {
        TfmWares page;
        // Without wrapping, long lines run past the right edge and give the horizontal scroll bar
        // a range.
        page.memOut->setLineWrapMode(QPlainTextEdit::NoWrap);
        const QFontMetrics metrics = page.memOut->fontMetrics();
        // Room for about three text lines besides the scroll bar, while ten are written, so the
        // vertical bar has to scroll whatever the font.
        page.memOut->setFixedHeight(3 * metrics.lineSpacing() + 8 + page.memOut->horizontalScrollBar()->sizeHint().height());
        page.memOut->setFixedWidth(20 * metrics.averageCharWidth() + 8 + page.memOut->verticalScrollBar()->sizeHint().width());
        page.show();
        // The scroll ranges depend on the real layout, so the window has to be on screen before
        // they are examined.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.edtWareCode->setValue(42);
        page.btnUpdateWare->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // Earlier content that the query must replace: ten lines afterwards mean that "old" is
        // gone.
        page.memOut->setPlainText(QStringLiteral("old"));
        page.btnGetWareBaseCashRegs->click();
        QCOMPARE(memoLines(page.memOut).size(), 10);
        // Lets pending layout and scrolling finish, so that the positions below are the final
        // ones.
        QApplication::processEvents();
        // A bar without a range is at 0 anyway. The two maximum checks make the zero positions
        // below mean something.
        QVERIFY(page.memOut->verticalScrollBar()->maximum() > 0);
        QVERIFY(page.memOut->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(page.memOut->textCursor().position(), 0);
        QCOMPARE(page.memOut->verticalScrollBar()->value(), 0);
        QCOMPARE(page.memOut->horizontalScrollBar()->value(), 0);
    }

    // The text is rejected in the page itself: one message box is shown and no UpdateWare reaches
    // the register. The call log is cleared just before the click, so it can hold only what the
    // click caused.
    void badPriceIsRefusedBeforeTheCall()
    {
        TfmWares page;
        page.edtPrice->setText(QStringLiteral("12,3x"));
        Control::clearCalls();
        page.btnUpdateWare->click();
        QVERIFY(Control::calls(Op::UpdateWare).isEmpty());
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }

    void nonClearableSums()
    {
        TfmNonClearableSumm page;
        page.btnGetNonClearableSumm->click();
        QCOMPARE(memoLines(page.Memo),
                 QStringList({QStringLiteral("Приход: 0.00"), QStringLiteral("Возврат прихода: 0.00"),
                              QStringLiteral("Расход: 0.00"), QStringLiteral("Возврат расхода: 0.00")}));
        // Index 4 selects the corrections, which have a layout of their own: a heading and four
        // sums, without the numbered sums and the total of the other types.
        page.cbCheckType->setCurrentIndex(4);
        page.btnGetNonClearableSummEx->click();
        QCOMPARE(memoLines(page.Memo),
                 QStringList({QStringLiteral("Необн. суммы коррекции:"), QStringLiteral("Коррекция прихода         : 0.00"),
                              QStringLiteral("Коррекция возврата прихода: 0.00"), QStringLiteral("Коррекция расхода         : 0.00"),
                              QStringLiteral("Коррекция возврата расхода: 0.00")}));
        page.cbCheckType->setCurrentIndex(1);
        page.btnGetNonClearableSummEx->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 1 + 16 + 2);
        QCOMPARE(lines.at(0), QStringLiteral("Необн. суммы возврата прихода:"));
        QCOMPARE(lines.at(1), QStringLiteral("Summ1 : 0.00"));
        QCOMPARE(lines.at(16), QStringLiteral("Summ16: 0.00"));
        QCOMPARE(lines.at(18), QStringLiteral("Total : 0.00"));
    }

    // Sums as Format("%.2f") gives them: the locale's decimal separator, no thousands separators.
    void nonClearableSumsWithoutThousandsSeparators()
    {
        // Declared before the page and therefore destroyed after it, so the page lives entirely
        // under the Russian locale.
        const auto restore = useRussianLocale();
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            kestrel::emu::registers::ReceiptFacts sale;
            // 123456789 hundredths are 1234567.89, large enough for a thousands separator to show
            // if one were used.
            sale.total = sale.payments[0] = 123456789;
            kestrel::emu::registers::addReceipt(d, sale);
        });
        TfmNonClearableSumm page;
        page.btnGetNonClearableSumm->click();
        const QStringList lines = memoLines(page.Memo);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.at(0), QStringLiteral("Приход: 1234567,89"));
    }

    void wareSumsWithoutThousandsSeparators()
    {
        const auto restore = useRussianLocale();
        TfmWares page;
        page.edtWareCode->setValue(42);
        // The price is typed with a point although the locale's separator is a comma, and the
        // update must still succeed.
        page.edtPrice->setText(QStringLiteral("12.30"));
        page.edtDepartment->setValue(2);
        page.edtStringForPrinting->setText(QStringLiteral("Молоко"));
        page.btnUpdateWare->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            QVERIFY(kestrel::emu::wares::addToWare(d, 42, 2, 123456789));
        });
        page.btnGetWareBaseCashRegs->click();
        const QStringList lines = memoLines(page.memOut);
        // Checked first because at(4) on a shorter list would abort the whole run instead of
        // failing one test.
        QVERIFY(lines.size() > 4);
        QCOMPARE(lines.at(4), QStringLiteral("Регистр возврата продаж по данному товару в чеке: 1234567,89"));
    }

    // Four blocks each ended by dashes; type 3 failing leaves the first two; repainting back on.
    void allExtendedSums()
    {
        TfmNonClearableSumm page;
        page.btnGetAllNonClearableSummEx->click();
        QStringList lines = memoLines(page.Memo);
        // A block is the 19 lines of a single query and its line of dashes, so four blocks take 80
        // lines and the second starts at index 20.
        QCOMPARE(lines.size(), 4 * 20);
        QCOMPARE(lines.at(20), QStringLiteral("Необн. суммы возврата прихода:"));
        QCOMPARE(lines.last(), QString(25, QLatin1Char('-')));
        QVERIFY(page.Memo->updatesEnabled());

        // textChanged comes with each change of the memo, so the flag limits the injection to one.
        bool injected = false;
        // After the second block's closing dashes: the third query fails.
        connect(page.Memo, &QPlainTextEdit::textChanged, &page, [&] {
            // Forty lines are reached when the second block is complete, so the next query, the
            // third, meets the injected error.
            if (!injected && memoLines(page.Memo).size() == 2 * 20) {
                injected = true;
                Control::injectResult(Op::FNGetNonClearableSummEx, rc::FnWrongState);
            }
        });
        page.btnGetAllNonClearableSummEx->click();
        // Shows that the hook really ran. Without it, a different cause could have ended the list
        // at 40 lines.
        QVERIFY(injected);
        lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 2 * 20);
        QVERIFY(page.Memo->updatesEnabled());
        // The code of the failed query is still in the driver, so the page made no later call that
        // replaced it.
        QCOMPARE(Driver().ResultCode.value(), rc::FnWrongState);
    }
};

// Supplies main() with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_RegisterPages)
#include "tst_RegisterPages.moc"
