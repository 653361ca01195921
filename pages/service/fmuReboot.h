/*
 * Declares a page whose one button asks the driver to reboot the register.
 */
#pragma once
// "Перезагрузка": restarts the register.

#include "shell/forms/untPages.h"

class TfmReboot : public TPage
{
    Q_OBJECT
public:
    explicit TfmReboot(QWidget *AOwner = nullptr);

    QPushButton *btnReboot;

    void btnRebootClick();
};
