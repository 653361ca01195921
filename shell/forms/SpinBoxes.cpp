/*
 * Builds the pages' integer spin boxes; both NewSpin forms end in NewSpinBox.
 */
#include "shell/forms/SpinBoxes.h"

#include <QSpinBox>

#include <limits>

QSpinBox *NewSpinBox(QWidget *Parent, const char *Name, int Min, int Max, int Value)
{
    auto *box = new QSpinBox(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    // The range comes before the value: a new box runs from 0 to 99, so setValue(250) would be cut
    // to 99.
    box->setRange(Min, Max);
    box->setValue(Value);
    return box;
}

QSpinBox *NewSpin(QWidget *Parent, const char *Name, int Value)
{
    return NewSpinBox(Parent, Name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Value);
}

QSpinBox *NewSpin(QWidget *Parent, const char *Name, const char *Hint, int Value)
{
    QSpinBox *box = NewSpin(Parent, Name, Value);
    box->setToolTip(QString::fromLatin1(Hint));
    return box;
}
