// The task state's transitions and the network check task against the emulated register:
// RNDIS, static and DHCP Ethernet, a lease that never comes, a stop during the wait, a failed
// connection, and the completion on the GUI thread.

#include "support/WizardFixture.h"

#include "kestrel/emulator/EmuNetSetup.h"
#include "wizard/core/CheckLanWorkTask.h"
#include "wizard/core/TaskState.h"
#include "kestrel/ResultCodes.h"

#include <QThread>
#include <atomic>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;
namespace net = kestrel::emu::netsetup;

// Drives TTaskState by hand in two tests and through whole TCheckLANWorkTask runs in the rest. A
// run test puts the connection data in Controller() or in the emulated register's tables, executes
// the task, and lets the event loop deliver OnCompleted before it reads the final state, the
// recorded driver calls and the driver's connection. Controller(), Driver() and the emulator
// outlive a single test, so init and cleanup bracket each one. The Sleep and Clock hooks replace
// real waiting and must be set before Execute.
class tst_TaskState : public QObject, public WizardFixture
{
    Q_OBJECT

    // Runs the task and waits (in the event loop) for its completion.
    void runToEnd(TCheckLANWorkTask &ATask)
    {
        // The wait pumps this thread's event loop, which the completion needs in order to arrive.
        // A failed check returns from this helper only, and the calling test goes on to its own
        // checks.
        bool done = false;
        ATask.OnCompleted = [&done](TWorkThread *) { done = true; };
        ATask.Execute();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(!ATask.Started());
    }

    // A register on Ethernet with the given static flag, applied by a restart.
    static void ethernet(bool AStatic, const QString &AIP, int APort)
    {
        // Arguments are table, row, field and value. The values are written before the restart
        // that applies them.
        Control::setTableValue(21, 1, 9, 0);
        Control::setTableValue(16, 1, 1, AStatic ? 1 : 0);
        const QStringList b = AIP.split(u'.');
        for (int i = 0; i < 4; ++i)
            Control::setTableValue(16, 1, 3 + i, b[i].toInt());
        Control::setTableValue(21, 1, 4, APort);
        net::reboot();
        // Drops the calls recorded so far, so that a test inspecting them sees only those made by
        // its task.
        Control::clearCalls();
    }

private slots:
    void init()
    {
        start();
        // With no address or port left here, an Ethernet test can only report what the task read
        // from the register.
        Controller().IsRNDIS = false;
        Controller().IP.clear();
        Controller().TCPPort = 0;
    }
    void cleanup() { finish(); }

    void transitions()
    {
        TTaskState s;
        s.Start(2);
        QVERIFY(s.IsRunning());
        QVERIFY(!s.Completed());
        QCOMPARE(s.ItemCount(), 2);
        s.StepProgress(1);
        QCOMPARE(s.ItemNumber(), 1);

        // The second argument is the outcome. With false, the message becomes both the shown text
        // and the failure info.
        s.Stop(QStringLiteral("сбой"), false);
        QVERIFY(!s.IsRunning());
        QVERIFY(s.Completed() && s.StopFlag() && !s.Succeeded());
        QCOMPARE(s.FailedInfo(), QStringLiteral("сбой"));
        QCOMPARE(s.Text(), QStringLiteral("сбой"));

        // Start resets what a run leaves; the success text carries over.
        s.SetSuccessText(QStringLiteral("готово"));
        s.Start(1);
        QVERIFY(!s.StopFlag() && !s.Completed() && s.FailedInfo().isEmpty());
        QCOMPARE(s.ItemNumber(), 0);
        s.CheckStopFlag(); // no stop asked: nothing raised
        s.Success();
        QVERIFY(s.Succeeded());
        QCOMPARE(s.Text(), QStringLiteral("готово"));
        QVERIFY(s.FailedInfo().isEmpty());
    }

    void cancelHoldsAgainstLateOutcome()
    {
        TTaskState s;
        s.Start(2);
        s.UserCancel();
        QVERIFY(s.UserCancelled() && s.StopFlag() && !s.IsRunning());
        QCOMPARE(s.Text(), QStringLiteral("Операция отменена"));
        QCOMPARE(s.FailedInfo(), QStringLiteral("Операция отменена пользователем"));
        try {
            // CheckStopFlag is how a stop request leaves running code: it throws once the flag is
            // set, and does nothing otherwise, as the transitions test shows.
            s.CheckStopFlag();
            QFAIL("a stop asked must raise");
        } catch (const ETaskAbort &e) {
            QCOMPARE(e.message(), QStringLiteral("Операция отменена"));
        }
        // The connection that ran on succeeds after the cancel.
        s.SetText(QStringLiteral("Операция отменяется..."));
        // A success reported after the cancel must change neither the outcome nor the text. It
        // also puts the cancel text back over the interim one set just before.
        s.Stop(QStringLiteral("Связь успешно установлена"), true);
        QVERIFY(!s.Succeeded());
        QVERIFY(s.UserCancelled());
        QCOMPARE(s.Text(), QStringLiteral("Операция отменена"));
    }

    void rndisReadsNoTable()
    {
        Controller().IsRNDIS = true;
        Controller().IP = QStringLiteral("127.0.0.1");
        Controller().TCPPort = kestrel::emu::MainTcpPort;
        Control::clearCalls();
        TCheckLANWorkTask task;
        runToEnd(task);
        QVERIFY2(task.State().Succeeded(), qPrintable(task.State().Text()));
        QCOMPARE(task.State().Text(), QStringLiteral("Связь успешно установлена: 127.0.0.1:7778\r\nНажмите \"Далее\""));
        QVERIFY(Control::calls(Op::ReadTable).isEmpty());
        // This path ends at item 1, while the Ethernet path, which reads the tables first, ends at
        // item 2.
        QCOMPARE(task.State().ItemNumber(), 1);
        QVERIFY(!Driver().Connected.value());
    }

    void staticEthernet()
    {
        ethernet(true, QStringLiteral("10.1.2.3"), 7785);
        TCheckLANWorkTask task;
        int sleeps = 0;
        // Counts pauses instead of making them; a static address must cause none.
        task.Sleep = [&sleeps](int) { ++sleeps; };
        runToEnd(task);
        QVERIFY2(task.State().Succeeded(), qPrintable(task.State().Text()));
        QVERIFY(task.State().Text().startsWith(QStringLiteral("Связь успешно установлена: 10.1.2.3:7785")));
        QCOMPARE(sleeps, 0);
        // No DHCP state read for a static address.
        for (const auto &c : Control::calls(Op::ReadTable))
            QVERIFY2(!c.detail.contains(QStringLiteral("Table=16 Row=1 Field=2")), qPrintable(c.detail));
        QCOMPARE(task.State().ItemNumber(), 2);
    }

    void dhcpLeasedAtOnce()
    {
        net::setDhcp(0, QStringLiteral("10.9.8.7"));
        ethernet(false, QStringLiteral("0.0.0.0"), 7786);
        TCheckLANWorkTask task;
        int sleeps = 0;
        task.Sleep = [&sleeps](int) { ++sleeps; };
        runToEnd(task);
        QVERIFY2(task.State().Succeeded(), qPrintable(task.State().Text()));
        QVERIFY(task.State().Text().startsWith(QStringLiteral("Связь успешно установлена: 10.9.8.7:7786")));
        QCOMPARE(sleeps, 0);
    }

    void dhcpNeverLeased()
    {
        net::setDhcp(-1);
        ethernet(false, QStringLiteral("0.0.0.0"), 7787);
        TCheckLANWorkTask task;
        // Each look at the clock is a second later: the minute passes in 61 polls.
        std::atomic<qint64> now{0};
        std::atomic<int> sleeps{0};
        std::atomic<bool> otherPause{false};
        // Returns 1000, 2000, 3000 and so on. The number of polls therefore depends on how often
        // the task reads the clock, and an added read would shift the count checked below.
        task.Clock = [&now] { return now += 1000; };
        task.Sleep = [&](int AMs) {
            // An unexpected pause length is only noted here and checked after the run, since a
            // QVERIFY would return from the lambda and not from the test.
            if (AMs != TCheckLANWorkTask::DhcpPollMs)
                otherPause = true;
            ++sleeps;
        };
        runToEnd(task);
        QVERIFY(!task.State().Succeeded());
        QCOMPARE(task.State().Text(), QStringLiteral("Не удается получить IP по DHCP 1"));
        QVERIFY(!otherPause);
        // 61 polls have 60 pauses between them; the last poll gives up without sleeping.
        QCOMPARE(sleeps.load(), 60);
        QVERIFY(!Driver().Connected.value());
    }

    void stoppedDuringDhcpWait()
    {
        net::setDhcp(-1);
        ethernet(false, QStringLiteral("0.0.0.0"), 7788);
        TCheckLANWorkTask task;
        // A short real pause keeps the polling from spinning, and Clock stays real, so the wait
        // lasts long enough to be interrupted.
        task.Sleep = [](int) { QThread::msleep(2); };
        bool done = false;
        task.OnCompleted = [&done](TWorkThread *) { done = true; };
        task.Execute();
        // Seeing this text proves the task has reached the lease wait, so Stop interrupts that
        // stage and not an earlier one.
        QTRY_COMPARE_WITH_TIMEOUT(task.State().Text(), QStringLiteral("Ожидание получения IP адреса..."), 10000);
        task.Stop();
        QCOMPARE(task.State().Text(), QStringLiteral("Операция отменена"));
        QVERIFY(task.State().UserCancelled());
        QVERIFY(!task.State().Succeeded());
        // The cancelled state is visible as soon as Stop returns, but the thread ends later. The
        // handler refers to the local flag, so completion is awaited before leaving.
        QTRY_VERIFY(done);
    }

    void connectionFailure()
    {
        Controller().IsRNDIS = true;
        Controller().IP = QStringLiteral("10.200.0.1");
        Controller().TCPPort = 7999;
        TCheckLANWorkTask task;
        runToEnd(task);
        QVERIFY(!task.State().Succeeded());
        const QString text = task.State().Text();
        QVERIFY2(text.startsWith(QStringLiteral("Ошибка подключения к : 10.200.0.1:7999, ")), qPrintable(text));
        // The driver's error text between the two fixed parts is not pinned.
        QVERIFY(text.endsWith(QStringLiteral(" \r\nПроверьте настройки сети")));
        QCOMPARE(task.State().FailedInfo(), text);
    }

    void tableReadFailureEndsTask()
    {
        ethernet(true, QStringLiteral("10.1.2.3"), 7785);
        // Injected after the restart, so that the task's own table read meets it. The code appears
        // in the text as 93.
        Control::injectResult(Op::ReadTable, kestrel::rc::NoTable);
        TCheckLANWorkTask task;
        runToEnd(task);
        QVERIFY(!task.State().Succeeded());
        QVERIFY2(task.State().Text().startsWith(QStringLiteral("Ошибка 93, ")), qPrintable(task.State().Text()));
        // The connection must be closed on the failure path too.
        QVERIFY(!Driver().Connected.value());
    }

    void completionOnGuiThread()
    {
        Controller().IsRNDIS = true;
        Controller().IP = QStringLiteral("127.0.0.1");
        Controller().TCPPort = kestrel::emu::MainTcpPort;
        TCheckLANWorkTask task;
        QThread *seen = nullptr;
        // Starts as true so that the later check passes only if the handler saw Started() already
        // false.
        bool runningSeen = true;
        task.OnCompleted = [&](TWorkThread *ASender) {
            seen = QThread::currentThread();
            runningSeen = ASender->Started();
        };
        task.Execute();
        // The event loop has not run since Execute, so the completion cannot have been delivered
        // yet.
        QVERIFY(task.Started());
        QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, 20000);
        QCOMPARE(seen, QThread::currentThread());
        QVERIFY(!runningSeen);
        // A second run on the same object.
        seen = nullptr;
        task.Execute();
        // The pointer was cleared before Execute, so this wait cannot pass on the first run's
        // value. The handler stays attached between runs.
        QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, 20000);
        QVERIFY(task.State().Succeeded());
    }
};

// Creates the application object on the main thread, whose event loop the waits above depend on.
QTEST_MAIN(tst_TaskState)
#include "tst_TaskState.moc"
