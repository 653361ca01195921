#pragma once
// "Тесты": printing under the port lock with statistics (several programs may run it against
// one register at once), the print-speed test and the font test.

#include "shell/forms/untPages.h"

#include <functional>

class QCheckBox;
class QLabel;
class QSpinBox;

class TfmPrintTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintTest(QWidget *AOwner = nullptr);

    QCheckBox *chbStopOnError;
    QPushButton *btnStartPrintWithLock;
    QPushButton *btnStopPrintWithLock;
    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblTxSpeed;
    QLabel *lblErrRate;
    QLabel *lblTimeLeft;
    QLabel *lblCommandTime;
    QSpinBox *sePrintCount;
    QPushButton *btnSpeedPrintTest;
    QPushButton *btnStopSpeedPrintTest;
    QLabel *lblSpeedPrinting;
    QPushButton *btnFontPrintTest;

    void btnStartPrintWithLockClick();
    void btnStopClick() { StopFlag = true; }
    void btnSpeedPrintTestClick();
    void btnFontPrintTestClick();

    // The clock of the tests: milliseconds since some start, and a pause that keeps the window
    // alive. Tests put a simulated clock here.
    std::function<qint64()> Ticks;
    std::function<void(int)> Wait;
    // The lock request of the lock test (the driver's LockPort; tests make it fail).
    std::function<int()> LockPort;

    // The framed tests leave the lock test's start button off while it runs.
    void EnableButtons(bool Value) override;

private:
    bool StopFlag = false;
    bool FLockRunning = false;
};
