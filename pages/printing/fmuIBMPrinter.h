#pragma once
// "Принтер IBM": the short and the long status of a register in IBM printer mode, each status
// byte decoded bit by bit.

#include "shell/forms/untPages.h"

class QPlainTextEdit;

class TfmIBMPrinter : public TPage
{
    Q_OBJECT
public:
    explicit TfmIBMPrinter(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnShortStatus;
    QPushButton *btnLongStatus;
    QPushButton *btnClear;

    void btnShortStatusClick();
    void btnLongStatusClick();
};
