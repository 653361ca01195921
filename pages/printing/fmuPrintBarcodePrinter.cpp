/*
 * Prints barcodes with PrintBarcodeUsingPrinter, either the one entered on the form or a fixed
 * series of samples. Both buttons first call SetCommonParams, which copies the settings shared by
 * all codes, and end with one call of Finish. In between, the single print sends the chosen type
 * and text, while the series goes through PrintBarcode once per sample. Initialize fills the type
 * list from a table that carries the code of each symbology, as codes and list positions do not
 * match throughout.
 */
#include "pages/printing/fmuPrintBarcodePrinter.h"

#include "pages/printing/BarcodeFields.h"
#include "pages/printing/BarcodeFinish.h"
#include "pages/printing/LabelledInput.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Ties a caption to the code sent to the driver. The position will not do as the code because of
// the gaps: PDF417 is at index 9 but has code 10, and CODE32 is at index 17 but has code 20.
struct TPrinterType
{
    int Code;
    const char *Text;
};

// The symbologies of the printer's generator; there is no code 9, 18 or 19.
const TPrinterType PrinterTypes[] = {
    {0, "UPC-A"},
    {1, "UPC-E"},
    {2, "EAN13 (JAN)"},
    {3, "EAN8 (JAN)"},
    {4, "CODE39"},
    {5, "ITF"},
    {6, "CODABAR"},
    {7, "CODE93"},
    {8, "CODE128"},
    {10, "PDF417"},
    {11, "GS1 Omnidirectional"},
    {12, "GS1 Truncated"},
    {13, "GS1 Limited"},
    {14, "GS1 Expanded"},
    {15, "GS1 Stacked"},
    {16, "GS1 Stacked Omnidirectional"},
    {17, "GS1 Expanded Stacked"},
    {20, "CODE32"},
};

// A row of 35 dashes, printed ahead of each sample to set it off from the one before.
const QString Separator(35, QLatin1Char('-'));

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It covers the codes of PrinterTypes except 20, CODE32, so a symbology added to that
// table is not printed by the series until it gets an entry here too.
const QList<TBarcodeParams> &BarcodeSamples()
{
    static const QList<TBarcodeParams> Samples = {
        {QStringLiteral("UPC-A: "), QStringLiteral("123456789012"), 0},
        {QStringLiteral("UPC-E: "), QStringLiteral("123456789012"), 1},
        {QStringLiteral("EAN13: "), QStringLiteral("123456789012"), 2},
        {QStringLiteral("EAN8: "), QStringLiteral("1234567"), 3},
        {QStringLiteral("CODE39: "), QStringLiteral("123456789012"), 4},
        {QStringLiteral("ITF25: "), QStringLiteral("123456789012"), 5},
        {QStringLiteral("CODABAR: "), QStringLiteral("A123456789012D"), 6},
        {QStringLiteral("CODE93: "), QStringLiteral("123456789012"), 7},
        {QStringLiteral("CODE128: "), QStringLiteral("123456789012"), 8},
        {QStringLiteral("PDF417: "), QStringLiteral("123456789012"), 10},
        {QStringLiteral("GS1 DataBar Omnidirectional: "), QStringLiteral("1234567890123"), 11},
        {QStringLiteral("GS1 DataBar Truncated: "), QStringLiteral("1234567890123"), 12},
        {QStringLiteral("GS1 DataBar Limited: "), QStringLiteral("1234567890123"), 13},
        {QStringLiteral("GS1 DataBar Expanded: "), QStringLiteral("123456789012"), 14},
        {QStringLiteral("GS1 DataBar Stacked: "), QStringLiteral("1234567890123"), 15},
        {QStringLiteral("GS1 DataBar Stacked Omnidirectional: "), QStringLiteral("1234567890123"), 16},
        {QStringLiteral("GS1 DataBar Expanded Stacked: "), QStringLiteral("123456789012"), 17},
    };
    return Samples;
}

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintBarcodePrinter"));
    setWindowTitle(N_("Штрихкод 2"));

    auto *grid = new QGridLayout;
    const TBarcodeFields fields = AddBarcodeFields(this, grid);
    edtBarcode = fields.edtBarcode;
    cbBarcodeType = fields.cbBarcodeType;
    seBarWidth = fields.seBarWidth;
    seLineNumber = fields.seLineNumber;
    // The font and position of the HRI text are plain numbers here, passed to the driver as
    // entered.
    seFontType = NewSpinBox(this, "seFontType", 0, 1000000, 0);
    AddLabelled(this, grid, 4, 0, N_NOOP("Шрифт HRI"), seFontType);
    seHRIPosition = NewSpinBox(this, "seHRIPosition", 0, 1000000, 0);
    AddLabelled(this, grid, 5, 0, N_NOOP("Позиция HRI:"), seHRIPosition);
    chbCutPaper = new QCheckBox(N_("Выполнять отрезку"), this);
    chbCutPaper->setObjectName(QStringLiteral("chbCutPaper"));
    chbCutPaper->setChecked(true);
    chbPrintMaxWidth = new QCheckBox(N_("Печатать максимальную ширину"), this);
    chbPrintMaxWidth->setObjectName(QStringLiteral("chbPrintMaxWidth"));
    chbPrintMaxWidth->setChecked(true);
    grid->addWidget(chbCutPaper, 6, 1);
    grid->addWidget(chbPrintMaxWidth, 7, 1);
    grid->setColumnStretch(1, 1);

    btnPrintBarcode = new QPushButton(N_("Печать штрихкода средствами принтера"), this);
    btnPrintBarcode->setObjectName(QStringLiteral("btnPrintBarcode"));
    btnPrintBarcode->setToolTip(QStringLiteral("PrintBarcodeUsingPrinter"));
    connectRequest(btnPrintBarcode, this, &TfmPrintBarcodePrinter::btnPrintBarcodeClick);
    btnPrintAll = new QPushButton(N_("Печатать все штрих-коды"), this);
    btnPrintAll->setObjectName(QStringLiteral("btnPrintAll"));
    btnPrintAll->setToolTip(QStringLiteral("PrintBarcodeUsingPrinter"));
    connectRequest(btnPrintAll, this, &TfmPrintBarcodePrinter::btnPrintAllClick);
    // The captions are long: the buttons go in a row below the fields.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrintBarcode);
    buttons->addWidget(btnPrintAll);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TfmPrintBarcodePrinter::Initialize()
{
    cbBarcodeType->clear();
    // The code is stored as the item's data, so the table may be reordered without changing what
    // is sent.
    for (const TPrinterType &Type : PrinterTypes)
        cbBarcodeType->addItem(QString::fromLatin1(Type.Text), Type.Code);
    cbBarcodeType->setCurrentIndex(0);
}

// Sets what the single print and the series have in common. It has to run before the first barcode
// command, since PrintBarcode sets only the text, type and data of its sample.
void TfmPrintBarcodePrinter::SetCommonParams()
{
    TDriver &drv = Driver();
    drv.LineNumber = seLineNumber->value();
    drv.BarWidth = seBarWidth->value();
    drv.HRIPosition = seHRIPosition->value();
    drv.FontType = seFontType->value();
}

// Feed and cut, then the full-width line.
void TfmPrintBarcodePrinter::Finish()
{
    // The cut comes first here, so the line is printed after it. Of the four pause flags only the
    // last is on.
    RunFinishSteps(*this, {TFinishStep::CutPaper, TFinishStep::PrintedLine}, {false, false, false, true},
                   chbPrintMaxWidth->isChecked(), chbCutPaper->isChecked());
}

void TfmPrintBarcodePrinter::btnPrintBarcodeClick()
{
    SetCommonParams();
    TDriver &drv = Driver();
    // Takes the stored code and not the index: with PDF417 selected, the index is 9 and the value
    // sent is 10.
    drv.BarcodeType = cbBarcodeType->currentData().toInt();
    drv.BarCode = edtBarcode->text();
    Check(drv.PrintBarcodeUsingPrinter());
    Finish();
}

// Prints the dashes, the caption and then the code, each result going through Check. For the first
// sample that gives 35 dashes, "UPC-A: " and 123456789012 as type 0.
void TfmPrintBarcodePrinter::PrintBarcode(const TBarcodeParams &Params)
{
    TDriver &drv = Driver();
    // StringForPrinting serves both text lines, so each must be printed before the next value is
    // assigned.
    drv.StringForPrinting = Separator;
    Check(drv.PrintString());
    drv.StringForPrinting = Params.Text;
    Check(drv.PrintString());
    drv.BarcodeType = Params.BarcodeType;
    drv.BarCode = Params.Barcode;
    Check(drv.PrintBarcodeUsingPrinter());
}

void TfmPrintBarcodePrinter::btnPrintAllClick()
{
    // Once is enough for the whole series, because the samples do not change these properties.
    SetCommonParams();
    for (const TBarcodeParams &Sample : BarcodeSamples())
        PrintBarcode(Sample);
    // Outside the loop: the samples come out on one strip, with a single finish after the last.
    Finish();
}
