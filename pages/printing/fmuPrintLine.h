#pragma once
// "Линия": one raster line given as hex bytes printed a number of times, and a solid black
// line of a chosen width.

#include "pages/printing/PrintFlagBoxes.h"
#include "shell/forms/untPages.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TfmPrintLine : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintLine(QWidget *AOwner = nullptr);

    TPrintFlagBoxes Flags;
    QLineEdit *edtLineData;
    QSpinBox *seLineNumber;
    QCheckBox *chbLineSwapBytes;
    QSpinBox *seLineCount;
    QSpinBox *seByteCount;
    QPushButton *btnPrintLine;
    QPushButton *btnPrintBlackLine;

    void btnPrintLineClick();
    void btnPrintBlackLineClick();
};
