#pragma once
// Progress and result of one background task: written by the task's thread, polled by the
// page's timer. Flags and counters are atomics; texts go through a lock.

#include "wizard/core/MorwenErrors.h"
#include "wizard/core/ThreadString.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <atomic>

namespace morwen {

// The silent abort of a task, with the text the task ends on.
class ETaskAbort : public EAbort
{
public:
    explicit ETaskAbort(const QString &AMessage) : FMessage(AMessage) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

class TTaskState
{
public:
    QString Text() const { return FText.Value(); }
    void SetText(const QString &AText) { FText.SetValue(AText); }
    QString SuccessText() const;
    void SetSuccessText(const QString &AText);
    QString FailedInfo() const;

    bool IsRunning() const { return FIsRunning; }
    bool StopFlag() const { return FStopFlag; }
    bool Completed() const { return FCompleted; }
    bool Succeeded() const { return FSucceeded; }
    bool UserCancelled() const { return FUserCancelled; }
    int ItemNumber() const { return FItemNumber; }
    int ItemCount() const { return FItemCount; }
    int ErrorCount() const { return FErrorCount; }
    int DataSize() const { return FDataSize; }
    int DataSpeed() const { return FDataSpeed; }
    QDateTime StartTime() const;
    // Milliseconds since Start, on a monotonic clock.
    qint64 ElapsedMs() const;

    void Start(int AItemCount);
    // Raises the silent abort "Операция отменена" once a stop is asked.
    void CheckStopFlag() const;
    // Ends the task with AText. Once the operator has cancelled, the cancelled state stays:
    // an outcome that arrives later (a connection attempt that ran on) does not replace it.
    void Stop(const QString &AText, bool ASucceeded);
    void Success();
    void UserCancel();
    void StepProgress(int ACount) { FItemNumber += ACount; }

private:
    TThreadString FText;
    std::atomic<int> FDataSize{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FCompleted{false};
    std::atomic<int> FItemNumber{0};
    std::atomic<int> FItemCount{0};
    std::atomic<bool> FSucceeded{false};
    std::atomic<int> FDataSpeed{0};
    std::atomic<bool> FIsRunning{false};
    std::atomic<int> FErrorCount{0};
    std::atomic<bool> FUserCancelled{false};
    // Guards the texts below, the start time and the stop decision.
    mutable QMutex FLock;
    QDateTime FStartTime;
    QElapsedTimer FTimer;
    QString FFailedInfo;
    QString FSuccessText;
};

} // namespace morwen
