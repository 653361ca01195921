#pragma once
// "Команда": sends one raw device command typed as hex text and shows the raw answer, scans
// the one-byte commands for those the device does not support, and pings a network address
// through the device.

#include "shell/forms/untPages.h"

class QLineEdit;
class QPlainTextEdit;

class TfmCommand : public TPage
{
    Q_OBJECT
public:
    explicit TfmCommand(QWidget *AOwner = nullptr);

    QLineEdit *edtTxData;
    QLineEdit *edtRxData;
    QPushButton *btnSend;
    QPlainTextEdit *memOut;
    QPushButton *btnUnsupportedCommands;
    QLineEdit *edtURL;
    QPushButton *btnPing;
    QLineEdit *edtPingResult;
    QLineEdit *edtPingTime;

    void btnSendClick();
    // Runs on the GUI thread and cannot be stopped; the main window waits for it to close.
    void btnUnsupportedCommandsClick();
    void btnPingClick();
};
