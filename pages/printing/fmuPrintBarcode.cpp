/*
 * Builds the barcode form and prints its code in one of three ways, each with its own button and
 * driver command. A handler copies the form into driver properties, runs the command through Check
 * and then hands over to RunFinishSteps for the test line and the cut. The handlers differ in
 * which properties they set and in the kind of test line they ask for. The constructor fills the
 * type and text lists, but the alignment list gets its entries in Initialize, which therefore has
 * to run before printing.
 */
#include "pages/printing/fmuPrintBarcode.h"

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

// Code = position in the list.
const char *const BarcodeTypes[] = {
    N_NOOP("0. Code128A (только линии)"),   N_NOOP("1. Code128B (только линии)"),
    N_NOOP("2. Code128C (только линии)"),   N_NOOP("3. QR Code (только графика)"),
    N_NOOP("4. Code128 auto"),              N_NOOP("5. Code39"),
    N_NOOP("6. Code93"),                    N_NOOP("7. ITF14"),
    N_NOOP("8. UPCA"),                      N_NOOP("9. UPCE"),
    N_NOOP("10. PDF417 (только графика)"),  N_NOOP("11. AZTEC (только графика)"),
    N_NOOP("12. ITF 2 of 5 Interleaved"),
};

// One set for all three print handlers, with each of the four flags on.
const TFinishPauses Pauses{true, true, true, true};

} // namespace

TfmPrintBarcode::TfmPrintBarcode(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintBarcode"));
    setWindowTitle(N_("Штрихкод"));

    auto *grid = new QGridLayout;
    // The helper makes four of the inputs and places them in the grid; the rows this page adds
    // itself start at 4.
    const TBarcodeFields fields = AddBarcodeFields(this, grid);
    edtBarcode = fields.edtBarcode;
    cbBarcodeType = fields.cbBarcodeType;
    seBarWidth = fields.seBarWidth;
    seLineNumber = fields.seLineNumber;
    // The list index is sent as BarcodeType, so the entries must keep their order: picking "7.
    // ITF14" sends 7.
    for (const char *item : BarcodeTypes)
        cbBarcodeType->addItem(GetRes(item));
    seFirstLineNumber = NewSpinBox(this, "seFirstLineNumber", 0, 1199, 1);
    AddLabelled(this, grid, 4, 0, N_NOOP("Номер первой линии:"), seFirstLineNumber);
    cbBarcodeAlignment = new QComboBox(this);
    cbBarcodeAlignment->setObjectName(QStringLiteral("cbBarcodeAlignment"));
    AddLabelled(this, grid, 5, 0, N_NOOP("Выравнивание:"), cbBarcodeAlignment);
    cbPrintBarcodeText = new QComboBox(this);
    cbPrintBarcodeText->setObjectName(QStringLiteral("cbPrintBarcodeText"));
    // The index is the value sent as PrintBarcodeText, from 0 for no text to 3 for text both below
    // and above.
    for (const char *item : {N_NOOP("не печатать"), N_NOOP("под штрихкодом"), N_NOOP("над штрихкодом"),
                             N_NOOP("под и над штрихкодом")})
        cbPrintBarcodeText->addItem(GetRes(item));
    AddLabelled(this, grid, 6, 0, N_NOOP("Печать текста:"), cbPrintBarcodeText);
    auto check = [this](QCheckBox *&box, const char *name, const QString &caption, bool on) {
        box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
    };
    check(chbLineSwapBytes, "chbLineSwapBytes", N_("Переворачивать байты"), false);
    check(chbCutPaper, "chbCutPaper", N_("Выполнять отрезку"), true);
    check(chbPrintMaxWidth, "chbPrintMaxWidth", N_("Печатать максимальную ширину"), false);
    grid->addWidget(chbLineSwapBytes, 7, 1);
    grid->addWidget(chbCutPaper, 8, 1);
    grid->addWidget(chbPrintMaxWidth, 9, 1);
    grid->setColumnStretch(1, 1);

    // Creates a button, stores it in the member passed by reference and connects the handler. The
    // handler is a member pointer, so it must be a method of this class that takes no arguments
    // and returns nothing.
    auto button = [this](QPushButton *&btn, const char *name, const QString &caption, const char *hint,
                         void (TfmPrintBarcode::*handler)()) {
        btn = new QPushButton(caption, this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        connectRequest(btn, this, handler);
    };
    button(btnPrintBarcodeGraph, "btnPrintBarcodeGraph", N_("Печать штрихкода графикой"), "PrintBarcodeGraph",
           &TfmPrintBarcode::btnPrintBarcodeGraphClick);
    button(btnPrintBarcodeLine, "btnPrintBarcodeLine", N_("Печать штрихкода линией"), "PrintBarcodeLine",
           &TfmPrintBarcode::btnPrintBarcodeLineClick);
    button(btnPrintBarcode, "btnPrintBarcode", N_("Печать штрихкода (EAN13)"), "PrintBarCode",
           &TfmPrintBarcode::btnPrintBarcodeClick);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnPrintBarcodeGraph);
    buttons->addWidget(btnPrintBarcodeLine);
    buttons->addWidget(btnPrintBarcode);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch(1);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

void TfmPrintBarcode::Initialize()
{
    // Emptied first, so that a repeated call does not add the three entries twice. Until the first
    // call the list has no entries and its current index is -1.
    cbBarcodeAlignment->clear();
    for (const char *item : {N_NOOP("По центру"), N_NOOP("Влево"), N_NOOP("Вправо")})
        cbBarcodeAlignment->addItem(GetRes(item));
    cbBarcodeAlignment->setCurrentIndex(0);
}

void TfmPrintBarcode::btnPrintBarcodeGraphClick()
{
    TDriver &drv = Driver();
    drv.UseReceiptRibbon = true;
    drv.LineNumber = seLineNumber->value();
    // Only the graphic command is given a first line; the line command below is sent without one.
    drv.FirstLineNumber = seFirstLineNumber->value();
    drv.BarCode = edtBarcode->text();
    drv.BarcodeType = cbBarcodeType->currentIndex();
    drv.BarWidth = seBarWidth->value();
    drv.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    drv.PrintBarcodeText = cbPrintBarcodeText->currentIndex();
    // The result goes through Check before any finishing step is requested.
    Check(drv.PrintBarcodeGraph());
    // The test line is listed before the cut. This handler asks for a raster line, the other two
    // for a printed one; the check boxes decide whether the line and the cut are wanted.
    RunFinishSteps(*this, {TFinishStep::RasterLine, TFinishStep::CutPaper}, Pauses, chbPrintMaxWidth->isChecked(),
                   chbCutPaper->isChecked());
}

void TfmPrintBarcode::btnPrintBarcodeLineClick()
{
    TDriver &drv = Driver();
    drv.UseReceiptRibbon = true;
    drv.LineNumber = seLineNumber->value();
    drv.BarCode = edtBarcode->text();
    drv.BarcodeType = cbBarcodeType->currentIndex();
    drv.BarWidth = seBarWidth->value();
    drv.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    drv.PrintBarcodeText = cbPrintBarcodeText->currentIndex();
    // Byte swapping is set for this command only; the graphic handler leaves the property as it
    // was.
    drv.LineSwapBytes = chbLineSwapBytes->isChecked();
    Check(drv.PrintBarcodeLine());
    RunFinishSteps(*this, {TFinishStep::PrintedLine, TFinishStep::CutPaper}, Pauses, chbPrintMaxWidth->isChecked(),
                   chbCutPaper->isChecked());
}

void TfmPrintBarcode::btnPrintBarcodeClick()
{
    TDriver &drv = Driver();
    // The code text is the only input set here: the type, width, alignment and text position
    // chosen on the form are not passed on by this handler.
    drv.BarCode = edtBarcode->text();
    Check(drv.PrintBarCode());
    RunFinishSteps(*this, {TFinishStep::PrintedLine, TFinishStep::CutPaper}, Pauses, chbPrintMaxWidth->isChecked(),
                   chbCutPaper->isChecked());
}
