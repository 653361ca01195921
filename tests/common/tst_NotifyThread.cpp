#include "common/NotifyThread.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/TKestrel.h"
#include "support/DriverThreads.h"
#include "support/EmulatorFixture.h"

#include <QCoreApplication>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

class tst_NotifyThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noCallableEndsAtOnce();
    void runsOnceOnWorkerWithItselfAsSender();
    void exceptionsAreKept_data();
    void exceptionsAreKept();
    void terminateIsSeenByTheCallable();
    void deletionStopsAndWaits();
    void ownerDeletesAndWaits();
    void finishedArrivesOnTheStarterThread();
    void synchronizeRunsOnTheStarterThread();
    void synchronizeErrorRaisedInWorker();
    void deletionWhileWorkerSynchronizesDoesNotHang();
    void driverLockRefusesCallBackAndWait();
    void freeingAWorkerUnderTheLockIsRefused();
    void driverDialogLetsWorkersGoOn_data();
    void driverDialogLetsWorkersGoOn();
    void pausedLocksAreTakenAgain();
};

void tst_NotifyThread::noCallableEndsAtOnce()
{
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread(nullptr));
    QVERIFY(!thread->isRunning());
    thread->start();
    QVERIFY(thread->wait(5000));
    QVERIFY(thread->isFinished());
    QVERIFY(!thread->Failed());
    QVERIFY(thread->errorMessage().isEmpty());
}

void tst_NotifyThread::runsOnceOnWorkerWithItselfAsSender()
{
    std::atomic<int> calls{0};
    TNotifyThread *sender = nullptr;
    QThread *ranOn = nullptr;
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        ++calls;
        sender = Sender;
        ranOn = QThread::currentThread();
    }));
    QCOMPARE(calls.load(), 0); // created, not started
    thread->start();
    thread->WaitFor();
    QCOMPARE(calls.load(), 1);
    QCOMPARE(sender, thread.get());
    QCOMPARE(ranOn, static_cast<QThread *>(thread.get()));
    QVERIFY(!thread->Failed());
}

void tst_NotifyThread::exceptionsAreKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("runtime error") << 0 << QStringLiteral("boom");
    QTest::newRow("cyrillic message") << 1 << QStringLiteral("Ошибка связи");
    QTest::newRow("not a std::exception") << 2 << QStringLiteral("Unknown exception");
}

void tst_NotifyThread::exceptionsAreKept()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread([kind](TNotifyThread *) {
        switch (kind) {
        case 0: throw std::runtime_error("boom");
        case 1: throw std::logic_error("Ошибка связи");
        default: throw 42;
        }
    }));
    thread->start();
    QVERIFY(thread->wait(5000));
    QVERIFY(thread->Failed());
    QCOMPARE(thread->errorMessage(), message);
    QVERIFY(thread->FatalException());
    // The kept exception is the thrown one, so the starter can tell kinds apart.
    if (kind == 2)
        QVERIFY_THROWS_EXCEPTION(int, std::rethrow_exception(thread->FatalException()));
    else
        QVERIFY_THROWS_EXCEPTION(std::exception, std::rethrow_exception(thread->FatalException()));
}

void tst_NotifyThread::terminateIsSeenByTheCallable()
{
    // A request made before start() still holds when the callable runs.
    bool seen = false;
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        seen = Sender->Terminated();
    }));
    QVERIFY(!thread->Terminated());
    thread->Terminate();
    thread->start();
    thread->WaitFor();
    QVERIFY(seen);
    QVERIFY(thread->Terminated());
}

void tst_NotifyThread::deletionStopsAndWaits()
{
    std::atomic<bool> started{false};
    std::atomic<bool> left{false};
    auto *thread = TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        started = true;
        while (!Sender->Terminated())
            QThread::msleep(1);
        QThread::msleep(50);
        left = true;
    });
    thread->start();
    QTRY_VERIFY(started.load());
    delete thread;
    QVERIFY(left.load());
}

void tst_NotifyThread::ownerDeletesAndWaits()
{
    std::atomic<bool> left{false};
    auto owner = std::make_unique<QObject>();
    auto *thread = TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        while (!Sender->Terminated())
            QThread::msleep(1);
        left = true;
    }, owner.get());
    QCOMPARE(thread->parent(), owner.get());
    thread->start();
    owner.reset();
    QVERIFY(left.load());
}

void tst_NotifyThread::finishedArrivesOnTheStarterThread()
{
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread([](TNotifyThread *) {}));
    QThread *handledOn = nullptr;
    QObject receiver;
    connect(thread.get(), &QThread::finished, &receiver, [&] { handledOn = QThread::currentThread(); });
    thread->start();
    QTRY_COMPARE(handledOn, QThread::currentThread());
}

void tst_NotifyThread::synchronizeRunsOnTheStarterThread()
{
    std::atomic<QThread *> syncOn{nullptr};
    std::atomic<int> value{0};
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        Sender->Synchronize([&] {
            syncOn = QThread::currentThread();
            value = 7;
        });
        value = value * 2; // runs after the synchronised call returned
    }));
    thread->start();
    QTRY_VERIFY(thread->isFinished());
    QCOMPARE(syncOn.load(), QThread::currentThread());
    QCOMPARE(value.load(), 14);
}

void tst_NotifyThread::synchronizeErrorRaisedInWorker()
{
    bool after = false;
    std::unique_ptr<TNotifyThread> thread(TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        Sender->Synchronize([] { throw std::runtime_error("in sync"); });
        after = true;
    }));
    thread->start();
    QTRY_VERIFY(thread->isFinished());
    QVERIFY(!after);
    QCOMPARE(thread->errorMessage(), QStringLiteral("in sync"));
}

void tst_NotifyThread::deletionWhileWorkerSynchronizesDoesNotHang()
{
    // No event loop runs here: the waiting destructor itself serves the pending call.
    std::atomic<bool> synced{false};
    auto *thread = TNotifyThread::CreateThread([&](TNotifyThread *Sender) {
        Sender->Synchronize([&] { synced = true; });
    });
    thread->start();
    delete thread;
    QVERIFY(synced.load());
}

// The GUI thread may be waiting for the driver's lock (a page request), so a worker holding it
// must not wait for the GUI thread, nor the holder for a driver worker: both are refused.
void tst_NotifyThread::driverLockRefusesCallBackAndWait()
{
    EmulatorFixture fx;
    TKestrel drv;
    QString refused;
    bool ranUnlocked = false;
    std::atomic<bool> go{false};
    TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *Sender) {
        {
            const TKestrel::SequenceLock lock(drv);
            try {
                Sender->Synchronize([] {});
            } catch (const EDriverThreadError &e) {
                refused = QString::fromUtf8(e.what());
            }
        }
        Sender->Synchronize([&] { ranUnlocked = true; });
        while (!go)
            QThread::yieldCurrentThread();
    }));
    worker->start();
    QTRY_VERIFY(ranUnlocked); // the event loop runs the call made without the lock
    {
        const TKestrel::SequenceLock lock(drv);
        QVERIFY_THROWS_EXCEPTION(EDriverThreadError, worker->WaitFor());
    }
    go = true;
    worker->WaitFor();
    QVERIFY2(!worker->Failed(), qPrintable(worker->errorMessage()));
    QVERIFY(refused.contains(QStringLiteral("блокировк")));
    // A thread that never calls the driver may still be awaited under the lock.
    std::unique_ptr<TNotifyThread> plain(TNotifyThread::CreateThread([](TNotifyThread *) {}));
    plain->start();
    const TKestrel::SequenceLock lock(drv);
    plain->WaitFor();
    QVERIFY(plain->isFinished());
}

// Freeing a driver worker waits for its end; under the driver's lock it would wait for a worker
// that waits for that lock. It is refused instead, and the worker kept until it may be freed.
void tst_NotifyThread::freeingAWorkerUnderTheLockIsRefused()
{
    EmulatorFixture fx;
    TKestrel drv;
    std::atomic<bool> wantLock{false};
    std::atomic<bool> gotLock{false};
    TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *Sender) {
        while (!wantLock && !Sender->Terminated())
            QThread::yieldCurrentThread();
        const TKestrel::SequenceLock lock(drv);
        gotLock = true;
    }));
    TDriverThread *running = worker.get();
    worker->start();
    {
        const TKestrel::SequenceLock lock(drv);
        wantLock = true; // the worker now waits for this lock
        QVERIFY_THROWS_EXCEPTION(EDriverThreadError, worker.reset());
        QCOMPARE(worker.get(), running);
        // A new worker offered in exchange is refused as well, and freed unstarted.
        QVERIFY_THROWS_EXCEPTION(EDriverThreadError,
                                 worker.reset(TDriverThread::CreateThread([](TNotifyThread *) {})));
        QCOMPARE(worker.get(), running);
        QVERIFY(!gotLock);
    }
    worker.reset();
    QVERIFY(gotLock);
    QVERIFY(!worker);
}

// The driver's own settings and tables dialogs let go of the object's lock while they wait for
// the operator: the thread is not marked, and a driver worker's calls are answered meanwhile.
// The operation's result afterwards is the dialog's own.
void tst_NotifyThread::driverDialogLetsWorkersGoOn_data()
{
    QTest::addColumn<bool>("tables");
    QTest::newRow("ShowProperties") << false;
    QTest::newRow("ShowTablesDlg") << true;
}

void tst_NotifyThread::driverDialogLetsWorkersGoOn()
{
    QFETCH(bool, tables);
    EmulatorFixture fx;
    TKestrel drv;
    std::atomic<bool> dialogUp{false};
    std::atomic<int> answered{0};
    TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *Sender) {
        while (!Sender->Terminated()) {
            if (dialogUp && drv.GetECRStatus() == 0)
                ++answered;
            else
                QThread::yieldCurrentThread();
        }
    }));
    worker->start();
    bool marked = true;
    const auto dialog = [&](TKestrel &) {
        marked = TDriverLockMark::Held();
        dialogUp = true;
        // Held across the dialog, the lock would keep the worker waiting until this gives up.
        QDeadlineTimer deadline(10000);
        while (answered < 3 && !deadline.hasExpired())
            QThread::msleep(2);
        dialogUp = false;
        return 0;
    };
    if (tables)
        kestrel::setTablesDialog(dialog);
    else
        kestrel::setPropertiesDialog(dialog);
    const int code = tables ? drv.ShowTablesDlg() : drv.ShowProperties();
    const int answers = answered;
    kestrel::setTablesDialog({});
    kestrel::setPropertiesDialog({});
    worker->Terminate();
    worker->WaitFor();
    QCOMPARE(code, 0);
    QVERIFY(!marked);
    QVERIFY2(answers >= 3, qPrintable(QString::number(answers)));
    QCOMPARE(drv.ResultCode.value(), 0);
    QCOMPARE(drv.ResultCodeDescription.value(), QStringLiteral("Ошибок нет"));
    QVERIFY(drv.ECROutput.value().isEmpty());
    QVERIFY(!TDriverLockMark::Held());
}

namespace {

// A pausable lock of its own over a driver object, as the request helper holds one.
class TestPausable : public TPausableDriverLock
{
public:
    explicit TestPausable(TKestrel &Drv) : FDrv(Drv) { FLock.emplace(Drv); }
    bool Held() const { return FLock.has_value(); }

protected:
    void Pause() override { FLock.reset(); }
    void Resume() override { FLock.emplace(FDrv); }

private:
    TKestrel &FDrv;
    std::optional<TKestrel::SequenceLock> FLock;
};

} // namespace

// A pause lets go of every pausable lock of the thread, nested pauses included, and takes
// them again when it ends; a lock held otherwise (a step's own) stays held, mark and all.
void tst_NotifyThread::pausedLocksAreTakenAgain()
{
    EmulatorFixture fx;
    TKestrel drv;
    TestPausable outer(drv);
    QVERIFY(TDriverLockMark::Held());
    QVERIFY(!TDriverLockPause::Active());
    {
        const TDriverLockPause pause;
        QVERIFY(!outer.Held());
        QVERIFY(!TDriverLockMark::Held());
        QVERIFY(TDriverLockPause::Active());
        // A worker takes the lock meanwhile.
        QCOMPARE(ErrorOnDriverWorker([&] { const TKestrel::SequenceLock lock(drv); }), QString());
        {
            TestPausable inner(drv); // a request run by a message
            {
                const TDriverLockPause nested;
                QVERIFY(!inner.Held());
                QVERIFY(!outer.Held());
            }
            QVERIFY(inner.Held());
            QVERIFY(!outer.Held()); // still the outer pause's
        }
        {
            const TKestrel::SequenceLock step(drv);
            const TDriverLockPause insideAStep;
            QVERIFY(TDriverLockMark::Held());
        }
    }
    QVERIFY(outer.Held());
    QVERIFY(TDriverLockMark::Held());
    QVERIFY(!TDriverLockPause::Active());
}

QTEST_GUILESS_MAIN(tst_NotifyThread)
#include "tst_NotifyThread.moc"
