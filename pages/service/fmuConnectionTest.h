#pragma once
// "Проверка связи": a link stress test that repeats a status query on a driver worker as fast
// as the register answers, and a print-timing test of 100 lines on the GUI thread.

#include "pages/service/StressRun.h"
#include "shell/forms/untPages.h"

#include <QElapsedTimer>
#include <atomic>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

class TfmConnectionTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget *AOwner = nullptr);

    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblSpeed;
    QLabel *lblErrRate;
    QLabel *lblTestTime;
    QLabel *lblCommandTime;
    QCheckBox *chkCheckFM;
    QCheckBox *chkUseShortStatus;
    QCheckBox *chbStopOnError;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QPushButton *btnConnectionTest;
    QLineEdit *edtTestTime;
    QTimer *Timer;

    // "Начать" stays off while a run goes on: only the run's end turns it on.
    void EnableButtons(bool Value) override;
    void btnStartClick();
    void btnStopClick();
    void btnConnectionTestClick();
    void TimerTimer();
    // The end call of the worker, on the GUI thread.
    void ThreadTerminated();

    quint64 RepCount() const { return FRepCount.load(); }
    quint64 ErrCount() const { return FErrCount.load(); }
    int ResultCode() const { return FResultCode.load(); }

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void LinkLoop();

    // Written by the worker, read by the timer.
    std::atomic<quint64> FRepCount{0};
    std::atomic<quint64> FErrCount{0};
    std::atomic<int> FResultCode{0};
    std::atomic<quint64> FTimeLeft{0};
    std::atomic<quint64> FSpeed{0};
    std::atomic<double> FErrRate{0};
    // Mirrors of the boxes the worker reads at every cycle.
    std::atomic<bool> FCheckFM{false};
    std::atomic<bool> FUseShortStatus{false};
    bool FStopOnError = false;
    QElapsedTimer FTickCount; // monotonic
    // Last: destroyed first, it stops the worker and waits for it while the counters still exist.
    TStressRun FRun{this};
};
