#pragma once
// A tab of a page's input groups: a grid of fields at the top of a new sheet, free room below.

#include "shell/forms/PageControl.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

// Shrinking: the fields scroll when the tab is given less height than they take.
inline QGridLayout *AddFormSheet(TPageControl *Control, const QString &Caption, int Spacing, bool Shrinking = false)
{
    QWidget *sheet = Shrinking ? Control->AddShrinkingSheet(Caption) : Control->AddSheet(Caption);
    auto *box = static_cast<QBoxLayout *>(sheet->layout());
    box->setContentsMargins(6, 6, 6, 6);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(Spacing);
    box->addLayout(grid);
    box->addStretch(1);
    return grid;
}

// A page of input groups with a column of buttons at its right; the groups take the spare width.
inline void LayOutGroupsAndButtons(QWidget *Page, TPageControl *Control, QLayout *Buttons)
{
    auto *layout = new QHBoxLayout(Page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(Control, 1);
    layout->addLayout(Buttons);
}

// A read-only field showing a result; out of the tab order.
inline QLineEdit *NewOutputEdit(QWidget *Parent, const char *Name)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setMinimumWidth(50);
    return e;
}
