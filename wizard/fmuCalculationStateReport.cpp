/*
 * Prints the settlement report through the driver and then leads on to the choice of work type.
 * The constructor only builds the prompt; the work is done in Next, which checks the driver's
 * result before it reports success.
 */
#include "wizard/fmuCalculationStateReport.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/WizardFonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

TfmCalculationStateReport::TfmCalculationStateReport(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCalculationStateReport"));
    setWindowTitle(QStringLiteral("Отчет о текущем состоянии расчетов"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    lblInfo = new QLabel(QStringLiteral("Нажмите \"Далее\" чтобы распечатать отчет о состоянии расчетов"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setFont(BoldArial(16));
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmCalculationStateReport::Next()
{
    // The link stays open: the work-type page reads the register next.
    CheckResult(Driver().FNBuildCalculationStateReport());
    ShowMessage(window(), QString(), QStringLiteral("Отчет успешно распечатан"));
    // Chosen last, so an exception from the steps above leaves the next page unset by this one.
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
}

} // namespace morwen
