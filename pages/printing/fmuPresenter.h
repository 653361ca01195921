#pragma once
// "Презентер": the receipt presenter handed out, held or presented with holding, its shutter
// opened and closed, and its paper sensors read.

#include "shell/forms/untPages.h"

class QPlainTextEdit;

class TfmPresenter : public TPage
{
    Q_OBJECT
public:
    explicit TfmPresenter(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnOutputReceipt0;
    QPushButton *btnOutputReceipt1;
    QPushButton *btnOutputReceipt2;
    QPushButton *btnOpenScreen;
    QPushButton *btnCloseScreen;
    QPushButton *btnGetStatus;

    void OutputReceipt(int OutputType);
    void btnOpenScreenClick();
    void btnCloseScreenClick();
    void btnGetStatusClick();
};
