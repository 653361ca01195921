/*
 * Runs a callable on its own thread, keeps what it threw for later queries, and lets it have
 * functions executed by the thread the object lives in. Synchronize puts a call into FPending,
 * posts RunPendingSync and sleeps until that call is done; the list is emptied by the event loop
 * or by WaitForEnd while it waits. FLock guards the list and the stored failure, and each call has
 * its own lock for completion. The driver variant wraps the same run in a scope and a thread mark,
 * and its owning pointer checks WaitRefused before a delete that blocks.
 */
#include "common/NotifyThread.h"

#include <QDeadlineTimer>
#include <condition_variable>

// Held by shared_ptr on both sides: the worker may wake and drop its reference while
// RunPendingSync is still releasing Lock.
struct TNotifyThread::SyncCall
{
    std::function<void()> Method;
    std::exception_ptr Error;
    bool Done = false;
    std::mutex Lock;
    std::condition_variable Finished;
};

TNotifyThread::TNotifyThread(QObject *Owner)
    : QThread(Owner)
{
}

TNotifyThread::~TNotifyThread()
{
    Terminate();
    WaitForEnd();
}

TNotifyThread *TNotifyThread::CreateThread(TExecuteEvent AOnExecute, QObject *Owner)
{
    return Create<TNotifyThread>(std::move(AOnExecute), Owner);
}

void TNotifyThread::Terminate()
{
    FTerminated.store(true);
    requestInterruption();
}

void TNotifyThread::run()
{
    {
        // Clears the failure of an earlier run. FTerminated is left alone, so a stop requested
        // before start() still reaches the callable.
        std::lock_guard locker(FLock);
        FFatalException = nullptr;
        FErrorMessage.clear();
    }
    if (!OnExecute)
        return;
    // Nothing may leave the thread: an escaping exception would end the process.
    try {
        OnExecute(this);
    } catch (const std::exception &e) {
        std::lock_guard locker(FLock);
        FFatalException = std::current_exception();
        FErrorMessage = QString::fromUtf8(e.what());
    } catch (...) {
        std::lock_guard locker(FLock);
        FFatalException = std::current_exception();
        FErrorMessage = QStringLiteral("Unknown exception");
    }
}

void TNotifyThread::Synchronize(const std::function<void()> &Method)
{
    if (!Method)
        return;
    // On the owning thread a queued call would wait for itself, so Method runs directly.
    if (QThread::currentThread() == thread()) {
        Method();
        return;
    }
    if (TDriverLockMark::Held())
        throw EDriverThreadError(QStringLiteral("Обращение к окну программы из фонового потока, удерживающего "
                                                "блокировку драйвера, запрещено"));
    auto call = std::make_shared<SyncCall>();
    call->Method = Method;
    {
        std::lock_guard locker(FLock);
        // Queued before the event is posted, so the handler finds it. With two calls waiting, the
        // first event may run both and the second then finds an empty list.
        FPending.push_back(call);
    }
    QMetaObject::invokeMethod(this, &TNotifyThread::RunPendingSync, Qt::QueuedConnection);
    {
        std::unique_lock locker(call->Lock);
        call->Finished.wait(locker, [&call] { return call->Done; });
    }
    if (call->Error)
        std::rethrow_exception(call->Error);
}

void TNotifyThread::RunPendingSync()
{
    std::vector<std::shared_ptr<SyncCall>> calls;
    {
        std::lock_guard locker(FLock);
        // Methods run without FLock, so they may call Failed() or errorMessage(), and workers can
        // queue more calls meanwhile.
        calls.swap(FPending);
    }
    for (const auto &call : calls) {
        // Raised again in the worker; never let it unwind through the event loop.
        try {
            call->Method();
        } catch (...) {
            call->Error = std::current_exception();
        }
        std::lock_guard locker(call->Lock);
        call->Done = true;
        call->Finished.notify_all();
    }
}

void TNotifyThread::WaitFor()
{
    if (WaitRefused())
        throw EDriverThreadError(WaitRefusal());
    WaitForEnd();
}

bool TNotifyThread::WaitRefused() const
{
    // A worker asking about itself is not refused, because WaitForEnd returns at once there.
    return FUsesDriver && TDriverLockMark::Held() && isRunning() && QThread::currentThread() != this;
}

QString TNotifyThread::WaitRefusal()
{
    return QStringLiteral("Ожидание рабочего потока драйвера при удержании блокировки драйвера запрещено");
}

void TNotifyThread::WaitForEnd()
{
    if (QThread::currentThread() == this)
        return;
    if (QThread::currentThread() != thread()) {
        wait();
        return;
    }
    // Waits in 10 ms slices and serves blocked workers between them, without needing the event
    // loop.
    while (!wait(QDeadlineTimer(10)))
        RunPendingSync();
}

bool TNotifyThread::Failed() const
{
    std::lock_guard locker(FLock);
    return FFatalException != nullptr;
}

QString TNotifyThread::errorMessage() const
{
    std::lock_guard locker(FLock);
    return FErrorMessage;
}

std::exception_ptr TNotifyThread::FatalException() const
{
    std::lock_guard locker(FLock);
    return FFatalException;
}

TDriverThread::TDriverThread()
    : FScope(new DriverWorkerScope)
{
    FUsesDriver = true;
}

TDriverThread::~TDriverThread()
{
    // Before this object's members go: the callable may still be running.
    Terminate();
    WaitForEnd();
}

TDriverThread *TDriverThread::CreateThread(TExecuteEvent AOnExecute)
{
    auto *thread = new TDriverThread;
    thread->OnExecute = std::move(AOnExecute);
    return thread;
}

void TDriverThread::run()
{
    {
        std::lock_guard locker(FScopeLock);
        if (!FScope) // started again after an earlier run
            FScope.reset(new DriverWorkerScope);
    }
    {
        const ThreadRules::WorkerThreadMark mark;
        TNotifyThread::run();
    }
    // Reached even after the callable threw, since the base run() catches everything.
    std::lock_guard locker(FScopeLock);
    FScope.reset();
}

void TDriverThreadPtr::reset(TDriverThread *Thread)
{
    if (Thread == FThread)
        return;
    if (FThread && FThread->WaitRefused()) {
        delete Thread; // never started: nothing to wait for
        throw EDriverThreadError(TNotifyThread::WaitRefusal());
    }
    delete FThread;
    FThread = Thread;
}

void TDriverThreadPtr::Free() noexcept
{
    if (!FThread)
        return;
    // Nothing can be refused here: the request's lock is let go for the wait instead.
    const TDriverLockPause pause;
    if (FThread->WaitRefused())
        qFatal("%s", qUtf8Printable(TNotifyThread::WaitRefusal()));
    // The pause outlives this delete, so the locks are retaken only after the worker has ended.
    delete FThread;
    FThread = nullptr;
}
