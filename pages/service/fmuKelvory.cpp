/*
 * Turns an error code entered in a spin box into the driver's text for it. The click handler sets
 * the driver's ErrorCode, calls ReadErrorDescription and copies ErrorDescription to the read-only
 * field when the result is 0. The driver's properties serve as both the input and the output of
 * the call.
 */
#include "pages/service/fmuKelvory.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

TfmKelvory::TfmKelvory(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmKelvory"));
    setWindowTitle(QStringLiteral("Kelvory"));

    auto *grid = new QGridLayout(this);
    int row = 0;
    edtErrorCode = NewSpin(this, "edtErrorCode", 0);
    edtErrorCode->setAccessibleName(GetRes("Код ошибки:"));
    AddGridRow(this, grid, row, "Код ошибки:", edtErrorCode);
    edtErrorDescription = new QLineEdit(this);
    edtErrorDescription->setObjectName(QStringLiteral("edtErrorDescription"));
    edtErrorDescription->setReadOnly(true);
    edtErrorDescription->setAccessibleName(GetRes("Описание:"));
    AddGridRow(this, grid, row, "Описание:", edtErrorDescription);
    btnReadErrorDescription = NewRequestButton(this, "btnReadErrorDescription", "Получить описание ошибки",
                                               "ReadErrorDescription", &TfmKelvory::btnReadErrorDescriptionClick);
    grid->addWidget(btnReadErrorDescription, row++, 0, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // After row++ this is the empty row below the button; it takes the spare height and keeps the
    // inputs at the top.
    grid->setRowStretch(row, 1);
}

void TfmKelvory::btnReadErrorDescriptionClick()
{
    TDriver &drv = Driver();
    // ReadErrorDescription takes no argument, so the code has to be in the property before the
    // call.
    drv.ErrorCode = edtErrorCode->value();
    // On failure the field keeps what it showed.
    if (drv.ReadErrorDescription() == 0)
        edtErrorDescription->setText(drv.ErrorDescription);
}
