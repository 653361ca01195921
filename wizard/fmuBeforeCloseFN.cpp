#include "wizard/fmuBeforeCloseFN.h"

#include "wizard/PageControls.h"
#include "wizard/WizardFonts.h"
#include "wizard/core/FieldSizes.h"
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
    // The name goes into the administrator's row of the table of cashiers.
    LimitTyping(edtCashier, kOperatorNameField.Size);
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
    // The closing cannot be undone: blanks alone are no cashier.
    const QString cashier = edtCashier->text().trimmed();
    if (cashier.isEmpty())
        throw EWizardError(QStringLiteral("Введите имя и должность кассира"));
    // A pasted name the field cannot take is refused whole rather than cut. The link stays
    // open: the closing page goes on with it.
    CheckTableStr(kOperatorNameField.Table, kOperatorNameField.Field, cashier, QStringLiteral("Имя и должность кассира"));
    WriteTableStr(kOperatorNameField.Table, 30, kOperatorNameField.Field, cashier);
    TController &c = Controller();
    if (auto *closing = c.FindPage<TfmCloseFN>())
        closing->RequestClose();
    c.NextPageClass = PageClass<TfmCloseFN>();
}

} // namespace morwen
