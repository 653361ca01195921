#pragma once
// "Поиск устройства": the driver's search for the register; the port and rate found.

#include "shell/forms/untPages.h"

class QPlainTextEdit;

class TfmFindDevice : public TPage
{
    Q_OBJECT
public:
    explicit TfmFindDevice(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnFindDevice;

    void btnFindDeviceClick();
};
