#pragma once
// "Штрихкод 2": barcodes drawn by the printer's own generator, one chosen or a sample of every
// symbology it knows; then feed and cut and a full-width printed line.

#include "shell/forms/untPages.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// One sample of the print-all run: caption printed above, data, code of the symbology.
struct TBarcodeParams
{
    QString Text;
    QString Barcode;
    int BarcodeType = 0;
};

// The 17 samples in their printing order.
const QList<TBarcodeParams> &BarcodeSamples();

class TfmPrintBarcodePrinter : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBarcodePrinter(QWidget *AOwner = nullptr);
    void Initialize() override;

    QLineEdit *edtBarcode;
    QComboBox *cbBarcodeType;
    QSpinBox *seBarWidth;
    QSpinBox *seLineNumber;
    QSpinBox *seFontType;
    QSpinBox *seHRIPosition;
    QCheckBox *chbCutPaper;
    QCheckBox *chbPrintMaxWidth;
    QPushButton *btnPrintBarcode;
    QPushButton *btnPrintAll;

    void btnPrintBarcodeClick();
    void btnPrintAllClick();

private:
    void SetCommonParams();
    void PrintBarcode(const TBarcodeParams &Params);
    void Finish();
};
