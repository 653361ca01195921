#pragma once
// "Тест": a receipt stress test. A driver worker repeats a cycle of printed lines, a cut,
// the cash registers 193 to 208 and a receipt opened and cancelled.

#include "pages/service/StressRun.h"
#include "shell/forms/untPages.h"

#include <QMutex>
#include <atomic>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

class TfmTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmTest(QWidget *AOwner = nullptr);

    QLineEdit *edtCount;
    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblError;
    QCheckBox *chbStopOnError;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QTimer *Timer;

    void btnStartClick();
    void btnStopClick();
    void TimerTimer();
    // The end call of the worker, on the GUI thread.
    void ThreadTerminated();

    quint64 RepCount() const { return FRepCount.load(); }
    quint64 ErrCount() const { return FErrCount.load(); }

    // Text of a printed line: 0 to 39 characters, each one of the 20 letters "А" to "У".
    static QString RandomLine();

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void ReceiptLoop();
    // One cycle; true when a failing call ends the test.
    bool RunCycle();
    // Counts a failing call (code not 0) and keeps its text; true when the test ends on it.
    bool Failed(int Code);

    std::atomic<quint64> FRepCount{0};
    std::atomic<quint64> FErrCount{0};
    std::atomic<int> FResultCode{0};
    QMutex FDescriptionLock;
    QString FResultDescription;
    qint64 FTotalCount = 0;
    bool FStopOnError = false;
    // Last: destroyed first, it stops the worker and waits for it while the counters still exist.
    TStressRun FRun{this};
};
