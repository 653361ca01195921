/*
 * Keeps the extra payment sums of a receipt in dialogs that live for the whole run. The
 * constructor builds one edit per sum, restores the texts from the settings key and parses them,
 * so Summ can be used before a dialog is ever shown. OK parses the edits again, and any other way
 * of closing puts the last confirmed texts back. The edits are stored by the destructor, so the
 * dialogs must be destroyed for their texts to be saved.
 */
#include "pages/fiscal/fmuExPayments.h"

#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"
#include "shell/core/UserError.h"
#include "shell/core/untUtil.h"
#include "shell/forms/untControlParams.h"
#include "shell/forms/untRequest.h"
#include "shell/forms/untTranslate.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

QPointer<TfmExPayments> g_dialog;
QPointer<TfmExPayments2> g_dialog2;

QString FieldName(int Index) { return QStringLiteral("Summ%1").arg(Index); }

// Creates the run's dialog once; a stored sum it could not read is reported once.
template <class Form> void CreateOnce(QPointer<Form> &Dialog, QWidget *Owner)
{
    if (Dialog)
        return;
    // The pointer is set before the error is thrown, so the dialog stays usable and a later call
    // finds it and reports nothing.
    Dialog = new Form(Owner);
    if (!Dialog->LoadError().isEmpty())
        throw UserError(Dialog->LoadError());
}

} // namespace

// FEdits and FTexts take their size from FSumm, which works because FSumm is declared before them.
// Index 0 of each belongs to sum First.
TExPaymentsForm::TExPaymentsForm(QWidget *AOwner, const QString &Name, int First, int Last, int LastEditNumber)
    : TBaseForm(AOwner, Qt::Tool), FFirst(First), FSumm(size_t(Last - First + 1)), FEdits(FSumm.size()),
      FTexts(FSumm.size())
{
    setObjectName(Name);
    setWindowTitle(N_("Доп. типы оплаты"));
    auto *grid = new QGridLayout(this);
    for (int i = First; i <= Last; ++i) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QStringLiteral("edtSumm%1").arg(i == Last ? LastEditNumber : i));
        edit->setMaxLength(16);
        edit->setToolTip(FieldName(i));
        auto *label = new QLabel(GetRes("Сумма %1:").arg(i), this);
        label->setBuddy(edit);
        grid->addWidget(label, i - First, 0);
        grid->addWidget(edit, i - First, 1);
        FEdits[size_t(i - First)] = edit;
    }
    auto *btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnOkClick(); }); });
    grid->addWidget(btnOk, Last - First + 1, 1, Qt::AlignRight);

    TranslateComponent(this);
    // The edits must already exist and carry their names here, since the stored texts are loaded
    // into them.
    if (const auto key = OpenParamsKey(false))
        LoadControlParams(objectName(), this, *key);
    // Restored sums apply from the start; one that cannot be read counts as 0 and is reported
    // once by the caller, so a damaged settings file never stops the program.
    for (int i = First; i <= Last; ++i) {
        try {
            FSumm[size_t(i - First)] = GetSumm(Edit(i)->text(), FieldName(i));
        } catch (const std::exception &e) {
            if (FLoadError.isEmpty())
                FLoadError = QString::fromUtf8(e.what());
            FSumm[size_t(i - First)] = Currency();
            Edit(i)->setText(QStringLiteral("0"));
        }
        // Taken after the try block, so for an unreadable sum the remembered text is the "0" that
        // replaced it.
        FTexts[size_t(i - First)] = Edit(i)->text();
    }
    adjustSize();
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TExPaymentsForm::~TExPaymentsForm()
{
    // Child widgets are deleted only after this body, in the QWidget destructor, so the edits can
    // still be read.
    if (const auto key = OpenParamsKey(true))
        SaveControlParams(objectName(), this, *key);
}

void TExPaymentsForm::UpdateObject()
{
    // Sum and text are stored together, so an error part-way leaves each pair consistent: if the
    // third edit is unreadable, the first two are already taken over.
    for (int i = First(); i <= Last(); ++i) {
        FSumm[size_t(i - FFirst)] = GetSumm(Edit(i)->text(), FieldName(i));
        FTexts[size_t(i - FFirst)] = Edit(i)->text();
    }
}

void TExPaymentsForm::btnOkClick()
{
    // When a text cannot be read, the error leaves this method before accept, so the dialog is not
    // closed.
    UpdateObject();
    accept();
}

void TExPaymentsForm::done(int Result)
{
    // Closed without OK: the edits go back to the sums in use, so what was typed and not
    // confirmed is neither saved nor applied at the next start.
    if (Result != QDialog::Accepted)
        for (int i = First(); i <= Last(); ++i)
            Edit(i)->setText(FTexts[size_t(i - FFirst)]);
    TBaseForm::done(Result);
}

TfmExPayments::TfmExPayments(QWidget *AOwner)
    : TExPaymentsForm(AOwner, QStringLiteral("fmExPayments"), First, Last, Last)
{
}

TfmExPayments2::TfmExPayments2(QWidget *AOwner)
    : TExPaymentsForm(AOwner, QStringLiteral("fmExPayments2"), First, Last, 17)
{
}

TfmExPayments *fmExPayments()
{
    if (!g_dialog)
        CreateExPayments();
    return g_dialog;
}

void CreateExPayments(QWidget *Owner) { CreateOnce(g_dialog, Owner); }

void FreeExPayments() { delete g_dialog.data(); }

TfmExPayments2 *fmExPayments2()
{
    if (!g_dialog2)
        CreateExPayments2();
    return g_dialog2;
}

void CreateExPayments2(QWidget *Owner) { CreateOnce(g_dialog2, Owner); }

void FreeExPayments2() { delete g_dialog2.data(); }
