#include "wizard/fmuBeforeCloseFN.h"

#include "wizard/WizardFonts.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuCloseFN.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmBeforeCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Имя и должность кассира:"), this);
    label->setObjectName(QStringLiteral("lblCashier"));
    edtCashier = new QLineEdit(this);
    edtCashier->setObjectName(QStringLiteral("edtCashier"));
    edtCashier->setMaxLength(64);
    label->setBuddy(edtCashier);
    row->addWidget(label);
    row->addWidget(edtCashier, 1);
    layout->addLayout(row);
    layout->addSpacing(16);
    lblInfo = new QLabel(QStringLiteral("Введите имя и должность кассира и нажмите \"Далее\", \r\nчтобы закрыть архив ФН"),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFont(BoldArial(15));
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmBeforeCloseFN::Next()
{
    if (edtCashier->text().isEmpty())
        throw EWizardError(QStringLiteral("Введите имя и должность кассира"));
    // The link stays open: the closing page goes on with it.
    WriteTableStr(2, 30, 2, edtCashier->text());
    TController &c = Controller();
    if (auto *closing = c.FindPage<TfmCloseFN>())
        closing->RequestClose();
    c.NextPageClass = PageClass<TfmCloseFN>();
}

} // namespace morwen
