/*
 * Builds the text page and turns its widgets into driver calls. A single-string button takes the
 * driver lock, copies the check boxes and the edit's text into driver properties and then issues
 * one print command that works from them. The multi-line path instead takes a snapshot of the
 * flags and font, splits the memo into lines and hands both to PrintLinesWithFont together with
 * the stop flag. The line count label follows the memo through UpdateStrCount, and loading and
 * saving go through the replaceable dialog functions.
 */
#include "pages/printing/fmuPrintText.h"

#include "pages/printing/MemoLimit.h"
#include "pages/printing/PrintLoop.h"
#include "pages/printing/TextFileDialogs.h"
#include "pages/printing/core/MemoLines.h"
#include "pages/printing/core/TextFile.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One limit serves three ways in: the single-string edit, typing in the memo and loading a file
// into it. Raising it in one place only would let the others cut the same text differently.
constexpr int MaxTextLength = 4096;

// Fourteen lines joined by thirteen line feeds, with none after the last, so the sample does not
// end in an empty line.
const char *const DefaultVerse = "«Мой дядя самых честных правил,\n"
                                 "Когда не в шутку занемог,\n"
                                 "Он уважать себя заставил\n"
                                 "И лучше выдумать не мог.\n"
                                 "Его пример другим наука;\n"
                                 "Но, боже мой, какая скука\n"
                                 "С больным сидеть и день и ночь,\n"
                                 "Не отходя ни шагу прочь!\n"
                                 "Какое низкое коварство\n"
                                 "Полуживого забавлять,\n"
                                 "Ему подушки поправлять,\n"
                                 "Печально подносить лекарство,\n"
                                 "Вздыхать и думать про себя:\n"
                                 "Когда же черт возьмет тебя!»";

} // namespace

// The two dialog functions start as the real file dialogs. The click handlers call them through
// the members, so a replacement made after construction takes effect at the next click.
TfmPrintText::TfmPrintText(QWidget *AOwner) : TPage(AOwner), OpenDialog(AskOpenTextFile), SaveDialog(AskSaveTextFile)
{
    setObjectName(QStringLiteral("fmPrintText"));
    setWindowTitle(N_("Текст"));

    // At the main window's start size: the string, its font and flags on top, the single-string
    // buttons in two columns below them, the text with its own buttons at the bottom.
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    auto *lblString = new QLabel(N_("Строка:"), this);
    edtStringForPrinting = new QLineEdit(N_("Строка для печати"), this);
    edtStringForPrinting->setObjectName(QStringLiteral("edtStringForPrinting"));
    edtStringForPrinting->setMaxLength(MaxTextLength);
    lblString->setBuddy(edtStringForPrinting);
    auto *lblFont = new QLabel(N_("Шрифт:"), this);
    // Fonts run from 1 to 9 here, while the encoding page offers 1 to 10.
    seFontType = NewSpinBox(this, "seFontType", 1, 9, 1);
    lblFont->setBuddy(seFontType);
    auto *stringRow = new QHBoxLayout;
    stringRow->addWidget(lblString);
    stringRow->addWidget(edtStringForPrinting, 1);
    stringRow->addWidget(lblFont);
    stringRow->addWidget(seFontType);

    // The box is taken by reference to the pointer, so the call itself fills the member; the grid
    // can use the members only after these calls.
    auto check = [this](QCheckBox *&box, const char *name, const char *caption, bool on) {
        box = new QCheckBox(N_(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
    };
    check(chbUseReceiptRibbon, "chbUseReceiptRibbon", "Чековая лента", true);
    check(chbUseJournalRibbon, "chbUseJournalRibbon", "Контрольная лента", true);
    check(chbUseSlipDocument, "chbUseSlipDocument", "ПД", true);
    check(chbCarryStrings, "chbCarryStrings", "Переносить строки", false);
    check(chbDelayedPrint, "chbDelayedPrint", "Отложенная печать", false);
    check(chkUseSlipCheck, "chkUseSlipCheck", "Слип-чек", false);
    grid->addWidget(chbUseReceiptRibbon, 0, 0);
    grid->addWidget(chbUseJournalRibbon, 0, 1);
    grid->addWidget(chbUseSlipDocument, 0, 2);
    grid->addWidget(chbCarryStrings, 1, 0);
    grid->addWidget(chbDelayedPrint, 1, 1);
    grid->addWidget(chkUseSlipCheck, 1, 2);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(N_("Текст"));
    // Without wrapping, a row on the screen is a real line of the text, which matters because the
    // text is printed line by line.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setPlainText(QString::fromUtf8(DefaultVerse)); // sample text for a Russian register, never translated
    auto *lblCount = new QLabel(N_("Количество строк:"), this);
    lblStrCount = new QLabel(this);
    lblStrCount->setObjectName(QStringLiteral("lblStrCount"));
    // The callback writes to lblStrCount, so the label has to exist before the limit is installed.
    // The sample text was put in earlier, before there was a callback, hence the explicit first
    // count after this call.
    LimitMemoLength(Memo, MaxTextLength, [this] { UpdateStrCount(); });
    UpdateStrCount();

    // The hint is the name of the driver method behind the button and stays untranslated; buttons
    // that stand for no single driver method pass nullptr and get no tooltip.
    auto make = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        if (hint)
            btn->setToolTip(QString::fromLatin1(hint));
    };
    make(btnPrintString, "btnPrintString", "Печать строки", "PrintString");
    make(btnPrintStringWithWrap, "btnPrintStringWithWrap", "Печать строки c переносом", "PrintStringWithWrap");
    make(btnPrintWideString, "btnPrintWideString", "Жирная строка", "PrintWideString");
    make(btnPrintStringWithFont, "btnPrintStringWithFont", "Строка шрифтом", "PrintStringWithFont");
    make(btnOpenNonfiscalDocument, "btnOpenNonfiscalDocument", "Открыть нефискальный документ", "OpenNonfiscalDocument");
    make(btnCloseNonFiscalDocument, "btnCloseNonFiscalDocument", "Закрыть нефискальный документ",
         "CloseNonFiscalDocument");
    make(btnPrint, "btnPrint", "Печать", "PrintStringWithFont");
    make(btnStop, "btnStop", "Прервать", nullptr);
    make(btnOpenFile, "btnOpenFile", "Открыть файл", nullptr);
    make(btnSaveToFile, "btnSaveToFile", "Сохранить в файл", nullptr);
    AddStopButton(btnStop);
    auto *stringButtons = new QGridLayout;
    stringButtons->setVerticalSpacing(4);
    stringButtons->addWidget(btnPrintString, 0, 0);
    stringButtons->addWidget(btnPrintStringWithWrap, 0, 1);
    stringButtons->addWidget(btnPrintWideString, 1, 0);
    stringButtons->addWidget(btnPrintStringWithFont, 1, 1);
    stringButtons->addWidget(btnOpenNonfiscalDocument, 2, 0);
    stringButtons->addWidget(btnCloseNonFiscalDocument, 2, 1);
    auto *textButtons = new QVBoxLayout;
    for (QPushButton *btn : {btnPrint, btnStop, btnOpenFile, btnSaveToFile})
        textButtons->addWidget(btn);
    textButtons->addStretch(1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(lblCount);
    countRow->addWidget(lblStrCount);
    countRow->addStretch(1);
    textButtons->addLayout(countRow);

    // Buttons that talk to the driver are connected with connectRequest, the two file buttons with
    // connectHandler.
    connectRequest(btnPrintString, this, &TfmPrintText::btnPrintStringClick);
    connectRequest(btnPrintStringWithWrap, this, &TfmPrintText::btnPrintStringWithWrapClick);
    connectRequest(btnPrintWideString, this, &TfmPrintText::btnPrintWideStringClick);
    connectRequest(btnPrintStringWithFont, this, &TfmPrintText::btnPrintStringWithFontClick);
    connectRequest(btnPrint, this, &TfmPrintText::btnPrintClick);
    // Stop is connected directly and not as a request of its own: it only raises a flag, and it is
    // of use just while the print request is still running.
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connectRequest(btnOpenNonfiscalDocument, this, &TfmPrintText::btnOpenNonfiscalDocumentClick);
    connectRequest(btnCloseNonFiscalDocument, this, &TfmPrintText::btnCloseNonFiscalDocumentClick);
    connectHandler(btnOpenFile, &QPushButton::clicked, this, &TfmPrintText::btnOpenFileClick);
    connectHandler(btnSaveToFile, &QPushButton::clicked, this, &TfmPrintText::btnSaveToFileClick);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(Memo, 1);
    textRow->addLayout(textButtons);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addLayout(stringRow);
    layout->addLayout(grid);
    layout->addLayout(stringButtons);
    layout->addLayout(textRow, 1);
}

void TfmPrintText::showEvent(QShowEvent *Event)
{
    // Counts again on each show, before the base class handles the event, so the label is right
    // when the page appears.
    UpdateStrCount();
    TPage::showEvent(Event);
}

// Splits with MemoTextLines, the same function btnPrintClick uses, so an empty line or a trailing
// line feed is treated by one rule in the label and in the printout.
void TfmPrintText::UpdateStrCount() { lblStrCount->setText(QString::number(MemoTextLines(Memo->toPlainText()).size())); }

// The Use* flags, CarryStrings and DelayedPrint as they stand now; the plain string buttons
// add UseSlipCheck.
std::function<void(TDriver &)> TfmPrintText::FlagsSetter(bool WithSlipCheck) const
{
    // The boxes are read here, once, and the returned function holds plain bool copies. It can
    // therefore run later and repeatedly without touching the widgets, and a box toggled halfway
    // through a long text does not change the lines still to be printed.
    const bool receipt = chbUseReceiptRibbon->isChecked();
    const bool journal = chbUseJournalRibbon->isChecked();
    const bool slip = chbUseSlipDocument->isChecked();
    const bool carry = chbCarryStrings->isChecked();
    const bool delayed = chbDelayedPrint->isChecked();
    const bool slipCheck = chkUseSlipCheck->isChecked();
    return [=](TDriver &drv) {
        drv.UseReceiptRibbon = receipt;
        drv.UseJournalRibbon = journal;
        drv.UseSlipDocument = slip;
        drv.CarryStrings = carry;
        drv.DelayedPrint = delayed;
        // With false the property is not written at all and keeps the value the driver already
        // has; it is not reset to false.
        if (WithSlipCheck)
            drv.UseSlipCheck = slipCheck;
    };
}

// Applies the boxes at once. The callers already hold the driver lock, so the flags and the
// command that follows belong together.
void TfmPrintText::SetFlags(bool WithSlipCheck) { FlagsSetter(WithSlipCheck)(Driver()); }

void TfmPrintText::btnPrintStringClick()
{
    TDriver &drv = Driver();
    // The lock lives to the end of the method. It is taken before the first property is set,
    // because the command reads its input from these shared properties and another user of the
    // driver could otherwise change them in between.
    const auto lock = drv.Lock();
    SetFlags(true);
    drv.StringForPrinting = edtStringForPrinting->text();
    drv.PrintString();
}

void TfmPrintText::btnPrintStringWithWrapClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    // The same inputs as for btnPrintStringClick, slip check included; only the command differs.
    SetFlags(true);
    drv.StringForPrinting = edtStringForPrinting->text();
    drv.PrintStringWithWrap();
}

void TfmPrintText::btnPrintWideStringClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    // The wide string is sent without the slip-check flag, so that box has no effect on this
    // button.
    SetFlags(false);
    drv.StringForPrinting = edtStringForPrinting->text();
    drv.PrintWideString();
}

void TfmPrintText::btnPrintStringWithFontClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    SetFlags(false);
    drv.StringForPrinting = edtStringForPrinting->text();
    // Besides the flags and the text this command needs the font number, set under the same lock.
    drv.FontType = seFontType->value();
    drv.PrintStringWithFont();
}

void TfmPrintText::btnPrintClick()
{
    // Flags and font are fixed before printing starts and captured by value. No lock is taken
    // here: the setter is passed along for PrintLinesWithFont to apply to the driver. FStop and
    // btnStop go with it, which ties btnStopClick to the running loop.
    const auto setFlags = FlagsSetter(false);
    const int font = seFontType->value();
    PrintLinesWithFont(MemoTextLines(MemoText(Memo)), FStop, btnStop, [setFlags, font](TDriver &drv) {
        setFlags(drv);
        drv.FontType = font;
    });
}

// No properties are prepared for this command or for closing the document, so neither handler
// takes the lock itself.
void TfmPrintText::btnOpenNonfiscalDocumentClick() { Driver().OpenNonfiscalDocument(); }

void TfmPrintText::btnCloseNonFiscalDocumentClick() { Driver().CloseNonFiscalDocument(); }

void TfmPrintText::btnOpenFileClick()
{
    const QString name = OpenDialog(this);
    // An empty name means the dialog was cancelled, and the memo keeps its text.
    if (!name.isEmpty())
        LoadMemoFile(Memo, name, MaxTextLength);
}

void TfmPrintText::btnSaveToFileClick()
{
    const QString name = SaveDialog(this);
    // Writes MemoText(Memo), the same text that btnPrintClick splits into lines, so the file and
    // the printout start from one source.
    if (!name.isEmpty())
        SaveTextFile(name, MemoText(Memo));
}
