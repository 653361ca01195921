#pragma once
// "2D штрихкод": two-dimensional codes from a string, or from a data file sent to the register
// in 64-byte blocks and printed from a start block with a length.

#include "shell/forms/untPages.h"

#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class Tfm2DBarcode : public TPage
{
    Q_OBJECT
public:
    explicit Tfm2DBarcode(QWidget *AOwner = nullptr);

    QComboBox *cbBarcodeType;
    QSpinBox *seBarcodeDataLength;
    QSpinBox *seStartBlockNumber;
    std::array<QSpinBox *, 5> seBarcodeParameter;
    std::array<QLabel *, 5> lblBarcodeParameter;
    QComboBox *cbBarcodeAlignment;
    QCheckBox *chkDelayedPrint;
    QCheckBox *chbCutPaper;
    QLineEdit *edtBarcode;
    QLineEdit *edtStatus;
    QPushButton *btnOpenFile;
    QPushButton *btnLoadData;
    QPushButton *btnPrintFile;
    QPushButton *btnPrintString;

    // The five captions of the type at that list position; a position above 4 changes nothing.
    void SetParams(int Index);
    // The data of a file, as "Открыть файл" reads it.
    void OpenFile(const QString &FileName);
    const QByteArray &Data() const { return FData; }

    void btnOpenFileClick();
    void btnLoadDataClick();
    void btnPrintFileClick();
    void btnPrintStringClick();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void SetBarcodeParams();
    void CutPaper();

    std::array<QStringList, 5> FParameters; // captions of the five types
    QByteArray FData;
};
