/*
 * Prints the contents of a file as one PDF417 code. Opening a file fills FData; printing turns it
 * into hex, derives five parameters from the fields, and makes a single driver call that loads and
 * prints. A cut follows if the box is ticked, and a separate button cuts on its own. The combo
 * boxes hand over list positions, so the order of their items must agree with what PDF417Params
 * expects.
 */
#include "pages/printing/fmuPDF417.h"

#include "common/VersionInfo.h"
#include "common/widgets/FileDialogs.h"
#include "pages/printing/BarcodeFileStatus.h"
#include "pages/printing/BarcodeFinish.h"
#include "pages/printing/core/BarcodeData.h"
#include "pages/printing/LabelledInput.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPDF417::TfmPDF417(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPDF417"));
    setWindowTitle(N_("PDF417"));

    auto *caption = new QLabel(N_("Печать штрих-кода PDF417 на принтере VKP80"), this);
    auto *grid = new QGridLayout;
    edtStatus = NewBarcodeFileStatus(this);
    grid->addWidget(edtStatus, 0, 0, 1, 2);
    cbColumnCount = new QComboBox(this);
    cbColumnCount->setObjectName(QStringLiteral("cbColumnCount"));
    // Takes position 0, so that each number added below sits at the position equal to itself and
    // the index can serve as the column count.
    cbColumnCount->addItem(QStringLiteral("0, autoselect"));
    for (int i = 1; i <= 30; ++i)
        cbColumnCount->addItem(QString::number(i));
    AddLabelled(this, grid, 1, 0, N_NOOP("Количество колонок, 0..30:"), cbColumnCount);
    seRowCount = NewSpinBox(this, "seRowCount", 0, 255, 0);
    AddLabelled(this, grid, 2, 0, N_NOOP("Количество рядов, 0, 3..90:"), seRowCount);
    // Fills a list with the sizes 2 to 8. The position is the size less 2: size 2 is at 0 and size
    // 8 at 6.
    auto sizes = [this](QComboBox *&box, const char *name) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        for (int i = 2; i <= 8; ++i)
            box->addItem(QString::number(i));
    };
    sizes(cbModuleWidth, "cbModuleWidth");
    AddLabelled(this, grid, 3, 0, N_NOOP("Ширина модуля, 2..8:"), cbModuleWidth);
    sizes(cbSymbolHeight, "cbSymbolHeight");
    AddLabelled(this, grid, 4, 0, N_NOOP("Высота символа, 2..8:"), cbSymbolHeight);
    seErrorCorrectionLevel = NewSpinBox(this, "seErrorCorrectionLevel", 0, 255, 0);
    AddLabelled(this, grid, 5, 0, N_NOOP("Уровень коррекции ошибок:"), seErrorCorrectionLevel);
    cbBarcodeAlignment = new QComboBox(this);
    cbBarcodeAlignment->setObjectName(QStringLiteral("cbBarcodeAlignment"));
    // The list position itself is sent to the driver: 0 for centre, 1 for left, 2 for right.
    for (const char *item : {N_NOOP("по центру"), N_NOOP("влево"), N_NOOP("вправо")})
        cbBarcodeAlignment->addItem(GetRes(item));
    AddLabelled(this, grid, 6, 0, N_NOOP("Выравнивание:"), cbBarcodeAlignment);
    chbCutPaper = new QCheckBox(N_("Выполнять отрезку"), this);
    chbCutPaper->setObjectName(QStringLiteral("chbCutPaper"));
    chbCutPaper->setChecked(true);
    grid->addWidget(chbCutPaper, 7, 1);
    grid->setColumnStretch(1, 1);

    auto button = [this](QPushButton *&btn, const char *name, const QString &text, const char *hint) {
        btn = new QPushButton(text, this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
    };
    button(btnOpenFile, "btnOpenFile", N_("Открыть файл"), "");
    button(btnPrint, "btnPrint", N_("Напечатать"), "LoadAndPrint2DBarcode");
    button(btnCutPaper, "btnCutPaper", N_("Выполнить отрезку"), "CutCheck");
    // Only the print and cut buttons need the register, so only they go through connectRequest.
    connectHandler(btnOpenFile, &QPushButton::clicked, this, &TfmPDF417::btnOpenFileClick);
    connectRequest(btnPrint, this, &TfmPDF417::btnPrintClick);
    connectRequest(btnCutPaper, this, &TfmPDF417::btnCutPaperClick);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnOpenFile);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCutPaper);
    buttons->addStretch(1);

    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(row, 1);
}

void TfmPDF417::OpenFile(const QString &FileName) { OpenBarcodeFile(FileName, FData, edtStatus); }

void TfmPDF417::btnOpenFileClick()
{
    // An empty name keeps the file opened before.
    const QString Name = AskOpenFileName(this, {}, GetModuleFolder());
    if (!Name.isEmpty())
        OpenFile(Name);
}

void TfmPDF417::btnPrintClick()
{
    TDriver &drv = Driver();
    // The same number that the 2D barcode page sends for PDF 417.
    drv.BarcodeType = 0;
    // The whole file goes as one hex string, with no numbered blocks to load beforehand.
    drv.BlockDataHex = StrToHex(FData, true);
    // The two size lists pass positions, so a module width shown as 3 arrives as 1; the row count
    // and correction level arrive as the numbers shown.
    const TPDF417Params Params =
        PDF417Params(cbColumnCount->currentIndex(), seRowCount->value(), cbModuleWidth->currentIndex(),
                     cbSymbolHeight->currentIndex(), seErrorCorrectionLevel->value());
    // Writes to five properties with consecutive numbers, starting at BarcodeParameter1; their
    // order must match that of Params.Parameters.
    for (int i = 0; i < 5; ++i)
        drv.set<int>(kestrel::Prop(int(kestrel::Prop::BarcodeParameter1) + i), Params.Parameters[i]);
    drv.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    // An error raised here skips the cut below.
    Check(drv.LoadAndPrint2DBarcode());
    RunFinishSteps(*this, {TFinishStep::CutPaper}, {}, false, chbCutPaper->isChecked());
}

// Takes the same step as after printing, but with true in place of the checkbox, so the cut does
// not depend on its state.
void TfmPDF417::btnCutPaperClick() { RunFinishSteps(*this, {TFinishStep::CutPaper}, {}, false, true); }
