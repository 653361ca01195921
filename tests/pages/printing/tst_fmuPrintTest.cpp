// The print test page against the emulated register, on a simulated clock: the lock test with
// the port held by another process, with a print failure, with a refused port and stopped by
// hand; the speed test with no lines and the font test with a font of no character width.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuPorts.h"
#include "pages/printing/fmuPrintTest.h"
#include "shell/core/LongLoop.h"
#include "shell/main/fmuMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

// A simulated clock: Wait moves it on; after StopAfter waits the test's "Прервать" is pressed.
struct FakeClock
{
    qint64 now = 0;
    int waits = 0;
    int stopAfter = -1;

    void attach(TfmPrintTest &page)
    {
        page.Ticks = [this] { return now; };
        page.Wait = [this, &page](int ms) {
            now += ms;
            if (++waits == stopAfter)
                page.btnStopPrintWithLock->click();
        };
    }
};

} // namespace

class tst_fmuPrintTest : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    // Another program holds the port: every pass waits 100 ms, nothing prints, no error.
    void portAlwaysHeldElsewhere()
    {
        const QString name = kestrel::emu::portLockFileName(kestrel::emu::MainComNumber);
        QVERIFY(QDir().mkpath(QFileInfo(name).path()));
        QLockFile other(name);
        QVERIFY(other.tryLock(0));
        TfmPrintTest page;
        FakeClock clock;
        clock.stopAfter = 5;
        clock.attach(page);
        Control::clearCalls();
        page.btnStartPrintWithLock->click();
        QCOMPARE(page.lblRepCount->text(), QStringLiteral("5"));
        QCOMPARE(page.lblErrCount->text(), QStringLiteral("0"));
        QCOMPARE(page.lblErrRate->text(), QLocale::system().toString(0.0, 'f', 2));
        QCOMPARE(page.lblTimeLeft->text(), QStringLiteral("0"));
        QCOMPARE(page.lblCommandTime->text(), QStringLiteral("100"));
        QCOMPARE(page.lblTxSpeed->text(), QStringLiteral("10"));
        QCOMPARE(clock.now, 500);
        QVERIFY(Control::printedLines().isEmpty());
        QVERIFY(Control::calls(Op::PrintString).isEmpty());
        QVERIFY(page.btnStartPrintWithLock->isEnabled());
        QVERIFY(!page.btnStopPrintWithLock->isEnabled());
        QVERIFY(!TLongLoop::Running());
        other.unlock();
    }

    // With the port free: a dashed line and ten numbered lines with the process id per pass,
    // then feed and cut; the port is free again afterwards.
    void passesPrintBlocksOfElevenLines()
    {
        TfmPrintTest page;
        FakeClock clock;
        clock.stopAfter = 2;
        clock.attach(page);
        page.btnStartPrintWithLock->click();
        const QStringList printed = Control::printedLines();
        QCOMPARE(printed.size(), 22);
        QCOMPARE(printed.first(), QString(31, QLatin1Char('-')));
        QCOMPARE(printed.at(10),
                 QStringLiteral("10: Строка для печати(ID:%1)").arg(QCoreApplication::applicationPid()));
        QCOMPARE(page.lblRepCount->text(), QStringLiteral("2"));
        QCOMPARE(page.lblErrCount->text(), QStringLiteral("0"));
        TKestrel other;
        QCOMPARE(other.LockPort(), 0);
        QCOMPARE(other.UnlockPort(), 0);
    }

    // A failing print counts as an error; with "Остановка при ошибке" the loop ends there.
    void printFailureStopsOnError()
    {
        TfmPrintTest page;
        FakeClock clock;
        clock.stopAfter = 100;
        clock.attach(page);
        page.chbStopOnError->setChecked(true);
        Control::injectResult(Op::PrintString, rc::BadParams);
        Control::clearCalls();
        page.btnStartPrintWithLock->click();
        QCOMPARE(page.lblRepCount->text(), QStringLiteral("1"));
        QCOMPARE(page.lblErrCount->text(), QStringLiteral("1"));
        QCOMPARE(page.lblErrRate->text(), QLocale::system().toString(100.0, 'f', 2));
        QCOMPARE(Control::calls(Op::CutCheck).size(), 1);
        QVERIFY(Control::printedLines().isEmpty());
        QVERIFY(page.btnStartPrintWithLock->isEnabled());
        QVERIFY(!page.btnStopPrintWithLock->isEnabled());
        TKestrel other;
        QCOMPARE(other.LockPort(), 0);
    }

    // A lock request that raises is a failed pass: nothing printed, an error, and the stop on
    // error ends the test.
    void lockExceptionIsAFailedPass_data()
    {
        QTest::addColumn<bool>("stopOnError");
        QTest::newRow("stop on error") << true;
        QTest::newRow("go on") << false;
    }
    void lockExceptionIsAFailedPass()
    {
        QFETCH(bool, stopOnError);
        TfmPrintTest page;
        FakeClock clock;
        clock.stopAfter = 3;
        clock.attach(page);
        page.LockPort = []() -> int { throw std::runtime_error("port gone"); };
        page.chbStopOnError->setChecked(stopOnError);
        Control::clearCalls();
        page.btnStartPrintWithLock->click();
        QVERIFY(Control::calls(Op::PrintString).isEmpty());
        QCOMPARE(page.lblRepCount->text(), stopOnError ? QStringLiteral("1") : QStringLiteral("3"));
        QCOMPARE(page.lblErrCount->text(), page.lblRepCount->text());
        QVERIFY(page.btnStartPrintWithLock->isEnabled());
    }

    // A port with no register is refused otherwise than busy: an error, not an endless wait.
    void refusedPortIsAnError()
    {
        TDriver &drv = Driver();
        drv.ComNumber = 9;
        TfmPrintTest page;
        FakeClock clock;
        clock.stopAfter = 100;
        clock.attach(page);
        page.chbStopOnError->setChecked(true);
        page.btnStartPrintWithLock->click();
        QCOMPARE(page.lblErrCount->text(), QStringLiteral("1"));
        QCOMPARE(clock.waits, 1);
    }

    // Closing the main window while the lock test runs stops it after the current pass, frees
    // the port, and the window closes afterwards.
    void closingTheMainWindowStopsTheLockTest()
    {
        TfmMain fm;
        fm.show();
        auto *page = fm.Pages()->PageByClass<TfmPrintTest>();
        QVERIFY(page);
        int waits = 0;
        bool visibleAfterClose = false;
        page->Ticks = [&waits] { return qint64(waits) * 100 + 1; };
        page->Wait = [&](int) {
            if (++waits == 1) {
                fm.close();
                visibleAfterClose = fm.isVisible();
            }
        };
        page->btnStartPrintWithLock->click();
        QVERIFY(visibleAfterClose);
        QCOMPARE(waits, 1);
        QCOMPARE(Control::printedLines().size(), 11);
        QTRY_VERIFY(!fm.isVisible());
        TKestrel other;
        QCOMPARE(other.LockPort(), 0);
    }

    void speedTestWithNoLinesPrintsNothing()
    {
        TfmPrintTest page;
        page.sePrintCount->setValue(0);
        page.btnSpeedPrintTest->click();
        QVERIFY(Control::printedLines().isEmpty());
        QVERIFY(page.lblSpeedPrinting->text().isEmpty());
        QVERIFY(!page.btnStopSpeedPrintTest->isEnabled());
        QVERIFY(!page.btnStopPrintWithLock->isEnabled());

        qint64 now = 0;
        page.Ticks = [&now] { return now += 500; };
        page.sePrintCount->setValue(3);
        page.btnSpeedPrintTest->click();
        QCOMPARE(Control::printedLines(),
                 (QStringList{QStringLiteral("Строка  1"), QStringLiteral("Строка  2"), QStringLiteral("Строка  3")}));
        QCOMPARE(page.lblSpeedPrinting->text(), QStringLiteral("2.000"));
    }

    // Font 6 of the register reports no character width: its sample is 40 characters.
    void fontTestFallsBackToFortyCharacters()
    {
        TfmPrintTest page;
        page.btnFontPrintTest->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        const QStringList printed = Control::printedLines();
        QCOMPARE(printed.size(), 14);
        QCOMPARE(printed.at(0), QStringLiteral("Шрифт 1"));
        QCOMPARE(printed.at(1), QStringLiteral("0123456789").repeated(5).left(48));
        QCOMPARE(printed.at(10), QStringLiteral("Шрифт 6"));
        QCOMPARE(printed.at(11), QStringLiteral("0123456789").repeated(4));
    }
};

QTEST_MAIN(tst_fmuPrintTest)
#include "tst_fmuPrintTest.moc"
