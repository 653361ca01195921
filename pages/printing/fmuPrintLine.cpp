/*
 * Prints a raster line repeatedly, with its bytes either typed as hex or generated as a solid
 * black line. Both handlers fill the driver's line properties and finish with the same PrintLine
 * call; they differ in the source of the bytes. The hex one also sends the print flags and the
 * byte swap setting, while the black one first finds out how many bytes fit on a line.
 */
#include "pages/printing/fmuPrintLine.h"

#include "pages/printing/LabelledInput.h"
#include "pages/printing/core/ImageRaster.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintLine::TfmPrintLine(QWidget *AOwner) : TPage(AOwner), Flags(this)
{
    setObjectName(QStringLiteral("fmPrintLine"));
    setWindowTitle(N_("Линия"));

    auto labelled = [this](QGridLayout *grid, int row, const char *caption, QWidget *input) {
        AddLabelled(this, grid, row, 0, caption, input);
    };
    // Both buttons share one caption, so the object name and the handler are what tell them apart.
    auto button = [this](QPushButton *&btn, const char *name, const char *hint, void (TfmPrintLine::*handler)()) {
        btn = new QPushButton(N_("Печать линии"), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        connectRequest(btn, this, handler);
    };

    auto *anyBox = new QGroupBox(N_("Печать произвольной линии"), this);
    auto *any = new QGridLayout(anyBox);
    edtLineData = new QLineEdit(QStringLiteral("FF FF FF FF FF FF FF FF FF FF FF FF "), anyBox);
    edtLineData->setObjectName(QStringLiteral("edtLineData"));
    labelled(any, 0, N_NOOP("Данные линии:"), edtLineData);
    seLineNumber = NewSpinBox(this, "seLineNumber", 1, 65535, 10);
    labelled(any, 1, N_NOOP("Количество, 0..65535:"), seLineNumber);
    chbLineSwapBytes = new QCheckBox(N_("Переворачивать байты"), anyBox);
    chbLineSwapBytes->setObjectName(QStringLiteral("chbLineSwapBytes"));
    any->addWidget(chbLineSwapBytes, 2, 0, 1, 2);
    any->addLayout(Flags.Row(), 3, 0, 1, 3);
    button(btnPrintLine, "btnPrintLine", "PrintLine", &TfmPrintLine::btnPrintLineClick);
    any->addWidget(btnPrintLine, 0, 2);
    any->setColumnStretch(1, 1);

    auto *blackBox = new QGroupBox(N_("Печать черной линии"), this);
    auto *black = new QGridLayout(blackBox);
    seLineCount = NewSpinBox(this, "seLineCount", 1, 65535, 20);
    labelled(black, 0, N_NOOP("Количество линий:"), seLineCount);
    seByteCount = NewSpinBox(this, "seByteCount", 0, 65535, 0);
    labelled(black, 1, N_NOOP("Длина линии, байт:"), seByteCount);
    button(btnPrintBlackLine, "btnPrintBlackLine", "PrintLine", &TfmPrintLine::btnPrintBlackLineClick);
    black->addWidget(btnPrintBlackLine, 0, 2);
    black->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(anyBox);
    layout->addWidget(blackBox);
    layout->addStretch(1);
}

// The text goes to the driver as typed, through LineDataHex; this page doesn't parse it.
// LineNumber carries the number of repeats here, not a position.
void TfmPrintLine::btnPrintLineClick()
{
    TDriver &drv = Driver();
    Flags.Apply(drv);
    drv.LineDataHex = edtLineData->text();
    drv.LineNumber = seLineNumber->value();
    drv.LineSwapBytes = chbLineSwapBytes->isChecked();
    drv.PrintLine();
}

void TfmPrintLine::btnPrintBlackLineClick()
{
    TDriver &drv = Driver();
    // Set before GetFontMetrics, which reports for the font selected at that moment.
    drv.FontType = 1;
    int limit = drv.MaxLineWidth();
    // Zero means no line width is available from this source, so the limit is worked out from the
    // font metrics instead.
    if (limit == 0) {
        Check(drv.GetFontMetrics());
        // Turns dots into bytes, one bit per dot: a width of 576 gives 72 bytes. A remainder under
        // eight dots is dropped, so the line stays within the paper width.
        limit = drv.PrintWidth / 8;
    }
    // BlackLine gets the requested length together with the limit, so the limit has to be settled
    // first.
    drv.LineData = BlackLine(seByteCount->value(), limit);
    drv.LineNumber = seLineCount->value();
    drv.PrintLine();
}
