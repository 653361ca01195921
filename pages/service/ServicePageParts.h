#pragma once
// Parts the link and service pages share: their request buttons and the lists of COM ports
// and baud rates.

#include "shell/core/LangUtils.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// A button named Name whose click runs Handler through the request helper; the hint names the
// driver operation it calls.
template <class Form>
QPushButton *NewRequestButton(Form *Owner, QWidget *Parent, const char *Name, const char *Caption, const QString &Hint,
                              void (Form::*Handler)())
{
    auto *btn = new QPushButton(N_(Caption), Parent);
    btn->setObjectName(QString::fromLatin1(Name));
    btn->setToolTip(Hint);
    connectRequest(btn, Owner, Handler);
    return btn;
}

template <class Form>
QPushButton *NewRequestButton(Form *Owner, const char *Name, const char *Caption, const char *Hint,
                              void (Form::*Handler)())
{
    return NewRequestButton(Owner, Owner, Name, Caption, QString::fromLatin1(Hint), Handler);
}

// A labelled input on the next row of the grid (the label is the input's buddy); Extra, when
// given, in the third column, otherwise the input spans it.
inline void AddGridRow(QWidget *Owner, QGridLayout *Grid, int &Row, const char *Caption, QWidget *Input,
                       QWidget *Extra = nullptr)
{
    auto *label = new QLabel(N_(Caption), Owner);
    label->setBuddy(Input);
    Grid->addWidget(label, Row, 0);
    Grid->addWidget(Input, Row, 1, 1, Extra ? 1 : 2);
    if (Extra)
        Grid->addWidget(Extra, Row, 2);
    ++Row;
}

// "COM1" to "COM256", each item carrying its number.
inline void FillComNumbers(QComboBox *Box)
{
    Box->clear();
    for (int n = 1; n <= 256; ++n)
        Box->addItem(QStringLiteral("COM%1").arg(n), n);
}

// The driver's baud-rate codes: the item's position is the code; 115200 (6) selected.
inline void FillBaudRates(QComboBox *Box)
{
    Box->clear();
    for (const char *rate : {"2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"})
        Box->addItem(QString::fromLatin1(rate));
    Box->setCurrentIndex(6);
}
