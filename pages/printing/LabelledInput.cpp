#include "pages/printing/LabelledInput.h"

#include "shell/core/LangUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

void AddLabelled(QWidget *Page, QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input)
{
    auto *label = new QLabel(N_(Caption), Page);
    label->setBuddy(Input);
    Input->setAccessibleName(label->text());
    Grid->addWidget(label, Row, Column);
    Grid->addWidget(Input, Row, Column + 1);
}

QSpinBox *NewSpinBox(QWidget *Page, const char *Name, int Min, int Max, int Value)
{
    auto *Box = new QSpinBox(Page);
    Box->setObjectName(QString::fromLatin1(Name));
    Box->setRange(Min, Max);
    Box->setValue(Value);
    return Box;
}
