#pragma once
// "Минимизация ЭФ": the mask of tags the register leaves out of (or adds to) the electronic
// form of its documents, table 17, row 1, field 28, shown as one check box a bit.

#include "shell/forms/untPages.h"

#include <QList>

class QCheckBox;
class QLineEdit;

class TfmMinimizeEF : public TPage
{
    Q_OBJECT
public:
    explicit TfmMinimizeEF(QWidget *AOwner = nullptr);

    QLineEdit *edtValue;
    // The boxes with their bit number in the property "Tag".
    QList<QCheckBox *> Boxes;
    QCheckBox *BoxOfBit(int Bit) const;

    // The sum of 2 to the bit of each ticked box.
    int GetValue() const;
    // Shows the value and ticks the boxes of its bits; the boxes' signals stay blocked meanwhile.
    void SetValue(int Value);

    void btnReadValueClick();
    void btnWriteValueClick();
};
