#pragma once
// "Обнуление": the summary reset, the settings reset and the EEPROM initialisation.

#include "shell/forms/untPages.h"

class TfmResetSettings : public TPage
{
    Q_OBJECT
public:
    explicit TfmResetSettings(QWidget *AOwner = nullptr);

    QPushButton *btnResetSummary;
    QPushButton *btnResetSettings;
    QPushButton *btnInitEEPROM;

    void btnResetSummaryClick();
    void btnResetSettingsClick();
    void btnInitEEPROMClick();
};
