#pragma once
// "КТ": the goods code of a marked item in the form of FFD 1.05 (FNSendItemCodeData): the kind
// of marking, the code as text or hex, and for a GS1 Data Matrix code its GTIN.

#include "shell/forms/untPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

class TfmFNKTN : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNKTN(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    QComboBox *cbMarkingType;
    QLabel *lblDataInfo;
    QPlainTextEdit *memBarcode;
    QRadioButton *rbASCII;
    QRadioButton *rbHEX;
    QLineEdit *edtGTIN;

    // The GTIN field and the data label follow the chosen kind.
    void cbMarkingTypeChange();
    void btnFNSendItemCodeDataClick();
};
