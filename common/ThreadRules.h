#pragma once
// The thread rules around a driver object shared by the GUI thread and workers:
// - only the GUI thread and driver workers (TDriverThread, common/NotifyThread.h) call
//   the driver; the programs' Driver() refuses any other thread;
// - code that holds a driver's sequence lock carries a TDriverLockMark; a thread so marked may
//   not wait for the GUI thread, which may itself be waiting for that lock, nor for a driver
//   worker, which may be waiting for it;
// - the GUI thread holds the lock of a page request (TPausableDriverLock) only between window
//   messages: whatever runs messages or a modal box does so inside a TDriverLockPause, so
//   workers go on meanwhile;
// - while a driver worker may still touch the driver, the shared object is not freed
//   (DriverWorkerCount).

#include <QString>
#include <stdexcept>
#include <vector>

// A broken thread rule: raised instead of a call that could hang or touch a freed driver.
class EDriverThreadError : public std::runtime_error
{
public:
    explicit EDriverThreadError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Marks the calling thread as holding a driver's lock for as long as it lives.
class TDriverLockMark
{
public:
    TDriverLockMark();
    ~TDriverLockMark();
    TDriverLockMark(const TDriverLockMark &) = delete;
    TDriverLockMark &operator=(const TDriverLockMark &) = delete;

    static bool Held();
};

// A driver lock that its thread lets go while window messages run: the request helper's, held
// for a page handler between the handler's driver steps. Registered with its thread while it
// lives; TDriverLockPause calls Pause and Resume.
class TPausableDriverLock
{
public:
    TPausableDriverLock(const TPausableDriverLock &) = delete;
    TPausableDriverLock &operator=(const TPausableDriverLock &) = delete;

    // Whether the calling thread holds one now (not let go by a pause).
    static bool AnyHeld();

protected:
    TPausableDriverLock();
    virtual ~TPausableDriverLock();
    // Releases the lock (and its mark); Resume takes it again.
    virtual void Pause() = 0;
    virtual void Resume() = 0;

private:
    friend class TDriverLockPause;
    bool FPaused = false;
};

// While alive, every pausable driver lock of the calling thread is let go; they are taken again,
// in the order they were taken, when it ends. Locks held otherwise (a driver step's own) stay
// held, and with them their marks. Around every message processing and modal box:
//     { const TDriverLockPause pause; QCoreApplication::processEvents(); }
class TDriverLockPause
{
public:
    TDriverLockPause();
    ~TDriverLockPause();
    TDriverLockPause(const TDriverLockPause &) = delete;
    TDriverLockPause &operator=(const TDriverLockPause &) = delete;

    // Whether a lock of the calling thread is let go now: its holder still uses the driver.
    static bool Active();

private:
    std::vector<TPausableDriverLock *> FPaused;
};

// True on a driver worker's thread (inside TDriverThread's callable).
bool IsDriverWorkerThread();
// The application's GUI thread (the main thread without an application object), or a driver
// worker.
bool MayCallDriver();
// The refusal of a thread that may not call the driver.
QString DriverThreadError();

// Driver workers created and not yet ended.
int DriverWorkerCount();

// Counts one worker in DriverWorkerCount while it lives; owned by TDriverThread only.
class DriverWorkerScope
{
    DriverWorkerScope();
    friend class TDriverThread;

public:
    ~DriverWorkerScope();
    DriverWorkerScope(const DriverWorkerScope &) = delete;
    DriverWorkerScope &operator=(const DriverWorkerScope &) = delete;
};

namespace ThreadRules {
// Marks the calling thread as a driver worker while alive (TDriverThread's run).
class WorkerThreadMark
{
public:
    WorkerThreadMark();
    ~WorkerThreadMark();
    WorkerThreadMark(const WorkerThreadMark &) = delete;
    WorkerThreadMark &operator=(const WorkerThreadMark &) = delete;
};
} // namespace ThreadRules
