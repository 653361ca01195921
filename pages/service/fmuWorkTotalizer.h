#pragma once
// "Операционные регистры": every operation register; three pairs of them show their 32-bit total.

#include "shell/forms/untPages.h"

class QPlainTextEdit;

class TfmWorkTotalizer : public TPage
{
    Q_OBJECT
public:
    explicit TfmWorkTotalizer(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnReadAll;
    QPushButton *btnStop;

    void btnReadAllClick();

private:
    bool FStopFlag = false;
};
