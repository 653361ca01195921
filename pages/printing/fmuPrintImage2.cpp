/*
 * Shows a preview of an image file, but leaves reading and loading it to the driver, which is
 * given just the path. After a load the driver's first and last line numbers are copied into the
 * spin boxes, and the two print handlers send whatever those boxes hold. The usual order is
 * therefore open, load, print, though the user may type a path or edit the range between the
 * steps.
 */
#include "pages/printing/fmuPrintImage2.h"

#include "common/VersionInfo.h"
#include "common/widgets/FileDialogs.h"
#include "pages/printing/core/ImageRaster.h"
#include "pages/printing/LabelledInput.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintImage2::TfmPrintImage2(QWidget *AOwner) : TPage(AOwner), Flags(this)
{
    setObjectName(QStringLiteral("fmPrintImage2"));
    setWindowTitle(N_("Изображение из файла"));

    // Binds the label column to 0, since this grid has a single column of captions and inputs;
    // column 2 is left for the open button.
    auto labelled = [this](QGridLayout *grid, int row, const char *caption, QWidget *input) {
        AddLabelled(this, grid, row, 0, caption, input);
    };
    auto check = [this](QCheckBox *&box, const char *name, const char *caption, bool checked) {
        box = new QCheckBox(N_(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(checked);
    };
    auto button = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
    };

    auto *grid = new QGridLayout;
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMaxLength(4096);
    labelled(grid, 0, N_NOOP("Файл:"), edtFileName);
    button(btnOpen, "btnOpen", N_NOOP("Открыть"), "");
    // Opening a file only updates the page and sends nothing to the driver, so it is connected as
    // a plain handler, unlike the three buttons below.
    connectHandler(btnOpen, &QPushButton::clicked, this, &TfmPrintImage2::btnOpenClick);
    grid->addWidget(btnOpen, 0, 2);
    seFirstLineNumber = NewSpinBox(this, "seFirstLineNumber", 0, 65535, 1);
    labelled(grid, 1, N_NOOP("Номер первой строки:"), seFirstLineNumber);
    seLastLineNumber = NewSpinBox(this, "seLastLineNumber", 0, 65535, 200);
    labelled(grid, 2, N_NOOP("Номер последней строки:"), seLastLineNumber);
    grid->setColumnStretch(1, 1);

    check(chbCenterImage, "chbCenterImage", N_NOOP("Центрировать"), true);
    check(chbShowProgress, "chbShowProgress", N_NOOP("Прогресс"), false);
    auto *loadFlags = new QHBoxLayout;
    loadFlags->addWidget(chbCenterImage);
    loadFlags->addWidget(chbShowProgress);
    loadFlags->addStretch(1);

    button(btnLoadFromFile, "btnLoadFromFile", N_NOOP("Загрузить из файла"), "LoadImage");
    connectRequest(btnLoadFromFile, this, &TfmPrintImage2::btnLoadFromFileClick);
    button(btnDraw, "btnDraw", N_NOOP("Печать"), "Draw");
    connectRequest(btnDraw, this, &TfmPrintImage2::btnDrawClick);
    button(btnDrawEx, "btnDrawEx", N_NOOP("Расширенная печать"), "DrawEx");
    connectRequest(btnDrawEx, this, &TfmPrintImage2::btnDrawExClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *btn : {btnLoadFromFile, btnDraw, btnDrawEx})
        buttons->addWidget(btn);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(N_("Изображение"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(40, 40);
    // With the Ignored policy a large picture can't force the page to grow to its size: the label
    // takes the space left over, down to the 40 by 40 minimum.
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(loadFlags);
    layout->addLayout(Flags.Row());
    layout->addLayout(buttons);
    layout->addWidget(Image, 1);
}

// The pixmap is for display only; what gets loaded later is the path in edtFileName. The path is
// set last, so if reading the picture throws, the field keeps its previous text.
void TfmPrintImage2::OpenPicture(const QString &FileName)
{
    Image->setPixmap(QPixmap::fromImage(LoadPicture(FileName)));
    edtFileName->setText(FileName);
}

void TfmPrintImage2::btnOpenClick()
{
    // The dialog starts at the file already named, or in the program's folder while the field is
    // empty.
    const QString start = edtFileName->text().isEmpty() ? GetModuleFolder() : edtFileName->text();
    const QString name = AskOpenFileName(this, {GetRes("Bitmaps (*.bmp)")}, start);
    if (!name.isEmpty())
        OpenPicture(name);
}

// Sets the inputs, calls LoadImage, then reads the line range back from the same driver object, so
// no other driver call should come between them.
void TfmPrintImage2::btnLoadFromFileClick()
{
    TDriver &drv = Driver();
    drv.LineNumber = 1;
    drv.ShowProgress = chbShowProgress->isChecked();
    drv.CenterImage = chbCenterImage->isChecked();
    // Taken from the field and not from the preview, so a path typed by hand is loaded even though
    // Image still shows an earlier picture or none.
    drv.FileName = edtFileName->text();
    drv.LoadImage();
    // Whatever the result: the driver's numbers as they stand.
    seFirstLineNumber->setValue(drv.FirstLineNumber);
    seLastLineNumber->setValue(drv.LastLineNumber);
}

void TfmPrintImage2::btnDrawClick()
{
    TDriver &drv = Driver();
    // The range comes from the boxes, so edits made after the load count: changing 1 to 200 into
    // 50 to 100 sends only 50 and 100.
    drv.FirstLineNumber = seFirstLineNumber->value();
    drv.LastLineNumber = seLastLineNumber->value();
    drv.Draw();
}

void TfmPrintImage2::btnDrawExClick()
{
    TDriver &drv = Driver();
    // Apply receives the line range together with the flags, so both are in place before DrawEx
    // reads them.
    Flags.Apply(drv, seFirstLineNumber->value(), seLastLineNumber->value());
    drv.DrawEx();
}
