#pragma once
// "Контрольная лента": walks the documents of one shift in the driver's receipt database,
// printing each on the register (the control tape) or listing the receipts with their totals.
// The walks run on the GUI thread and process messages between documents, so "Прервать"
// stops them after the current document; closing the main window stops them first.

#include "pages/service/fmuDBPage.h"

#include <functional>

class TKestrel;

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
    // One walk: stop button on, flag and inputs set, the shift queried; then Next for each
    // document while it succeeds and no stop was asked, OnDocument after each one found. At
    // the end -41 is cleared to success, and a shift found empty is told. Returns the count.
    int Walk(int (TKestrel::*Next)(), const std::function<void(TDriver &)> &OnDocument);

    bool FStopFlag = false;
};
