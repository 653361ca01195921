#pragma once
// The fields both linear barcode pages start with: data, type, bar width and height, on rows
// 0..3 of the page's grid.

class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

struct TBarcodeFields
{
    QLineEdit *edtBarcode;
    QComboBox *cbBarcodeType;
    QSpinBox *seBarWidth;
    QSpinBox *seLineNumber;
};

TBarcodeFields AddBarcodeFields(QWidget *Page, QGridLayout *Grid);
