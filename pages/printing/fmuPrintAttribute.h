#pragma once
// "Реквизиты": printing a document attribute by number, or every number 0..255 in turn.

#include "shell/forms/untPages.h"

class QPlainTextEdit;
class QSpinBox;

class TfmPrintAttribute : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintAttribute(QWidget *AOwner = nullptr);

    QSpinBox *seAttributeNumber;
    QPlainTextEdit *memAttribute;
    QPushButton *btnPrintAttribute;
    QPushButton *btnPrintAttributes;

    void btnPrintAttributeClick();
    void btnPrintAttributesClick();
};
