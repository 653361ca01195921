/*
 * Builds a form with an attribute number and a text, and sends them to the driver either once or
 * as a sweep over the whole number range. Both handlers pass their input through AttributeNumber
 * and AttributeValue and then call PrintAttribute, holding the driver lock throughout. The single
 * print takes both values from the form; the sweep uses neither.
 */
#include "pages/printing/fmuPrintAttribute.h"

#include "pages/printing/MemoLimit.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

constexpr int MaxTextLength = 4096;

} // namespace

TfmPrintAttribute::TfmPrintAttribute(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintAttribute"));
    setWindowTitle(N_("Реквизиты"));

    auto *grid = new QGridLayout(this);
    auto *lblNumber = new QLabel(N_("Номер реквизита, 0..255:"), this);
    seAttributeNumber = NewSpin(this, "seAttributeNumber", 1);
    lblNumber->setBuddy(seAttributeNumber);
    auto *lblValue = new QLabel(N_("Значение реквизита:"), this);
    memAttribute = new QPlainTextEdit(QStringLiteral("test1"), this);
    memAttribute->setObjectName(QStringLiteral("memAttribute"));
    lblValue->setBuddy(memAttribute);
    LimitMemoLength(memAttribute, MaxTextLength);

    btnPrintAttribute = new QPushButton(N_("Печать реквизита"), this);
    btnPrintAttribute->setObjectName(QStringLiteral("btnPrintAttribute"));
    btnPrintAttribute->setToolTip(QStringLiteral("PrintAttribute"));
    btnPrintAttributes = new QPushButton(N_("Печать реквизитов"), this);
    btnPrintAttributes->setObjectName(QStringLiteral("btnPrintAttributes"));
    btnPrintAttributes->setToolTip(QStringLiteral("PrintAttribute"));
    connectRequest(btnPrintAttribute, this, &TfmPrintAttribute::btnPrintAttributeClick);
    connectRequest(btnPrintAttributes, this, &TfmPrintAttribute::btnPrintAttributesClick);

    grid->addWidget(lblNumber, 0, 0);
    grid->addWidget(seAttributeNumber, 0, 1);
    grid->addWidget(btnPrintAttribute, 0, 2);
    grid->addWidget(btnPrintAttributes, 1, 2);
    grid->addWidget(lblValue, 1, 0);
    // The memo spans all three columns, and its row takes the spare height.
    grid->addWidget(memAttribute, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void TfmPrintAttribute::btnPrintAttributeClick()
{
    TDriver &drv = Driver();
    // Held until the handler returns, so that the two inputs and the command that uses them stay
    // under one lock.
    const auto lock = drv.Lock();
    drv.AttributeNumber = seAttributeNumber->value();
    drv.AttributeValue = memAttribute->toPlainText();
    drv.PrintAttribute();
}

// Every number the protocol can carry, whatever the register answers to each.
void TfmPrintAttribute::btnPrintAttributesClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    // The result is not looked at, so a refused number does not end the run: 256 commands go out,
    // 0 to 255, under one lock.
    for (int number = 0; number <= 255; ++number) {
        drv.AttributeNumber = number;
        // A single space goes out as the value for each number, whatever the memo holds.
        drv.AttributeValue = QStringLiteral(" ");
        drv.PrintAttribute();
    }
}
