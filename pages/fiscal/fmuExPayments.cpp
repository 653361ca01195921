#include "pages/fiscal/fmuExPayments.h"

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

QString FieldName(int Index) { return QStringLiteral("Summ%1").arg(Index); }

} // namespace

TfmExPayments::TfmExPayments(QWidget *AOwner) : TBaseForm(AOwner, Qt::Tool)
{
    setObjectName(QStringLiteral("fmExPayments"));
    setWindowTitle(QStringLiteral("Доп. типы оплаты"));
    auto *grid = new QGridLayout(this);
    for (int i = First; i <= Last; ++i) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QStringLiteral("edtSumm%1").arg(i));
        edit->setMaxLength(16);
        edit->setToolTip(FieldName(i));
        auto *label = new QLabel(QStringLiteral("Сумма %1:").arg(i), this);
        label->setBuddy(edit);
        grid->addWidget(label, i - First, 0);
        grid->addWidget(edit, i - First, 1);
        FEdits[i - First] = edit;
    }
    auto *btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnOkClick(); }); });
    grid->addWidget(btnOk, Last - First + 1, 1, Qt::AlignRight);

    TranslateComponent(this);
    if (const auto key = OpenParamsKey(false))
        LoadControlParams(objectName(), this, *key);
    // Restored sums apply from the start; one that cannot be read counts as 0 and is reported
    // once by the caller, so a damaged settings file never stops the program.
    for (int i = First; i <= Last; ++i) {
        try {
            FSumm[i - First] = GetSumm(Edit(i)->text(), FieldName(i));
            FTexts[i - First] = Edit(i)->text();
        } catch (const std::exception &e) {
            if (FLoadError.isEmpty())
                FLoadError = QString::fromUtf8(e.what());
            FSumm[i - First] = Currency();
            Edit(i)->setText(QStringLiteral("0"));
            FTexts[i - First] = Edit(i)->text();
        }
    }
    adjustSize();
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmExPayments::~TfmExPayments()
{
    if (const auto key = OpenParamsKey(true))
        SaveControlParams(objectName(), this, *key);
}

void TfmExPayments::UpdateObject()
{
    for (int i = First; i <= Last; ++i) {
        FSumm[i - First] = GetSumm(Edit(i)->text(), FieldName(i));
        FTexts[i - First] = Edit(i)->text();
    }
}

void TfmExPayments::btnOkClick()
{
    UpdateObject();
    accept();
}

void TfmExPayments::done(int Result)
{
    // Closed without OK: the edits go back to the sums in use, so what was typed and not
    // confirmed is neither saved nor applied at the next start.
    if (Result != QDialog::Accepted)
        for (int i = First; i <= Last; ++i)
            Edit(i)->setText(FTexts[i - First]);
    TBaseForm::done(Result);
}

TfmExPayments *fmExPayments()
{
    if (!g_dialog)
        CreateExPayments();
    return g_dialog;
}

void CreateExPayments(QWidget *Owner)
{
    if (g_dialog)
        return;
    g_dialog = new TfmExPayments(Owner);
    if (!g_dialog->LoadError().isEmpty())
        throw UserError(g_dialog->LoadError());
}

void FreeExPayments() { delete g_dialog.data(); }
