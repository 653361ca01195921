/*
 * Shows the closing message and names the connection page on Next, so another round begins with
 * the driver check. It sends nothing to the register and leaves the registration record as it is.
 */
#include "wizard/fmuFinalMessage.h"

#include "wizard/WizardFonts.h"
#include "wizard/fmuConnectDevice.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

TfmFinalMessage::TfmFinalMessage(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFinalMessage"));
    setWindowTitle(QStringLiteral("Завершение"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    lblInfo = new QLabel(QStringLiteral("Все шаги выполнены. \r\nНажмите \"Далее\" для возврата в начало"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setFont(BoldArial(16));
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmFinalMessage::Next() { Controller().NextPageClass = PageClass<TfmConnectDevice>(); }

} // namespace morwen
