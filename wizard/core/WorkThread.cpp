#include "wizard/core/WorkThread.h"

#include "common/NotifyThread.h"

namespace morwen {

TWorkThread::TWorkThread(QObject *parent) : QObject(parent) {}

TWorkThread::~TWorkThread()
{
    OnCompleted = nullptr;
    Stop();
    FThread.Free();
}

void TWorkThread::Execute()
{
    FThread.reset();
    const quint64 run = ++FRun;
    // Started from here, not from the thread's first step: a Stop right after Execute holds.
    FStarted = true;
    FStopRequested = false;
    FThread.reset(TDriverThread::CreateThread([this](TNotifyThread *) {
        try {
            DoExecute();
        } catch (const std::exception &e) {
            // DoExecute ends the state itself; this is the last guard of the thread.
            FState.Stop(QString::fromUtf8(e.what()), false);
        }
    }));
    // Queued: the completion runs on this object's (the GUI) thread.
    connect(FThread.get(), &QThread::finished, this, [this, run] { Completed(run); }, Qt::QueuedConnection);
    FThread->start();
}

void TWorkThread::Completed(quint64 ARun)
{
    // A finished signal of an earlier run, delivered after a new Execute, is not this run's end.
    if (ARun != FRun)
        return;
    FStarted = false;
    if (OnCompleted)
        OnCompleted(this);
}

void TWorkThread::Stop()
{
    if (!FStarted)
        return;
    FStopRequested = true;
    FState.Stop(QStringLiteral("Операция прервана"), false);
    Cancel();
    if (FThread) {
        FThread->Terminate();
        FThread->WaitFor();
    }
}

void TWorkThread::Cancel()
{
    FState.SetText(QStringLiteral("Операция отменяется..."));
    if (FThread)
        FThread->WaitFor();
}

} // namespace morwen
