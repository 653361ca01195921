/*
 * Keeps one picture in memory, lets the user make it black and white, sends it to the driver by
 * one of several load routes and prints a range of graphics lines. FPicture is the shared state:
 * opening fills it, the conversions change it, and the load handlers pass it on. The print
 * handlers don't use it; they send only the line range, flags and scales, so something must
 * already have been loaded for them to print. Long steps report through SetProgress, and their
 * handlers hide the bar again on exit.
 */
#include "pages/printing/fmuPrintImage.h"

#include "common/VersionInfo.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "pages/printing/core/ImageLoads.h"
#include "pages/printing/LabelledInput.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintImage::TfmPrintImage(QWidget *AOwner) : TPage(AOwner), Flags(this)
{
    setObjectName(QStringLiteral("fmPrintImage"));
    setWindowTitle(N_("Изображение"));

    // Buttons that need a picture do nothing at all until one is open.
    auto make = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                       void (TfmPrintImage::*handler)(), bool needsPicture) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        if (needsPicture)
            connect(btn, &QPushButton::clicked, this, [this, handler] {
                // Tested at click time and before RunRequest, so a click without a picture starts
                // no request at all.
                if (!FPicture.isNull())
                    RunRequest(this, [this, handler] { (this->*handler)(); });
            });
        else
            connectRequest(btn, this, handler);
    };
    auto labelled = [this](QGridLayout *grid, int row, int column, const char *caption, QWidget *input) {
        AddLabelled(this, grid, row, column, caption, input);
    };

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(N_("Изображение"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pnlImage = new QScrollArea(this);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    pnlImage->setWidget(Image);
    // The label fills the viewport when the picture is smaller, and its top-left alignment then
    // keeps the picture in the corner.
    pnlImage->setWidgetResizable(true);
    pnlImage->setMinimumHeight(60);
    lblImageSize = new QLabel(this);
    lblImageSize->setObjectName(QStringLiteral("lblImageSize"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);

    auto *params = new QGroupBox(N_("Параметры"), this);
    auto *grid = new QGridLayout(params);
    cbGraphBufferType = new QComboBox(params);
    cbGraphBufferType->setObjectName(QStringLiteral("cbGraphBufferType"));
    // The item order matters: the load handlers pass the current index, 0 or 1, as the buffer
    // type.
    cbGraphBufferType->addItems({N_("Буфер расшир. графики"), N_("Буфер графики 512")});
    labelled(grid, 0, 0, N_NOOP("Графический буфер:"), cbGraphBufferType);
    seFirstLineNumber = NewSpinBox(params, "seFirstLineNumber", 0, 65535, 1);
    labelled(grid, 1, 0, N_NOOP("№ первой строки:"), seFirstLineNumber);
    seLastLineNumber = NewSpinBox(params, "seLastLineNumber", 0, 65535, 200);
    labelled(grid, 1, 2, N_NOOP("№ посл. строки:"), seLastLineNumber);
    edtVertScale = new QLineEdit(QStringLiteral("1"), params);
    edtVertScale->setObjectName(QStringLiteral("edtVertScale"));
    // The validator still lets the field be left empty, so SetScales gives the same 1 to 255 range
    // to IntOf when it reads the text.
    edtVertScale->setValidator(new QIntValidator(1, 255, edtVertScale));
    labelled(grid, 2, 0, N_NOOP("Коэф. верт. масшт.:"), edtVertScale);
    edtHorizScale = new QLineEdit(QStringLiteral("1"), params);
    edtHorizScale->setObjectName(QStringLiteral("edtHorizScale"));
    edtHorizScale->setValidator(new QIntValidator(1, 255, edtHorizScale));
    labelled(grid, 2, 2, N_NOOP("Коэф. гориз. масшт.:"), edtHorizScale);
    grid->addLayout(Flags.Row(), 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    make(btnOpenFile, "btnOpenFile", N_NOOP("Открыть файл"), "", &TfmPrintImage::btnOpenFileClick, false);
    make(btnMonochrome, "btnMonochrome", N_NOOP("Монохромизировать1"), "", &TfmPrintImage::btnMonochromeClick, true);
    make(btnMonochrome2, "btnMonochrome2", N_NOOP("Монохромизировать2"), "", &TfmPrintImage::btnMonochrome2Click, true);
    make(btnLoadImage, "btnLoadImage", N_NOOP("Загрузка изображения"), "LoadLineData", &TfmPrintImage::btnLoadImageClick, true);
    make(btnLoadImageEx, "btnLoadImageEx", N_NOOP("Расширенная загрузка"), "LoadLineDataEx",
         &TfmPrintImage::btnLoadImageExClick, true);
    make(btnWideLoad, "btnWideLoad", N_NOOP("Загрузка одной командой"), "WideLoadLineData", &TfmPrintImage::btnWideLoadClick,
         true);
    make(btnLoadGraphics512, "btnLoadGraphics512", N_NOOP("Загрузка графики 512"), "LoadGraphics512",
         &TfmPrintImage::btnLoadGraphics512Click, true);
    make(btnDraw, "btnDraw", N_NOOP("Печать изображения"), "Draw", &TfmPrintImage::btnDrawClick, false);
    make(btnDrawEx, "btnDrawEx", N_NOOP("Расширенная печать"), "DrawEx", &TfmPrintImage::btnDrawExClick, false);
    make(btnDrawScale, "btnDrawScale", N_NOOP("Печать с масштабир."), "DrawScale", &TfmPrintImage::btnDrawScaleClick, false);
    make(btnPrintGraphics512, "btnPrintGraphics512", N_NOOP("Печать графики 512"), "PrintGraphics512",
         &TfmPrintImage::btnPrintGraphics512Click, false);
    auto *buttons = new QGridLayout;
    const QList<QPushButton *> order = {btnOpenFile, btnLoadImage,  btnMonochrome, btnLoadImageEx,
                                        btnMonochrome2, btnWideLoad, btnDraw,      btnLoadGraphics512,
                                        btnDrawEx,    btnDrawScale, btnPrintGraphics512};
    // Fills two columns row by row: index 5, btnWideLoad, lands in row 2, column 1. Reordering the
    // list moves the buttons.
    for (int i = 0; i < order.size(); ++i)
        buttons->addWidget(order[i], i / 2, i % 2);

    auto *left = new QVBoxLayout;
    left->addWidget(pnlImage, 1);
    left->addWidget(lblImageSize);
    left->addWidget(ProgressBar);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(params);
}

// The label holds its own pixmap made from FPicture, so this must run again after each change to
// the picture.
void TfmPrintImage::ShowPicture()
{
    Image->setPixmap(QPixmap::fromImage(FPicture));
}

// The maximum goes first because QProgressBar ignores a value outside its range: with a maximum of
// 100 still set, position 150 of 200 would be dropped. The bar is only shown here; the calling
// handler hides it.
void TfmPrintImage::SetProgress(int Position, int Maximum)
{
    ProgressBar->setMaximum(Maximum);
    ProgressBar->setValue(Position);
    ProgressBar->setVisible(true);
}

// The hooks capture this page, so they must not be called after it is destroyed. They let the
// loaders report progress and ask about errors without knowing the widgets.
TLoadHooks TfmPrintImage::Hooks()
{
    TLoadHooks hooks;
    hooks.ContinueExecution = [this] { return ContinueExecution(); };
    hooks.Progress = [this](int Position, int Maximum) { SetProgress(Position, Maximum); };
    return hooks;
}

// Reads the code and its description from the driver's current state, so it has to run before
// another driver call replaces them. Any answer but Yes counts as a refusal.
bool TfmPrintImage::ContinueExecution()
{
    TDriver &drv = Driver();
    const QString text = FillFormat(GetRes("Error %d: %s"), {drv.ResultCode}, {drv.ResultCodeDescription})
                         + QStringLiteral("\n\r") + GetRes("Continue?");
    return ShowMessage(this, ApplicationTitle(), text, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// The picture and its size appear first, so they stay on screen even when the parameter read
// fails; the line numbers then keep their earlier values.
void TfmPrintImage::OpenPicture(const QString &FileName)
{
    FPicture = LoadPicture(FileName);
    ShowPicture();
    lblImageSize->setText(QStringLiteral("%1x%2").arg(FPicture.width()).arg(FPicture.height()));
    TDriver &drv = Driver();
    drv.ModelParamNumber = 27;
    if (drv.ReadModelParamValue() != 0)
        return;
    const int first = drv.ModelParamValue.value().toInt();
    seFirstLineNumber->setValue(first);
    seLastLineNumber->setValue(FPicture.height() + first - 1);
}

void TfmPrintImage::btnOpenFileClick()
{
    const QString name = AskOpenFileName(this, {GetRes("Bitmaps (*.bmp)")}, GetModuleFolder());
    // A cancelled dialog gives an empty name and leaves the current picture alone.
    if (!name.isEmpty())
        OpenPicture(name);
}

void TfmPrintImage::btnMonochromeClick()
{
    // A scope guard rather than a last statement, so the bar is hidden also when the conversion
    // throws.
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    // Works on FPicture itself, so later loads send the converted picture; to get the original
    // back the file has to be opened again.
    MonochromeImage(FPicture, [this](int Position, int Maximum) { SetProgress(Position, Maximum); });
    ShowPicture();
}

void TfmPrintImage::btnMonochrome2Click()
{
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    MonochromeImage2(FPicture, [this](int Position, int Maximum) { SetProgress(Position, Maximum); });
    ShowPicture();
}

void TfmPrintImage::btnLoadImageClick()
{
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    // This route takes the buffer type but not the first line number, so seFirstLineNumber has no
    // effect on it.
    LoadImageLines(Driver(), FPicture, cbGraphBufferType->currentIndex(), Hooks());
}

void TfmPrintImage::btnLoadImageExClick()
{
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    TDriver &drv = Driver();
    // The driver's capability decides the route. Only the line-by-line one uses the first line
    // number; the block one is given just the picture and the hooks.
    if (drv.CapLoadBlockGraphics())
        LoadBlockGraphics(drv, FPicture, Hooks());
    else
        LoadImageLinesEx(drv, FPicture, seFirstLineNumber->value(), Hooks());
}

// Gets no hooks, so there is no progress to show and no question after an error, and no guard is
// needed for the bar.
void TfmPrintImage::btnWideLoadClick() { LoadImageWide(Driver(), FPicture, seFirstLineNumber->value()); }

void TfmPrintImage::btnLoadGraphics512Click()
{
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    // The one load route here that uses both the first line number and the buffer type.
    LoadImageGraphics512(Driver(), FPicture, seFirstLineNumber->value(), cbGraphBufferType->currentIndex(), Hooks());
}

void TfmPrintImage::btnDrawClick()
{
    // Only the line range is set for a plain Draw; the flags and scales on the page belong to the
    // extended commands.
    TDriver &drv = Driver();
    drv.FirstLineNumber = seFirstLineNumber->value();
    drv.LastLineNumber = seLastLineNumber->value();
    drv.Draw();
}

void TfmPrintImage::SetPrintFlags() { Flags.Apply(Driver(), seFirstLineNumber->value(), seLastLineNumber->value()); }

// Prepares everything the scaled commands need: the flags and line range through SetPrintFlags,
// then the scales.
void TfmPrintImage::SetScales()
{
    SetPrintFlags();
    TDriver &drv = Driver();
    // Both fields are read before either is assigned, so an exception while reading the second
    // can't leave the driver with one new scale and one old.
    const int vert = IntOf(edtVertScale, 1, 255);
    const int horiz = IntOf(edtHorizScale, 1, 255);
    drv.VertScale = vert;
    drv.HorizScale = horiz;
}

void TfmPrintImage::btnDrawExClick()
{
    // The inputs are driver properties that DrawEx picks up, so they have to be set before the
    // call.
    SetPrintFlags();
    Driver().DrawEx();
}

void TfmPrintImage::btnDrawScaleClick()
{
    SetScales();
    Driver().DrawScale();
}

void TfmPrintImage::btnPrintGraphics512Click()
{
    // Uses the same range, flags and scales as DrawScale; only the command differs.
    SetScales();
    Driver().PrintGraphics512();
}
