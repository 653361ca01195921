/*
 * Keeps the counters behind the driver's thread rules. Marks raise a per-thread counter when built
 * and lower it when destroyed, so a thread learns only about itself, while the worker count is one
 * atomic for the whole process.
 */
#include "shell/common/ThreadRules.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace {

// Counters instead of flags let marks nest: after two marks and one release the value is 1, and
// Held() is still true.
thread_local int t_driverLocks = 0;
thread_local int t_workerMarks = 0;
std::atomic<int> g_workers{0};
// Static initialisation runs on the main thread.
QThread *const g_mainThread = QThread::currentThread();

} // namespace

TDriverLockMark::TDriverLockMark() { ++t_driverLocks; }
TDriverLockMark::~TDriverLockMark() { --t_driverLocks; }
bool TDriverLockMark::Held() { return t_driverLocks > 0; }

ThreadRules::WorkerThreadMark::WorkerThreadMark() { ++t_workerMarks; }
ThreadRules::WorkerThreadMark::~WorkerThreadMark() { --t_workerMarks; }

bool IsDriverWorkerThread() { return t_workerMarks > 0; }

bool MayCallDriver()
{
    if (IsDriverWorkerThread())
        return true;
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object, the thread recorded at static initialisation stands in for
    // the GUI thread.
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
