#pragma once
// "Буфер": the register's print buffer: its line counts, one line by number, all of it, and
// clearing it.

#include "shell/forms/untPages.h"

class QComboBox;
class QPlainTextEdit;
class QSpinBox;

class TfmPrintBuffer : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBuffer(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QSpinBox *seLineNumber;
    QComboBox *cbPrintBufferFormat;
    QPushButton *btnReadPrintBufferLineNumber;
    QPushButton *btnReadPrintBufferLine;
    QPushButton *btnReadPrintBuffer;
    QPushButton *btnClearPrintBuffer;
    QPushButton *btnClear;
    QPushButton *btnStop;

    void btnReadPrintBufferLineNumberClick();
    void btnReadPrintBufferLineClick();
    void btnReadPrintBufferClick();
    void btnClearPrintBufferClick();

private:
    bool FStopFlag = false;
};
