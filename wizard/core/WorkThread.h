#pragma once
// A background task of a page: Execute runs DoExecute on a driver worker, OnCompleted follows
// on the GUI thread; the page polls State() meanwhile.

#include "common/NotifyThread.h"
#include "wizard/core/TaskState.h"

#include <QObject>
#include <atomic>
#include <functional>

namespace morwen {

class TWorkThread : public QObject
{
    Q_OBJECT

public:
    explicit TWorkThread(QObject *parent = nullptr);
    // Stops the task and waits for its thread.
    ~TWorkThread() override;

    QString Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }
    // From Execute until OnCompleted has run.
    bool Started() const { return FStarted; }
    TTaskState &State() { return FState; }
    const TTaskState &State() const { return FState; }
    // Runs on the GUI thread once the task's thread has ended.
    std::function<void(TWorkThread *Sender)> OnCompleted;

    // Waits for a previous run, then starts DoExecute on a new thread.
    void Execute();
    // Marks the task stopped, cancels it and waits for its thread.
    void Stop();

protected:
    // The task's work, on the worker thread; it ends the state itself (Stop or Success).
    virtual void DoExecute() {}
    virtual void Cancel();
    // Stop was called for this run; a task that resets its state at its start checks this
    // after the reset, so a Stop that came before the thread got going holds.
    bool StopRequested() const { return FStopRequested; }

private:
    void Completed(quint64 ARun);

    bool FStarted = false;
    std::atomic<bool> FStopRequested{false};
    TDriverThreadPtr FThread;
    quint64 FRun = 0;
    TTaskState FState;
    QString FName;
};

} // namespace morwen
