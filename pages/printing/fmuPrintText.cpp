#include "pages/printing/fmuPrintText.h"

#include "pages/printing/core/MemoLines.h"
#include "pages/printing/core/TextFile.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"
#include "shell/widgets/FileDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int MaxTextLength = 4096;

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

QStringList TextFilters() { return {GetRes("Текстовые файлы (*.txt)"), GetRes("Все файлы (*.*)")}; }

} // namespace

TfmPrintText::TfmPrintText(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintText"));
    setWindowTitle(N_("Текст"));

    auto *grid = new QGridLayout;
    auto *lblString = new QLabel(N_("Строка:"), this);
    edtStringForPrinting = new QLineEdit(N_("Строка для печати"), this);
    edtStringForPrinting->setObjectName(QStringLiteral("edtStringForPrinting"));
    edtStringForPrinting->setMaxLength(MaxTextLength);
    lblString->setBuddy(edtStringForPrinting);
    auto *lblFont = new QLabel(N_("Шрифт:"), this);
    seFontType = new QSpinBox(this);
    seFontType->setObjectName(QStringLiteral("seFontType"));
    seFontType->setRange(1, 9);
    seFontType->setValue(1);
    lblFont->setBuddy(seFontType);
    grid->addWidget(lblString, 0, 0);
    grid->addWidget(edtStringForPrinting, 0, 1, 1, 3);
    grid->addWidget(lblFont, 1, 0);
    grid->addWidget(seFontType, 1, 1);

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
    grid->addWidget(chbUseReceiptRibbon, 2, 0);
    grid->addWidget(chbUseJournalRibbon, 2, 1);
    grid->addWidget(chbUseSlipDocument, 2, 2);
    grid->addWidget(chbCarryStrings, 3, 0);
    grid->addWidget(chbDelayedPrint, 3, 1);
    grid->addWidget(chkUseSlipCheck, 3, 2);
    grid->setColumnStretch(3, 1);

    auto *lblMemo = new QLabel(N_("Текст:"), this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setPlainText(N_(DefaultVerse));
    lblMemo->setBuddy(Memo);
    auto *lblCount = new QLabel(N_("Количество строк:"), this);
    lblStrCount = new QLabel(this);
    lblStrCount->setObjectName(QStringLiteral("lblStrCount"));
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most MaxTextLength characters, like the edit above it.
        const QString text = Memo->toPlainText();
        if (text.size() > MaxTextLength) {
            const QSignalBlocker block(Memo);
            Memo->setPlainText(text.left(MaxTextLength));
            Memo->moveCursor(QTextCursor::End);
        }
        UpdateStrCount();
    });
    UpdateStrCount();

    auto *buttons = new QVBoxLayout;
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        if (hint)
            btn->setToolTip(QString::fromLatin1(hint));
        buttons->addWidget(btn);
    };
    add(btnPrintString, "btnPrintString", "Печать строки", "PrintString");
    add(btnPrintStringWithWrap, "btnPrintStringWithWrap", "Печать строки c переносом", "PrintStringWithWrap");
    add(btnPrintWideString, "btnPrintWideString", "Жирная строка", "PrintWideString");
    add(btnPrintStringWithFont, "btnPrintStringWithFont", "Строка шрифтом", "PrintStringWithFont");
    add(btnPrint, "btnPrint", "Печать", "PrintStringWithFont");
    add(btnStop, "btnStop", "Прервать", nullptr);
    add(btnOpenNonfiscalDocument, "btnOpenNonfiscalDocument", "Открыть нефискальный документ", "OpenNonfiscalDocument");
    add(btnCloseNonFiscalDocument, "btnCloseNonFiscalDocument", "Закрыть нефискальный документ",
        "CloseNonFiscalDocument");
    add(btnOpenFile, "btnOpenFile", "Открыть файл", nullptr);
    add(btnSaveToFile, "btnSaveToFile", "Сохранить в файл", nullptr);
    buttons->addStretch(1);
    btnStop->setEnabled(false);

    connectRequest(btnPrintString, this, &TfmPrintText::btnPrintStringClick);
    connectRequest(btnPrintStringWithWrap, this, &TfmPrintText::btnPrintStringWithWrapClick);
    connectRequest(btnPrintWideString, this, &TfmPrintText::btnPrintWideStringClick);
    connectRequest(btnPrintStringWithFont, this, &TfmPrintText::btnPrintStringWithFontClick);
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        RunRequest(this, [this] { btnPrintClick(); });
        btnStop->setEnabled(false);
    });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connectRequest(btnOpenNonfiscalDocument, this, &TfmPrintText::btnOpenNonfiscalDocumentClick);
    connectRequest(btnCloseNonFiscalDocument, this, &TfmPrintText::btnCloseNonFiscalDocumentClick);
    connectHandler(btnOpenFile, &QPushButton::clicked, this, &TfmPrintText::btnOpenFileClick);
    connectHandler(btnSaveToFile, &QPushButton::clicked, this, &TfmPrintText::btnSaveToFileClick);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(lblMemo);
    left->addWidget(Memo, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(lblCount);
    countRow->addWidget(lblStrCount);
    countRow->addStretch(1);
    left->addLayout(countRow);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

void TfmPrintText::showEvent(QShowEvent *Event)
{
    UpdateStrCount();
    TPage::showEvent(Event);
}

void TfmPrintText::UpdateStrCount() { lblStrCount->setText(QString::number(MemoTextLines(Memo->toPlainText()).size())); }

// The Use* flags, CarryStrings and DelayedPrint; the plain string buttons add UseSlipCheck.
void TfmPrintText::SetFlags(bool WithSlipCheck)
{
    TDriver &drv = Driver();
    drv.UseReceiptRibbon = chbUseReceiptRibbon->isChecked();
    drv.UseJournalRibbon = chbUseJournalRibbon->isChecked();
    drv.UseSlipDocument = chbUseSlipDocument->isChecked();
    drv.CarryStrings = chbCarryStrings->isChecked();
    drv.DelayedPrint = chbDelayedPrint->isChecked();
    if (WithSlipCheck)
        drv.UseSlipCheck = chkUseSlipCheck->isChecked();
}

void TfmPrintText::btnPrintStringClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    SetFlags(true);
    drv.StringForPrinting = edtStringForPrinting->text();
    drv.PrintString();
}

void TfmPrintText::btnPrintStringWithWrapClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    SetFlags(true);
    drv.StringForPrinting = edtStringForPrinting->text();
    drv.PrintStringWithWrap();
}

void TfmPrintText::btnPrintWideStringClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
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
    drv.FontType = seFontType->value();
    drv.PrintStringWithFont();
}

void TfmPrintText::btnPrintClick()
{
    {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        SetFlags(false);
        drv.FontType = seFontType->value();
    }
    FStop = false;
    btnStop->setEnabled(true);
    const TLongLoop loop(&FStop);
    const QStringList lines = MemoTextLines(Memo->toPlainText());
    for (const QString &line : lines) {
        if (FStop)
            break;
        {
            // The driver is looked up again each line: the messages below may replace it.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            drv.StringForPrinting = line;
            Check(drv.PrintStringWithFont());
        }
        QCoreApplication::processEvents();
    }
}

void TfmPrintText::btnOpenNonfiscalDocumentClick() { Driver().OpenNonfiscalDocument(); }

void TfmPrintText::btnCloseNonFiscalDocumentClick() { Driver().CloseNonFiscalDocument(); }

void TfmPrintText::btnOpenFileClick()
{
    const QString name = AskOpenFileName(this, TextFilters());
    if (!name.isEmpty())
        Memo->setPlainText(LoadTextFile(name));
}

void TfmPrintText::btnSaveToFileClick()
{
    const QString name = AskSaveFileName(this, TextFilters(), QStringLiteral("txt"));
    if (!name.isEmpty())
        SaveTextFile(name, Memo->toPlainText());
}
