/*
 * Declares a page that pairs the widgets of its form with one byte buffer, FData, which is private
 * and reaches other code through a read-only accessor.
 */
#pragma once
// "PDF417": a PDF417 code of a data file's bytes, printed by the register.

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TfmPDF417 : public TPage
{
    Q_OBJECT
public:
    explicit TfmPDF417(QWidget *AOwner = nullptr);

    QLineEdit *edtStatus;
    QComboBox *cbColumnCount;
    QSpinBox *seRowCount;
    QComboBox *cbModuleWidth;
    QComboBox *cbSymbolHeight;
    QSpinBox *seErrorCorrectionLevel;
    QComboBox *cbBarcodeAlignment;
    QCheckBox *chbCutPaper;
    QPushButton *btnOpenFile;
    QPushButton *btnPrint;
    QPushButton *btnCutPaper;

    void OpenFile(const QString &FileName);
    // Hands out a reference, not a copy, so it is valid only while the page exists.
    const QByteArray &Data() const { return FData; }

    void btnOpenFileClick();
    void btnPrintClick();
    void btnCutPaperClick();

private:
    QByteArray FData;
};
