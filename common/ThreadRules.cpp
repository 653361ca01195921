#include "common/ThreadRules.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace {

thread_local int t_driverLocks = 0;
thread_local int t_workerMarks = 0;
std::atomic<int> g_workers{0};
// The calling thread's pausable locks, in the order they were taken, and how many are paused.
thread_local std::vector<TPausableDriverLock *> t_pausable;
thread_local int t_paused = 0;
// Static initialisation runs on the main thread.
QThread *const g_mainThread = QThread::currentThread();

} // namespace

TDriverLockMark::TDriverLockMark() { ++t_driverLocks; }
TDriverLockMark::~TDriverLockMark() { --t_driverLocks; }
bool TDriverLockMark::Held() { return t_driverLocks > 0; }

TPausableDriverLock::TPausableDriverLock() { t_pausable.push_back(this); }

TPausableDriverLock::~TPausableDriverLock()
{
    if (FPaused)
        --t_paused;
    t_pausable.erase(std::remove(t_pausable.begin(), t_pausable.end(), this), t_pausable.end());
}

bool TPausableDriverLock::AnyHeld()
{
    return std::any_of(t_pausable.begin(), t_pausable.end(), [](const TPausableDriverLock *l) { return !l->FPaused; });
}

TDriverLockPause::TDriverLockPause()
{
    // Innermost first: the reverse of the order they were taken.
    for (auto it = t_pausable.rbegin(); it != t_pausable.rend(); ++it) {
        TPausableDriverLock *lock = *it;
        if (lock->FPaused)
            continue; // an outer pause has it
        lock->Pause();
        lock->FPaused = true;
        ++t_paused;
        FPaused.push_back(lock);
    }
}

TDriverLockPause::~TDriverLockPause()
{
    // Outermost first, as they were taken. A lock ended meanwhile has left the list.
    for (auto it = FPaused.rbegin(); it != FPaused.rend(); ++it) {
        TPausableDriverLock *lock = *it;
        if (std::find(t_pausable.begin(), t_pausable.end(), lock) == t_pausable.end())
            continue;
        --t_paused;
        lock->FPaused = false;
        lock->Resume();
    }
}

bool TDriverLockPause::Active() { return t_paused > 0; }

ThreadRules::WorkerThreadMark::WorkerThreadMark() { ++t_workerMarks; }
ThreadRules::WorkerThreadMark::~WorkerThreadMark() { --t_workerMarks; }

bool IsDriverWorkerThread() { return t_workerMarks > 0; }

bool MayCallDriver()
{
    if (IsDriverWorkerThread())
        return true;
    const QCoreApplication *app = QCoreApplication::instance();
    const QThread *gui = app ? app->thread() : g_mainThread;
    return QThread::currentThread() == gui;
}

QString DriverThreadError()
{
    return QStringLiteral("Драйвер вызван из потока, не являющегося рабочим потоком драйвера (TDriverThread)");
}

int DriverWorkerCount() { return g_workers.load(); }

DriverWorkerScope::DriverWorkerScope() { ++g_workers; }
DriverWorkerScope::~DriverWorkerScope() { --g_workers; }
