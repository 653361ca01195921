/*
 * Opens the cash drawer whose number stands in the spin box, through the shared driver.
 */
#include "pages/service/fmuCashDrawer.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"

#include <QGridLayout>
#include <QSpinBox>

TfmCashDrawer::TfmCashDrawer(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmCashDrawer"));
    setWindowTitle(N_("Денежный ящик"));

    auto *grid = new QGridLayout(this);
    int row = 0;
    seDrawer = NewSpin(this, "seDrawer", 0);
    seDrawer->setAccessibleName(GetRes("Номер денежного ящика:"));
    AddGridRow(this, grid, row, "Номер денежного ящика:", seDrawer);
    btnOpenDrawer = NewRequestButton(this, "btnOpenDrawer", "Открыть денежный ящик", "OpenDrawer",
                                     &TfmCashDrawer::btnOpenDrawerClick);
    grid->addWidget(btnOpenDrawer, row++, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    // row now points below the button; the stretch there keeps the controls at the top.
    grid->setRowStretch(row, 1);
}

void TfmCashDrawer::btnOpenDrawerClick()
{
    // OpenDrawer takes no argument, so the number must be in the driver before the call.
    Driver().DrawerNumber = seDrawer->value();
    Driver().OpenDrawer();
}
