#include "pages/fiscal/fmuReasonCodes.h"

#include "pages/fiscal/core/FNReports.h"
#include "shell/core/ParamsStore.h"
#include "shell/forms/untControlParams.h"
#include "shell/forms/untTranslate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QPointer<TfmReasonCodes> g_dialog;

} // namespace

TfmReasonCodes::TfmReasonCodes(QWidget *AOwner) : TBaseForm(AOwner, Qt::Tool)
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(QStringLiteral("Коды причин изменения сведений о ККТ"));
    setMinimumWidth(736);

    scrlbx = new QScrollArea(this);
    scrlbx->setObjectName(QStringLiteral("scrlbx"));
    scrlbx->setFrameShape(QFrame::NoFrame);
    scrlbx->setWidgetResizable(true);
    auto *content = new QWidget(scrlbx);
    auto *boxes = new QVBoxLayout(content);
    int index = 0;
    for (const fnreport::ReasonCode &code : fnreport::ReasonCodes()) {
        auto *box = new QCheckBox(QStringLiteral("%1. %2").arg(code.bit + 1).arg(QString::fromUtf8(code.text)), content);
        box->setObjectName(QStringLiteral("chk%1").arg(index++));
        SetTag(box, code.bit);
        boxes->addWidget(box);
    }
    boxes->addStretch();
    scrlbx->setWidget(content);

    auto *btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(btnOk);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scrlbx, 1);
    layout->addLayout(panel);

    TranslateComponent(this);
    if (const auto key = OpenParamsKey(false))
        LoadControlParams(objectName(), this, *key);
}

TfmReasonCodes::~TfmReasonCodes()
{
    if (const auto key = OpenParamsKey(true))
        SaveControlParams(objectName(), this, *key);
}

QCheckBox *TfmReasonCodes::FindCheckBox(int Tag) const
{
    const QList<QCheckBox *> boxes = scrlbx->widget()->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes)
        if (GetTag(box) == Tag)
            return box;
    return nullptr;
}

void TfmReasonCodes::SetCode(quint32 Code)
{
    for (int bit = 0; bit < 32; ++bit)
        if (QCheckBox *box = FindCheckBox(bit))
            box->setChecked(Code & (quint32(1) << bit));
}

quint32 TfmReasonCodes::GetCode() const
{
    quint32 code = 0;
    const QList<QCheckBox *> boxes = scrlbx->widget()->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        const int bit = GetTag(box);
        if (box->isChecked() && bit >= 0 && bit < 32)
            code |= quint32(1) << bit;
    }
    return code;
}

void TfmReasonCodes::wheelEvent(QWheelEvent *Event)
{
    const int delta = Event->angleDelta().y() ? Event->angleDelta().y() : Event->angleDelta().x();
    QScrollBar *bar = (Event->modifiers() & Qt::ShiftModifier) ? scrlbx->horizontalScrollBar()
                                                               : scrlbx->verticalScrollBar();
    bar->setValue(bar->value() - delta);
    Event->accept();
}

TfmReasonCodes *fmReasonCodes()
{
    if (!g_dialog)
        CreateReasonCodes();
    return g_dialog;
}

void CreateReasonCodes(QWidget *Owner)
{
    if (!g_dialog)
        g_dialog = new TfmReasonCodes(Owner);
}

void FreeReasonCodes() { delete g_dialog.data(); }
