/*
 * Holds the state of one background task for the thread that runs it and the page that watches it.
 * Start resets the run, CheckStopFlag lets the task notice a stop, and Stop, Success or UserCancel
 * end it. Stop decides the outcome under FLock; after an operator's cancel it leaves the flags
 * alone until the next Start.
 */
#include "wizard/core/TaskState.h"

namespace morwen {

namespace {
const QString kCancelled = QStringLiteral("Операция отменена");
}

QString TTaskState::SuccessText() const
{
    QMutexLocker lock(&FLock);
    return FSuccessText;
}

void TTaskState::SetSuccessText(const QString &AText)
{
    QMutexLocker lock(&FLock);
    FSuccessText = AText;
}

QString TTaskState::FailedInfo() const
{
    QMutexLocker lock(&FLock);
    return FFailedInfo;
}

QDateTime TTaskState::StartTime() const
{
    QMutexLocker lock(&FLock);
    return FStartTime;
}

qint64 TTaskState::ElapsedMs() const
{
    QMutexLocker lock(&FLock);
    return FTimer.isValid() ? FTimer.elapsed() : 0;
}

void TTaskState::Start(int AItemCount)
{
    // The progress text and FSuccessText are not reset, so a success text set before Start
    // survives it.
    QMutexLocker lock(&FLock);
    FDataSize = 0;
    FDataSpeed = 0;
    FStartTime = QDateTime::currentDateTime();
    FCompleted = false;
    FSucceeded = false;
    FStopFlag = false;
    FTimer.start();
    FIsRunning = true;
    FItemNumber = 0;
    FErrorCount = 0;
    FItemCount = AItemCount;
    FUserCancelled = false;
    FFailedInfo.clear();
}

void TTaskState::CheckStopFlag() const
{
    if (FStopFlag)
        throw ETaskAbort(kCancelled);
}

void TTaskState::Stop(const QString &AText, bool ASucceeded)
{
    QMutexLocker lock(&FLock);
    if (FUserCancelled) {
        // The task's own end after the operator's cancel: the page shows the cancel.
        FText.SetValue(kCancelled);
        return;
    }
    FText.SetValue(AText);
    FStopFlag = true;
    FCompleted = true;
    FSucceeded = ASucceeded;
    FIsRunning = false;
    if (!ASucceeded)
        FFailedInfo = AText;
}

void TTaskState::Success() { Stop(SuccessText(), true); }

void TTaskState::UserCancel()
{
    // Has to come before FUserCancelled is set, or Stop would return early and leave the task
    // marked as running. It also has to run before the lock is taken, as this QMutex is not
    // recursive.
    Stop(kCancelled, false);
    QMutexLocker lock(&FLock);
    FUserCancelled = true;
    FFailedInfo = QStringLiteral("Операция отменена пользователем");
}

} // namespace morwen
