#pragma once
// The worker thread of the long device loops: runs one callable once and ends. The starter
// owns it, learns of its end through finished() (queued to the starter's thread) or a
// Synchronize call, and deletes it before the next run; deletion waits for the end.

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
    // An exception thrown by Method is raised again in the calling worker.
    void Synchronize(const std::function<void()> &Method);

    // Waits for the end, running pending Synchronize calls meanwhile so a worker blocked in
    // one cannot deadlock the waiting thread.
    void WaitFor();

    // What the callable threw, if anything; valid once the thread has ended.
    bool Failed() const;
    QString errorMessage() const;
    std::exception_ptr FatalException() const;

protected:
    void run() override;

private:
    struct SyncCall;

    void RunPendingSync();

    std::atomic<bool> FTerminated{false};
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<SyncCall>> FPending;
    std::exception_ptr FFatalException;
    QString FErrorMessage;
};
