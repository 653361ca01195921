#include "wizard/fmuReasonCodes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morwen {

TfmReasonCodes *fmReasonCodes = nullptr;

TfmReasonCodes::TfmReasonCodes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(QStringLiteral("Коды причин изменения сведений о ККТ"));
    setMinimumWidth(736);

    auto *main = new QVBoxLayout(this);
    scrlbx = new QScrollArea(this);
    scrlbx->setObjectName(QStringLiteral("scrlbx"));
    scrlbx->setWidgetResizable(true);
    main->addWidget(scrlbx, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    bottom->addWidget(btnOk);
    main->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    if (!fmReasonCodes)
        fmReasonCodes = this;
}

TfmReasonCodes::~TfmReasonCodes()
{
    if (fmReasonCodes == this)
        fmReasonCodes = nullptr;
}

} // namespace morwen
