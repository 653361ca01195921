#pragma once
// "Полное состояние": one long plain-text report of the device (status, metrics, every table
// field, every register), which can be stopped and saved to a text file.

#include "shell/forms/untPages.h"

#include <functional>

class QPlainTextEdit;

class TfmFullStatus : public TPage
{
    Q_OBJECT
public:
    explicit TfmFullStatus(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnFullEcrStatus;
    QPushButton *btnSaveToFile;
    QPushButton *btnInterrupt;
    // The save dialog (tests replace it): the chosen name, empty when cancelled.
    std::function<QString(QWidget *)> SaveDialog;

    void btnFullEcrStatusClick();
    void btnSaveToFileClick();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    bool FStopFlag = false;
};
