#pragma once
// "Печать реквизитов": the receipt requisites the register prints, as the bits of table 17,
// row 1, field 12, one check box a bit.

#include "shell/forms/untPages.h"

#include <QList>

class QCheckBox;
class QLineEdit;

class TfmPrintCheckAttributeParams : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintCheckAttributeParams(QWidget *AOwner = nullptr);

    QLineEdit *edtValue;
    QPushButton *btnRead;
    QPushButton *btnWrite;

    void btnReadClick();
    void btnWriteClick();
    void CheckBoxClick();

    // The sum of 2^bit over the ticked boxes (bits 0 to 18).
    quint32 GetValue() const;
    // Shows Value and ticks the box of every bit set, without running the boxes' handler.
    void SetValue(quint32 Value);
    // The box standing for this bit, if any.
    QCheckBox *BoxOfBit(int Bit) const;

private:
    // The box of bit N at position N.
    QList<QCheckBox *> FBoxes;
};
