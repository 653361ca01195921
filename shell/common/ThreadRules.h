#pragma once
// The thread rules around a driver object shared by the GUI thread and workers:
// - only the GUI thread and driver workers (TDriverThread, shell/common/NotifyThread.h) call
//   the driver; the programs' Driver() refuses any other thread;
// - code that holds a driver's sequence lock carries a TDriverLockMark; a thread so marked may
//   not wait for the GUI thread, which may itself be waiting for that lock;
// - while a driver worker may still touch the driver, the shared object is not freed
//   (DriverWorkerCount).

#include <QString>
#include <stdexcept>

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
