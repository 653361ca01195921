#pragma once
// Runs a piece of driver code on another thread and reports what it threw: on a plain thread
// (which the programs' Driver() refuses) or on a driver worker (TDriverThread).

#include "common/NotifyThread.h"

#include <QThread>
#include <functional>
#include <memory>

// The message of the EDriverThreadError raised on a plain thread; empty when none was.
inline QString RefusalOnPlainThread(const std::function<void()> &body)
{
    QString refusal;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            body();
        } catch (const EDriverThreadError &e) {
            refusal = QString::fromUtf8(e.what());
        }
    }));
    thread->start();
    thread->wait();
    return refusal;
}

// The error message of body run on a driver worker; empty when it succeeded.
inline QString ErrorOnDriverWorker(const std::function<void()> &body)
{
    TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *) { body(); }));
    worker->start();
    worker->WaitFor();
    if (!worker->Failed())
        return QString();
    const QString message = worker->errorMessage();
    return message.isEmpty() ? QStringLiteral("failed") : message;
}
