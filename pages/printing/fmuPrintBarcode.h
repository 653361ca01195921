#pragma once
// "Штрихкод": linear and some 2D codes drawn by the register as graphics or raster lines,
// and EAN-13 by its own command; then a full-width test line and feed and cut.

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TfmPrintBarcode : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBarcode(QWidget *AOwner = nullptr);
    void Initialize() override;

    QLineEdit *edtBarcode;
    QComboBox *cbBarcodeType;
    QSpinBox *seBarWidth;
    QSpinBox *seLineNumber;
    QSpinBox *seFirstLineNumber;
    QComboBox *cbBarcodeAlignment;
    QComboBox *cbPrintBarcodeText;
    QCheckBox *chbLineSwapBytes;
    QCheckBox *chbCutPaper;
    QCheckBox *chbPrintMaxWidth;
    QPushButton *btnPrintBarcodeGraph;
    QPushButton *btnPrintBarcodeLine;
    QPushButton *btnPrintBarcode;

    void btnPrintBarcodeGraphClick();
    void btnPrintBarcodeLineClick();
    void btnPrintBarcodeClick();
};
