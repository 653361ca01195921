/*
 * Prints text that exercises the register's character set. The memo is filled by typing, from a
 * file or with one of three generated texts, and btnPrintClick splits it, turns control pictures
 * back into codes and passes the lines to PrintLinesWithFont. Unlike the text page it has no
 * station boxes and sets fixed flags for its lines. The font number sent to the register and the
 * font the memo is drawn with are independent settings.
 */
#include "pages/printing/fmuTestEncoding.h"

#include "pages/printing/MemoLimit.h"
#include "pages/printing/PrintLoop.h"
#include "pages/printing/TextFileDialogs.h"
#include "pages/printing/core/CodePageTables.h"
#include "pages/printing/core/MemoLines.h"
#include "pages/printing/core/TextFile.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Applies both to editing the memo and to loading a file into it.
constexpr int MaxTextLength = 4096;

} // namespace

TfmTestEncoding::TfmTestEncoding(QWidget *AOwner)
    : TPage(AOwner), OpenDialog(AskOpenTextFile), SaveDialog(AskSaveTextFile)
{
    setObjectName(QStringLiteral("fmTestEncoding"));
    setWindowTitle(N_("Кодировки"));

    auto *lblText = new QLabel(N_("Текст:"), this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblText->setBuddy(Memo);
    Memo->setAccessibleName(N_("Текст"));
    auto *lblCount = new QLabel(N_("Количество строк:"), this);
    lblStrCount = new QLabel(this);
    lblStrCount->setObjectName(QStringLiteral("lblStrCount"));
    // The callback uses lblStrCount, so the label is created first. The memo is still empty at
    // this point, and the call after this one gives the label its starting value.
    LimitMemoLength(Memo, MaxTextLength, [this] { UpdateStrCount(); });
    UpdateStrCount();

    auto *lblFont = new QLabel(N_("Шрифт:"), this);
    seFontType = NewSpinBox(this, "seFontType", 1, 10, 1);
    lblFont->setBuddy(seFontType);

    // Creates the button straight into the member passed by reference. Only the print button has a
    // hint, the driver method it leads to.
    auto make = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        if (hint)
            btn->setToolTip(QString::fromLatin1(hint));
    };
    make(btnPrint, "btnPrint", N_NOOP("Печать"), "PrintStringWithFont");
    make(btnStop, "btnStop", N_NOOP("Прервать"), nullptr);
    make(btnLoad, "btnLoad", N_NOOP("Загрузить"), nullptr);
    make(btnSave, "btnSave", N_NOOP("Сохранить"), nullptr);
    make(btnCodePage, "btnCodePage", N_NOOP("Кодовая страница"), nullptr);
    make(btnArmenian, "btnArmenian", N_NOOP("Армянский текст"), nullptr);
    make(btnCodePageFR, "btnCodePageFR", N_NOOP("Кодовая страница ФР"), nullptr);
    make(btnFont, "btnFont", N_NOOP("Шрифт (Font)"), nullptr);
    AddStopButton(btnStop);

    connectRequest(btnPrint, this, &TfmTestEncoding::btnPrintClick);
    // Connected directly, so that a click can raise FStop while the print request is still at
    // work.
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connectHandler(btnLoad, &QPushButton::clicked, this, &TfmTestEncoding::btnLoadClick);
    connectHandler(btnSave, &QPushButton::clicked, this, &TfmTestEncoding::btnSaveClick);
    // This button and the next two replace the whole memo text with generated lines joined by line
    // feeds. Nothing is sent to the register until the print button is pressed.
    connect(btnCodePage, &QPushButton::clicked, this,
            [this] { Memo->setPlainText(CharacterTableLines().join(QLatin1Char('\n'))); });
    connect(btnArmenian, &QPushButton::clicked, this,
            [this] { Memo->setPlainText(ArmenianSampleLines().join(QLatin1Char('\n'))); });
    connect(btnCodePageFR, &QPushButton::clicked, this,
            [this] { Memo->setPlainText(NumericReferenceLines().join(QLatin1Char('\n'))); });
    connectHandler(btnFont, &QPushButton::clicked, this, &TfmTestEncoding::btnFontClick);

    auto *buttons = new QVBoxLayout;
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(lblFont);
    fontRow->addWidget(seFontType, 1);
    buttons->addLayout(fontRow);
    for (QPushButton *btn : {btnPrint, btnStop, btnLoad, btnSave, btnCodePage, btnArmenian, btnCodePageFR, btnFont})
        buttons->addWidget(btn);
    buttons->addStretch(1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(lblCount);
    countRow->addWidget(lblStrCount);
    countRow->addStretch(1);
    buttons->addLayout(countRow);

    auto *textColumn = new QVBoxLayout;
    textColumn->addWidget(lblText);
    textColumn->addWidget(Memo, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(textColumn, 1);
    layout->addLayout(buttons);
}

void TfmTestEncoding::showEvent(QShowEvent *Event)
{
    // Refreshes the count before the page is shown.
    UpdateStrCount();
    TPage::showEvent(Event);
}

void TfmTestEncoding::UpdateStrCount()
{
    // Uses the splitter that btnPrintClick uses, so both follow the same rule for line ends.
    lblStrCount->setText(QString::number(MemoTextLines(Memo->toPlainText()).size()));
}

void TfmTestEncoding::btnPrintClick()
{
    // The memo shows control characters as their pictures; the printer gets the codes.
    QStringList lines = MemoTextLines(MemoText(Memo));
    // Converted in place and only after the split. If the picture of a line feed became code 10
    // before it, that character would cut its line in two instead of being printed as part of it.
    for (QString &line : lines)
        line = FromControlPictures(line);
    // Read once, so changing the spin box during printing does not affect the remaining lines.
    const int font = seFontType->value();
    // The setter turns on all three stations and turns the slip check off explicitly, so values
    // left in the driver by the text page do not matter for these four flags. CarryStrings and
    // DelayedPrint are not set and stay as the driver has them.
    PrintLinesWithFont(lines, FStop, btnStop, [font](TDriver &drv) {
        drv.FontType = font;
        drv.UseReceiptRibbon = true;
        drv.UseJournalRibbon = true;
        drv.UseSlipDocument = true;
        drv.UseSlipCheck = false;
    });
}

void TfmTestEncoding::btnLoadClick()
{
    const QString name = OpenDialog(this);
    // A cancelled dialog gives an empty name and leaves the memo alone.
    if (!name.isEmpty())
        LoadMemoFile(Memo, name, MaxTextLength);
}

void TfmTestEncoding::btnSaveClick()
{
    const QString name = SaveDialog(this);
    // Saves the text as the memo holds it: control pictures are not turned back into codes here,
    // as they are for printing.
    if (!name.isEmpty())
        SaveTextFile(name, MemoText(Memo));
}

void TfmTestEncoding::btnFontClick()
{
    bool ok = false;
    // The dialog starts from the memo's present font. On cancel ok is false and nothing changes;
    // otherwise only the look on the screen changes, while seFontType still decides the printed
    // font.
    const QFont font = QFontDialog::getFont(&ok, Memo->font(), this);
    if (ok)
        Memo->setFont(font);
}
