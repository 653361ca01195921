#include "pages/service/StressRun.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untPages.h"
#include "shell/forms/untRequest.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

TStressRun::~TStressRun()
{
    Stop();
    FThread.Free();
}

void TStressRun::Start(std::function<void()> Body, std::function<void()> OnEnd)
{
    FThread.reset(); // the end call ran already, so the worker has ended or is about to
    FStopFlag.store(false);
    // The page, and this run with it, outlives the worker: destroying the page waits for it (the
    // destructor above), and Qt drops calls queued to an object that is gone.
    QWidget *page = FPage;
    FThread.reset(TDriverThread::CreateThread([this, Body = std::move(Body), OnEnd = std::move(OnEnd), page](TNotifyThread *) {
        std::exception_ptr error;
        try {
            Body();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(page, [this, page, error, OnEnd] {
            FRunning = false;
            if (error)
                HandleException(page, error);
            RunHandler(page, OnEnd);
        }, Qt::QueuedConnection);
    }));
    FRunning = true;
    FThread->start();
}

QHBoxLayout *NewStartStopButtons(TPage *Page, QWidget *Parent, QPushButton *&Start, QPushButton *&Stop)
{
    Start = new QPushButton(N_("Начать"), Parent);
    Start->setObjectName(QStringLiteral("btnStart"));
    Stop = new QPushButton(N_("Прервать"), Parent);
    Stop->setObjectName(QStringLiteral("btnStop"));
    Page->AddStopButton(Stop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Start);
    buttons->addWidget(Stop);
    buttons->addStretch(1);
    return buttons;
}

QTimer *NewDisplayTimer(QObject *Owner)
{
    auto *timer = new QTimer(Owner);
    timer->setInterval(300);
    return timer;
}

void DisconnectAfterRun()
{
    TDriver &drv = Driver();
    auto lock = drv.Lock();
    drv.Disconnect();
}
