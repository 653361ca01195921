#pragma once
// The worker of a stress-test page: one driver worker at a time, its stop flag, and the end
// call queued to the page (never a blocking hand-off: the page may be waiting for the worker).

#include "common/NotifyThread.h"

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QTimer;
class TPage;
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class TStressRun
{
public:
    explicit TStressRun(QWidget *Page) : FPage(Page) {}
    // Sets the stop flag and waits for the worker, which ends after its current call.
    ~TStressRun();
    TStressRun(const TStressRun &) = delete;
    TStressRun &operator=(const TStressRun &) = delete;

    // Waits for the previous worker, clears the stop flag and runs Body on a new driver worker.
    // OnEnd runs on the page's thread once Body has returned; what Body threw is shown in the
    // error box first. Nothing runs when the page is gone by then.
    void Start(std::function<void()> Body, std::function<void()> OnEnd);
    void Stop() { FStopFlag.store(true); }
    bool Stopped() const { return FStopFlag.load(); }
    // From Start until OnEnd runs (GUI thread).
    bool Running() const { return FRunning; }

private:
    QWidget *FPage;
    std::atomic<bool> FStopFlag{false};
    bool FRunning = false;
    TDriverThreadPtr FThread;
};

// The row of "Начать" and "Прервать", the page's stop button (off until a run starts).
QHBoxLayout *NewStartStopButtons(TPage *Page, QWidget *Parent, QPushButton *&Start, QPushButton *&Stop);
// The display timer of a run: 300 ms, off.
QTimer *NewDisplayTimer(QObject *Owner);
// The end of a run: the driver lets the link go.
void DisconnectAfterRun();
