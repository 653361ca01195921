#pragma once
// Worker threads: TNotifyThread runs one callable once and ends. The starter owns it, learns
// of its end through finished() (queued to the starter's thread) or a Synchronize call, and
// deletes it before the next run; deletion waits for the end.
//
// A thread that calls the driver is a TDriverThread (below), never a TNotifyThread, QThread
// or std::thread: the programs' Driver() refuses other threads.

#include "common/ThreadRules.h"

#include <mutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TNotifyThread : public QThread
{
    Q_OBJECT

public:
    using TExecuteEvent = std::function<void(TNotifyThread *Sender)>;

    explicit TNotifyThread(QObject *Owner = nullptr);
    // Sets the terminate request and waits for the thread to end.
    ~TNotifyThread() override;

    // Created, not started: the starter calls start().
    static TNotifyThread *CreateThread(TExecuteEvent AOnExecute, QObject *Owner = nullptr);

    // Set before start(); a thread without one ends at once.
    TExecuteEvent OnExecute;

    // The stop request; the callable polls Terminated() between device calls. Unlike
    // QThread's interruption flag it holds before start() and after the end as well.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }

    // Runs Method on the thread this object lives in (the GUI thread) and waits for it.
    // An exception thrown by Method is raised again in the calling worker. Refused with
    // EDriverThreadError while the worker holds a driver's lock: the GUI thread may be
    // waiting for that lock, and both would wait for ever.
    void Synchronize(const std::function<void()> &Method);

    // Waits for the end, running pending Synchronize calls meanwhile so a worker blocked in
    // one cannot deadlock the waiting thread. A driver worker is not awaited by a thread that
    // holds a driver's lock (EDriverThreadError): the worker may be waiting for it.
    void WaitFor();
    // Whether WaitFor would be refused now, and its refusal.
    bool WaitRefused() const;
    static QString WaitRefusal();

    // What the callable threw, if anything; valid once the thread has ended.
    bool Failed() const;
    QString errorMessage() const;
    std::exception_ptr FatalException() const;

protected:
    void run() override;
    void WaitForEnd();
    template <class Thread>
    static Thread *Create(TExecuteEvent AOnExecute, QObject *Owner)
    {
        auto *thread = new Thread(Owner);
        thread->OnExecute = std::move(AOnExecute);
        return thread;
    }

    bool FUsesDriver = false;

private:
    struct SyncCall;

    void RunPendingSync();

    std::atomic<bool> FTerminated{false};
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<SyncCall>> FPending;
    std::exception_ptr FFatalException;
    QString FErrorMessage;
};

// The one worker type for threads that call the driver (Tarvik's or Morwen's shared object,
// or an object of their own). It holds a DriverWorkerScope from its creation until its
// callable has ended, so the shared driver is not freed under it, and marks its thread as a
// driver worker, so Driver() serves it. Inside the callable:
// - hold the driver's sequence lock (TDriver::Lock, TKestrel::SequenceLock) around each
//   set-call-read sequence, and only around it;
// - call Synchronize only without that lock; poll Terminated() between driver calls.
// Only a TDriverThreadPtr owns and frees one (no QObject parent), so freeing it, which waits
// for its end, follows the rule of WaitFor. Use:
//     FThread.reset(TDriverThread::CreateThread([this](TNotifyThread *Sender) {
//         while (!Sender->Terminated()) { auto lock = Driver().Lock(); ... }
//     }));
//     FThread->start();
class TDriverThread : public TNotifyThread
{
    Q_OBJECT

public:
    static TDriverThread *CreateThread(TExecuteEvent AOnExecute);

protected:
    void run() override;

private:
    friend class TDriverThreadPtr;
    TDriverThread();
    // Asks the callable to end and waits for it.
    ~TDriverThread() override;

    std::mutex FScopeLock;
    std::unique_ptr<DriverWorkerScope> FScope;
};

// The owner of a TDriverThread. Freeing the worker asks it to stop and waits for its end, so,
// like WaitFor, it is refused while the calling thread holds a driver's lock and the worker
// runs: the worker may be waiting for that lock.
class TDriverThreadPtr
{
public:
    TDriverThreadPtr() = default;
    explicit TDriverThreadPtr(TDriverThread *Thread) : FThread(Thread) {}
    ~TDriverThreadPtr() { Free(); }
    TDriverThreadPtr(const TDriverThreadPtr &) = delete;
    TDriverThreadPtr &operator=(const TDriverThreadPtr &) = delete;

    // Frees the worker held and takes Thread (not started yet). Refused with
    // EDriverThreadError as WaitFor is: the worker held is kept and Thread is freed.
    void reset(TDriverThread *Thread = nullptr);
    // Frees the worker where nothing may be thrown (a destructor). Never hangs: the calling
    // thread's request locks are let go for the wait (TDriverLockPause); a driver lock held
    // otherwise ends the program with the refusal.
    void Free() noexcept;

    TDriverThread *get() const { return FThread; }
    TDriverThread *operator->() const { return FThread; }
    explicit operator bool() const { return FThread != nullptr; }

private:
    TDriverThread *FThread = nullptr;
};
