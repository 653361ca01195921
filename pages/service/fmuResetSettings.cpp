/*
 * Lays out three request buttons, each bound to a handler that makes one driver call without
 * parameters. The handlers share no state and can be used in any order.
 */
#include "pages/service/fmuResetSettings.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QLabel>

// None of the buttons asks for confirmation or checks the result: the status panel shows it.
TfmResetSettings::TfmResetSettings(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmResetSettings"));
    setWindowTitle(N_("Обнуление"));

    auto *grid = new QGridLayout(this);
    // Stores the new button in the given member and puts it in a fixed row. The rows are explicit
    // because the note below must land in row 2, beside the EEPROM button.
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmResetSettings::*handler)(), int row) {
        btn = NewRequestButton(this, name, caption, hint, handler);
        grid->addWidget(btn, row, 0);
    };
    add(btnResetSummary, "btnResetSummary", N_NOOP("Общее гашение"), "ResetSummary", &TfmResetSettings::btnResetSummaryClick, 0);
    add(btnResetSettings, "btnResetSettings", N_NOOP("Технологическое обнуление"), "ResetSettings",
        &TfmResetSettings::btnResetSettingsClick, 1);
    add(btnInitEEPROM, "btnInitEEPROM", N_NOOP("Инициализировать EEPROM"), "InitEEPROM", &TfmResetSettings::btnInitEEPROMClick, 2);
    auto *note = new QLabel(N_("(для Белорусского ФР)"), this);
    note->setObjectName(QStringLiteral("lblInitEEPROM"));
    grid->addWidget(note, 2, 1);
    // The empty column 2 and row 3 take all spare space, which keeps the buttons packed in the top
    // left corner.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

void TfmResetSettings::btnResetSummaryClick() { Driver().ResetSummary(); }

void TfmResetSettings::btnResetSettingsClick() { Driver().ResetSettings(); }

void TfmResetSettings::btnInitEEPROMClick() { Driver().InitEEPROM(); }
