// The link and receipt stress tests against the emulated register: stop rules, the boxes read
// during a run, the counts and the error label, the stop in the middle of a cycle, and the
// print-timing test.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/service/fmuConnectionTest.h"
#include "pages/service/fmuTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace kestrel;
using emu::Control;

namespace {

int countOf(Op op) { return int(Control::calls(op).size()); }

template <class Page> bool waitForEnd(Page &page)
{
    return QTest::qWaitFor([&] { return page.btnStart->isEnabled(); }, 30000);
}

bool receiptOpen()
{
    bool open = false;
    Control::withDevice(emu::MainDevice, [&open](emu::Device &dev) { open = dev.openDocument().has_value(); });
    return open;
}

} // namespace

class tst_StressPages : public PageTest
{
    Q_OBJECT

    void started() override { Control::setLatency(0); }
    void finishing() override { Control::setLatency(0); }

    // The register ready for receipts.
    static void fiscalWithOpenShift()
    {
        TKestrel drv;
        registerAndOpenShift(drv);
    }

private Q_SLOTS:
    // The first call fails (within the first millisecond as well): the run ends there.
    void linkStopsAtFirstError()
    {
        TfmConnectionTest page;
        page.chbStopOnError->setChecked(true);
        Control::injectResult(Op::GetDeviceMetrics, 77);
        page.btnStart->click();
        QVERIFY(!page.btnStart->isEnabled());
        QVERIFY(page.btnStop->isEnabled());
        QVERIFY(!page.chkCheckFM->isEnabled());
        QVERIFY(waitForEnd(page));
        QCOMPARE(page.RepCount(), quint64(1));
        QCOMPARE(page.ErrCount(), quint64(1));
        QCOMPARE(page.ResultCode(), 77);
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.chkCheckFM->isEnabled());
        QCOMPARE(int(Driver().StatusCommand), 2);
        QVERIFY(!Driver().CheckFMConnection);
        QVERIFY(!Driver().Connected); // the end call disconnects
    }

    // Without stop-on-error a failure is counted and the run goes on; the short-query box is
    // read at every cycle.
    void linkReadsTheBoxesDuringTheRun()
    {
        TfmConnectionTest page;
        Control::injectResult(Op::GetDeviceMetrics, 77);
        page.btnStart->click();
        QVERIFY(QTest::qWaitFor([] { return countOf(Op::GetDeviceMetrics) >= 3; }, 10000));
        QCOMPARE(countOf(Op::GetShortECRStatus), 0);
        QVERIFY(page.chkUseShortStatus->isEnabled());
        page.chkUseShortStatus->setChecked(true);
        QVERIFY(QTest::qWaitFor([] { return countOf(Op::GetShortECRStatus) >= 3; }, 10000));
        // The timer shows the counts while the run goes on.
        QVERIFY(QTest::qWaitFor([&] { return page.lblRepCount->text().toULongLong() > 0; }, 10000));
        page.btnStop->click();
        QVERIFY(waitForEnd(page));
        QCOMPARE(page.ErrCount(), quint64(1));
        QVERIFY(page.RepCount() >= 6);
        QCOMPARE(countOf(Op::FNGetStatus), 0);
    }

    void linkChecksTheFn()
    {
        TfmConnectionTest page;
        page.chkCheckFM->setChecked(true);
        page.chkUseShortStatus->setChecked(true);
        page.btnStart->click();
        QVERIFY(QTest::qWaitFor([] { return countOf(Op::FNGetStatus) >= 2; }, 10000));
        page.btnStop->click();
        QVERIFY(waitForEnd(page));
        QVERIFY(Driver().CheckFMConnection);
        QCOMPARE(int(Driver().StatusCommand), 1);
        QCOMPARE(countOf(Op::GetShortECRStatus) + countOf(Op::GetDeviceMetrics), 0);
    }

    // "Тест соединения" during a run gives the buttons back as the run needs them: "Начать" stays
    // off (only the run's end turns it on) and "Прервать" on.
    void connectionTestDuringARunKeepsItsButtons()
    {
        TfmConnectionTest page;
        page.btnStart->click();
        QVERIFY(QTest::qWaitFor([] { return countOf(Op::GetDeviceMetrics) >= 1; }, 10000));
        page.btnConnectionTest->click();
        QVERIFY(!page.btnStart->isEnabled());
        QVERIFY(page.btnStop->isEnabled());
        QVERIFY(page.btnConnectionTest->isEnabled());
        page.btnStop->click();
        QVERIFY(waitForEnd(page));
        QVERIFY(!page.btnStop->isEnabled());
        page.btnConnectionTest->click();
        QVERIFY(page.btnStart->isEnabled());
        QVERIFY(!page.btnStop->isEnabled());
    }

    // Destroying the page during a run stops the worker and waits for it.
    void destroyingStopsTheRun()
    {
        {
            TfmConnectionTest page;
            page.btnStart->click();
            QVERIFY(QTest::qWaitFor([] { return countOf(Op::GetDeviceMetrics) >= 1; }, 10000));
        }
        const int calls = countOf(Op::GetDeviceMetrics);
        QTest::qWait(50);
        QCOMPARE(countOf(Op::GetDeviceMetrics), calls);
        FreeDriver(); // no worker left
    }

    void receiptLoopFailures_data()
    {
        QTest::addColumn<bool>("stopOnError");
        QTest::addColumn<quint64>("cycles");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("receipts");
        QTest::newRow("stop on error") << true << quint64(1) << 1 << 0;
        QTest::newRow("go on") << false << quint64(2) << 20 << 2;
    }
    void receiptLoopFailures()
    {
        QFETCH(bool, stopOnError);
        QFETCH(quint64, cycles);
        QFETCH(int, printed);
        QFETCH(int, receipts);
        fiscalWithOpenShift();
        TfmTest page;
        page.edtCount->setText(QStringLiteral("2"));
        page.chbStopOnError->setChecked(stopOnError);
        page.lblError->setText(QStringLiteral("old"));
        Control::clearCalls();
        Control::injectResult(Op::PrintString, 107);
        page.btnStart->click();
        QVERIFY(page.lblError->text().isEmpty());
        QVERIFY(waitForEnd(page));
        QCOMPARE(page.RepCount(), cycles);
        QCOMPARE(page.ErrCount(), quint64(1));
        QCOMPARE(page.lblRepCount->text(), QString::number(cycles));
        QCOMPARE(page.lblErrCount->text(), QStringLiteral("1"));
        QCOMPARE(countOf(Op::PrintString), printed);
        QCOMPARE(countOf(Op::OpenCheck), receipts);
        QCOMPARE(countOf(Op::CancelCheck), receipts);
        QCOMPARE(countOf(Op::GetCashReg), receipts * 16);
        QCOMPARE(page.lblError->text(), stopOnError ? QStringLiteral("Ошибка: 107, ") + rc::text(107) : QString());
        QVERIFY(!receiptOpen());
    }

    // A count of 0 runs until "Прервать"; every cycle's receipt is cancelled.
    void receiptLoopRunsUntilStopped()
    {
        fiscalWithOpenShift();
        TfmTest page;
        page.edtCount->setText(QStringLiteral("0"));
        page.btnStart->click();
        QVERIFY(QTest::qWaitFor([&] { return page.RepCount() >= 3; }, 30000));
        page.btnStop->click();
        QVERIFY(waitForEnd(page));
        QVERIFY(page.RepCount() >= 3);
        QCOMPARE(page.ErrCount(), quint64(0));
        QCOMPARE(countOf(Op::CancelCheck), countOf(Op::OpenCheck));
        QVERIFY(!receiptOpen());
        QVERIFY(page.lblError->text().isEmpty());
    }

    // A stop while lines print: the next line is not printed, the cut runs, the registers are
    // skipped, and the receipt is opened and cancelled, never left open.
    void stopDuringTheLines()
    {
        fiscalWithOpenShift();
        TfmTest page;
        page.edtCount->setText(QStringLiteral("0"));
        Control::clearCalls();
        Control::setLatency(40);
        page.btnStart->click();
        QVERIFY(QTest::qWaitFor([] { return countOf(Op::PrintString) >= 1; }, 10000));
        page.btnStop->click();
        QVERIFY(waitForEnd(page));
        QCOMPARE(page.RepCount(), quint64(1));
        QVERIFY(countOf(Op::PrintString) < 10);
        QCOMPARE(countOf(Op::CutCheck), 1);
        QCOMPARE(countOf(Op::GetCashReg), 0);
        QCOMPARE(countOf(Op::OpenCheck), 1);
        QCOMPARE(countOf(Op::CancelCheck), 1);
        QVERIFY(!receiptOpen());
    }

    void countMustBeANumber()
    {
        TfmTest page;
        page.edtCount->setText(QStringLiteral("ten"));
        page.btnStart->click();
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.first().text.contains(QStringLiteral("ten")));
        QVERIFY(page.btnStart->isEnabled());
        QVERIFY(!page.btnStop->isEnabled());
    }

    // The printer fails at the third line: three lines, then the cut all the same.
    void connectionTestStopsAtTheFailingLine()
    {
        TfmConnectionTest page;
        Control::clearCalls();
        Control::injectResult(Op::PrintString, 0, 2);
        Control::injectResult(Op::PrintString, 107);
        page.btnConnectionTest->click();
        QStringList ops;
        for (const emu::CallRecord &c : Control::calls())
            ops << c.op;
        QCOMPARE(ops, QStringList({"PrintString", "PrintString", "PrintString", "CutCheck"}));
        bool ok = false;
        page.edtTestTime->text().toULongLong(&ok);
        QVERIFY(ok);
    }

    void connectionTestPrintsHundredLines()
    {
        TfmConnectionTest page;
        Control::clearPaper();
        page.btnConnectionTest->click();
        const QStringList lines = Control::printedLines();
        QCOMPARE(lines.size(), 100);
        QCOMPARE(lines.first(), QStringLiteral("Строка для печати"));
        const QList<emu::PaperLine> paper = Control::paper();
        QCOMPARE(paper.last().kind, emu::PaperLine::Cut);
    }
};

QTEST_MAIN(tst_StressPages)
#include "tst_StressPages.moc"
