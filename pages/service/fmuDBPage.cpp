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
    FFields = new QGridLayout;
    FFields->setColumnStretch(1, 1);
    FLeft = new QVBoxLayout;
    FLeft->addLayout(FFields);
    FButtons = new QVBoxLayout;
    FButtons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(FLeft, 1);
    layout->addLayout(FButtons);

    edtSerialNumber = AddEdit("edtSerialNumber", N_NOOP("ЗН ФН*:"), QString(), "SerialNumber");
    edtSerialNumber->setMaxLength(16);
    edtDBFilePath = AddEdit("edtDBFilePath", N_NOOP("Путь к файлам БД*:"), QString(), "DBFilePath");
    auto *note = new QLabel(N_("* Можно не заполнять: номер ФН тогда берется из подключенной ККТ, "
                               "а путь - из настройки драйвера \"Доп. параметры - БД чеков\"."), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    FFields->addWidget(note, FFields->rowCount(), 0, 1, 2);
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
    Memo->setUndoRedoEnabled(false);
    SetTag(Memo, TagNotStored);
    if (Caption) {
        auto *label = new QLabel(N_(Caption), this);
        label->setBuddy(Memo);
        FLeft->addWidget(label);
    }
    FLeft->addWidget(Memo, 1);
}

QPushButton *TfmDBPage::AddButton(QPushButton *Button)
{
    FButtons->insertWidget(FButtons->count() - 1, Button);
    return Button;
}

void TfmDBPage::SetFileInputs(TDriver &Drv)
{
    Drv.DBFilePath = edtDBFilePath->text();
    Drv.SerialNumber = edtSerialNumber->text();
}
