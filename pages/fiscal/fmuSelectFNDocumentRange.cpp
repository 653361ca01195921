/*
 * Asks in a modal dialog for a range of document numbers between 1 and the last one. Two number
 * boxes hold the ends, and each box's step check reads the other's current value, so the arrows
 * cannot make them cross. QuerySelectFNDocumentRange keeps the dialog on its stack, runs it and
 * copies both numbers out before it is destroyed.
 */
#include "pages/fiscal/fmuSelectFNDocumentRange.h"

#include "common/widgets/MessageBoxes.h"
#include "shell/core/LangUtils.h"
#include "shell/forms/untTranslate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The target is worked out before QSpinBox limits it to the range, and a refused step is dropped
// whole, not shortened: from 5, ten steps at once ask for 15, and if 15 is refused the box stays
// at 5.
void TRangeSpinBox::stepBy(int Steps)
{
    if (CanStepTo && !CanStepTo(value() + Steps * singleStep()))
        return;
    QSpinBox::stepBy(Steps);
}

TfmSelectFNDocumentRange::TfmSelectFNDocumentRange(int Last, QWidget *AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("fmSelectFNDocumentRange"));
    setWindowTitle(N_("Выберите диапазон документов"));

    lblFNInfo = new QLabel(this);
    lblFNInfo->setObjectName(QStringLiteral("lblFNInfo"));
    auto *prompt = new QLabel(N_("Выберите диапазон документов:"), this);
    auto spin = [this, Last](const char *Name, int Value) {
        auto *s = new TRangeSpinBox(this);
        s->setObjectName(QString::fromLatin1(Name));
        // The range comes before the value, since a new QSpinBox ends at 99 and would cut a larger
        // number. With Last at 0 the range is still 1..1, so both boxes show 1.
        s->setRange(1, qMax(1, Last));
        s->setValue(Value);
        return s;
    };
    edtFirstDocumentNumber = spin("edtFirstDocumentNumber", 1);
    edtLastDocumentNumber = spin("edtLastDocumentNumber", Last);
    edtFirstDocumentNumber->setAccessibleName(N_("Номер первого документа"));
    edtLastDocumentNumber->setAccessibleName(N_("Номер последнего документа"));
    prompt->setBuddy(edtFirstDocumentNumber);
    // An arrow step never puts the first number above the last.
    edtFirstDocumentNumber->CanStepTo = [this](int v) { return v <= edtLastDocumentNumber->value(); };
    edtLastDocumentNumber->CanStepTo = [this](int v) { return edtFirstDocumentNumber->value() <= v; };

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(N_("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *range = new QHBoxLayout;
    range->addWidget(edtFirstDocumentNumber, 1);
    range->addWidget(new QLabel(QStringLiteral("-"), this));
    range->addWidget(edtLastDocumentNumber, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFNInfo);
    layout->addWidget(prompt);
    layout->addLayout(range);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateComponent(this);
    lblFNInfo->setText(GetRes("В ФН доступно ") + QString::number(Last) + GetRes(" документов"));
}

// Last is the upper limit on entry and a result on return, while the incoming First is not read.
// Both are overwritten whatever the answer, so a caller must look at the return value before using
// them.
bool QuerySelectFNDocumentRange(QWidget *Parent, int &First, int &Last)
{
    TfmSelectFNDocumentRange dlg(Last, Parent);
    const bool ok = ExecModal(dlg) == QDialog::Accepted;
    First = dlg.edtFirstDocumentNumber->value();
    Last = dlg.edtLastDocumentNumber->value();
    return ok;
}
