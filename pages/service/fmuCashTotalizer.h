#pragma once
// "Денежные регистры": every cash register, every extended cash register, and the
// synchronisation of the registers with the FN's counters.

#include "shell/forms/untPages.h"

class QPlainTextEdit;

class TfmCashTotalizer : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashTotalizer(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnReadCashRegs;
    QPushButton *btnReadCashRegsEx;
    QPushButton *btnFNCountersSync;
    QPushButton *btnStop;

    void btnReadCashRegsClick();
    void btnReadCashRegsExClick();
    void btnFNCountersSyncClick();

private:
    bool FStopFlag = false;
};
