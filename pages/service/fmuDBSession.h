#pragma once
// "Контрольная лента": walks the documents of one shift in the driver's receipt database,
// printing each on the register (the control tape) or listing the receipts with their totals.
// The walks run on the GUI thread and process messages between documents, so "Прервать"
// stops them after the current document; closing the main window stops them first.

#include "pages/service/fmuDBPage.h"

class TfmDBSession : public TfmDBPage
{
    Q_OBJECT
public:
    explicit TfmDBSession(QWidget *AOwner = nullptr);

    QLineEdit *edtSessionNumber;
    QPushButton *btnDBPrintKL;
    QPushButton *btn1;
    QPushButton *btnStopPrintKL;

    void btnDBPrintKLClick();
    void btn1Click();
    void btnStopPrintKLClick();

Q_SIGNALS:
    // A document of the walk was printed or counted; Count so far.
    void documentDone(int Count);

private:
    // The walks' common start: stop button on, flag and inputs set, the shift queried.
    // False when the query failed (the status panel shows why).
    bool StartWalk();
    // The walk's end: -41 is cleared to success; the message only for a shift found empty.
    void EndWalk(int Result, int Count);

    bool FStopFlag = false;
};
