#include "pages/service/StressRun.h"

#include "shell/forms/untRequest.h"

TStressRun::~TStressRun()
{
    Stop();
    FThread.reset();
}

void TStressRun::Start(std::function<void()> Body, std::function<void()> OnEnd)
{
    FThread.reset(); // the end call ran already, so the worker has ended or is about to
    FStopFlag.store(false);
    // The page outlives the worker: destroying the page waits for it (the destructor above),
    // and Qt drops calls queued to an object that is gone.
    QWidget *page = FPage;
    FThread.reset(TDriverThread::CreateThread([Body = std::move(Body), OnEnd = std::move(OnEnd), page](TNotifyThread *) {
        std::exception_ptr error;
        try {
            Body();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(page, [page, error, OnEnd] {
            if (error)
                HandleException(page, error);
            RunHandler(page, OnEnd);
        }, Qt::QueuedConnection);
    }));
    FThread->start();
}
