#pragma once
// A tab of a page's input groups: a grid of fields at the top of a new sheet, free room below.

#include "shell/forms/PageControl.h"

#include <QBoxLayout>
#include <QGridLayout>

inline QGridLayout *AddFormSheet(TPageControl *Control, const QString &Caption, int Spacing)
{
    QWidget *sheet = Control->AddSheet(Caption);
    auto *box = static_cast<QBoxLayout *>(sheet->layout());
    box->setContentsMargins(6, 6, 6, 6);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(Spacing);
    box->addLayout(grid);
    box->addStretch(1);
    return grid;
}
