/*
 * Builds the common frame of the receipt database pages and gives derived pages helpers to fill
 * it. The constructor lays out the fields on the left and the buttons on the right, and adds the
 * two shared inputs first, so they head the grid. A derived constructor then calls AddEdit,
 * AddMemo and AddButton, and its request handlers call SetFileInputs before they query the
 * database.
 */
#include "pages/service/fmuDBPage.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmDBPage::TfmDBPage(QWidget *AOwner) : TPage(AOwner)
{
    // Fields with the buttons beside them, then the note and the memo across the whole width.
    FFields = new QGridLayout;
    FFields->setColumnStretch(1, 1);
    FFields->setVerticalSpacing(3);
    FButtons = new QVBoxLayout;
    // This stretch has to remain the last item of the column: AddButton finds its insertion point
    // relative to it.
    FButtons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(FFields, 1);
    top->addLayout(FButtons);
    FLeft = new QVBoxLayout(this);
    FLeft->addLayout(top);

    edtSerialNumber = AddEdit("edtSerialNumber", N_NOOP("ЗН ФН*:"), QString(), "SerialNumber");
    edtSerialNumber->setMaxLength(16);
    edtDBFilePath = AddEdit("edtDBFilePath", N_NOOP("Путь к файлам БД*:"), QString(), "DBFilePath");
    // Broken by hand: a wrapped label would make the page's scroll area size it by its
    // preferred height, memo included, and scroll at the window's start size.
    auto *note = new QLabel(N_("* Можно не заполнять: номер ФН тогда берется из подключенной ККТ,\n"
                               "а путь - из настройки драйвера \"Доп. параметры - БД чеков\"."), this);
    note->setObjectName(QStringLiteral("lblNote"));
    // Only created here. AddMemo places it in the layout, so that it comes below the fields a
    // derived page adds; a page therefore has to call AddMemo.
    FNote = note;
}

QLineEdit *TfmDBPage::AddEdit(const char *Name, const char *Caption, const QString &Text, const char *Hint, bool Output)
{
    auto *edit = new QLineEdit(Text, this);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setToolTip(QString::fromLatin1(Hint));
    if (Output) {
        edit->setReadOnly(true);
        SetTag(edit, TagNotStored);
    }
    auto *label = new QLabel(N_(Caption), this);
    label->setBuddy(edit);
    // The first row past the existing ones, so the fields appear in the order of the AddEdit
    // calls.
    const int row = FFields->rowCount();
    FFields->addWidget(label, row, 0);
    FFields->addWidget(edit, row, 1);
    return edit;
}

void TfmDBPage::AddMemo(const char *Caption, const char *AccessibleName)
{
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(GetRes(AccessibleName));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo is filled by code only, so no undo history needs to build up as lines are appended.
    Memo->setUndoRedoEnabled(false);
    Memo->setMinimumHeight(60);
    SetTag(Memo, TagNotStored);
    FLeft->addWidget(FNote);
    if (Caption) {
        auto *label = new QLabel(N_(Caption), this);
        label->setBuddy(Memo);
        FLeft->addWidget(label);
    }
    FLeft->addWidget(Memo, 1);
}

QPushButton *TfmDBPage::AddButton(QPushButton *Button)
{
    // The last index belongs to the stretch. With two buttons present count() is 3, so the new one
    // goes in at index 2, after them and before the stretch.
    FButtons->insertWidget(FButtons->count() - 1, Button);
    return Button;
}

void TfmDBPage::SetFileInputs(TDriver &Drv)
{
    // Both are written even when a field is blank, so a cleared field also replaces the value an
    // earlier request left in the driver.
    Drv.DBFilePath = edtDBFilePath->text();
    Drv.SerialNumber = edtSerialNumber->text();
}
