// The test receipt on the emulated register: sales and lines in order, one closing, an open
// receipt cancelled first, and the port unlocked on every path.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuTestReceipt.h"
#include "shell/core/untDriver.h"

#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

namespace {

// Another user of the port locks it only when the page has let it go.
bool portFree()
{
    TKestrel other;
    const int code = other.LockPort();
    other.UnlockPort();
    return code == 0;
}

} // namespace

class tst_fmuTestReceipt : public PageTest
{
    Q_OBJECT

    void started() override
    {
        registerAndOpenShift(Driver(), 1);
        Control::clearCalls();
        Control::clearPaper();
    }

private Q_SLOTS:
    void threeSalesOfFiveLines()
    {
        TfmTestReceipt page;
        clickButton(page, "btnTestReceipt");
        QCOMPARE(EmulatorFixture::lastCallCode(), 0);
        QCOMPARE(Control::calls(Op::Sale).size(), 3);
        QCOMPARE(Control::calls(Op::PrintString).size(), 15);
        QCOMPARE(Control::calls(Op::CloseCheck).size(), 1);
        QCOMPARE(Control::calls(Op::SysAdminCancelCheck).size(), 0);
        QCOMPARE(Driver().Summ1.value(), Currency());
        const QStringList paper = Control::printedLines();
        QStringList lines;
        for (const QString &l : paper)
            if (l.contains(QStringLiteral(", строка ")))
                lines << l;
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.first(), QStringLiteral("Продажа № 1, строка 1"));
        QCOMPARE(lines[5], QStringLiteral("Продажа № 2, строка 1"));
        QCOMPARE(lines.last(), QStringLiteral("Продажа № 3, строка 5"));
        // The paper in the order printed: the receipt's header, each sale with its lines, the totals.
        QStringList expected{QStringLiteral("КАССОВЫЙ ЧЕК"), QStringLiteral("ПРИХОД")};
        for (int k = 1; k <= 3; ++k) {
            expected << QStringLiteral("Продажа № %1").arg(k) << QStringLiteral("0.001 x 0.01 = 0.00")
                     << QStringLiteral("БЕЗ НДС = 0.00");
            for (int j = 1; j <= 5; ++j)
                expected << QStringLiteral("Продажа № %1, строка %2").arg(k).arg(j);
        }
        expected << QStringLiteral("ИТОГ = 0.00");
        QCOMPARE(paper.mid(0, expected.size()), expected);
        Driver().GetECRStatus();
        QCOMPARE(int(Driver().ECRMode), 2); // closed
        QVERIFY(portFree());
    }

    // A receipt left open is cancelled before the test starts.
    void openReceiptCancelledFirst()
    {
        TDriver &drv = Driver();
        drv.Price = Currency::fromDouble(5);
        drv.Quantity = 1;
        drv.Department = 2;
        QCOMPARE(drv.Sale(), 0);
        Control::clearCalls();
        TfmTestReceipt page;
        page.seSaleCount->setValue(1);
        page.seLineCount->setValue(0);
        clickButton(page, "btnTestReceipt");
        QCOMPARE(int(drv.ResultCode), 0);
        QCOMPARE(Control::calls(Op::SysAdminCancelCheck).size(), 1);
        QCOMPARE(Control::calls(Op::Sale).size(), 1);
        QCOMPARE(Control::calls(Op::PrintString).size(), 0);
    }

    // A failing call ends the test; a busy register is asked again.
    void failureUnlocksAndBusyIsRetried()
    {
        TfmTestReceipt page;
        qint64 now = 0;
        page.Clock.Ticks = [&] { return now; };
        page.Clock.Wait = [&](int ms) { now += ms; };
        Control::injectResult(Op::Sale, kestrel::rc::Busy, 2);
        Control::injectResult(Op::PrintString, kestrel::rc::BadParams, 1);
        clickButton(page, "btnTestReceipt");
        QCOMPARE(EmulatorFixture::lastCallCode(), int(kestrel::rc::BadParams));
        QCOMPARE(Control::calls(Op::Sale).size(), 3);
        QCOMPARE(Control::calls(Op::CloseCheck).size(), 0);
        QVERIFY(portFree());
    }
};

QTEST_MAIN(tst_fmuTestReceipt)
#include "tst_fmuTestReceipt.moc"
