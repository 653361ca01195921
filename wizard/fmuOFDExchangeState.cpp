/*
 * Shows how many documents the register has yet to send to the OFD. Showing the page and pressing
 * the refresh button both end in UpdateState, which asks the register and rewrites the text; there
 * is no timer, so the number is as old as the last request. The count informs the operator and
 * does not decide where Next leads.
 */
#include "wizard/fmuOFDExchangeState.h"

#include "wizard/WizardGuard.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuFinalMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwen {

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOFDExchangeState"));
    setWindowTitle(QStringLiteral("Проверка отправки данных в ОФД"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setMinimumHeight(48);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblInfo);
    auto *row = new QHBoxLayout;
    btnRefresh = new QPushButton(QStringLiteral("Обновить состояние"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    row->addWidget(btnRefresh);
    row->addStretch(1);
    layout->addLayout(row);
    lblWait = new QLabel(QStringLiteral("Дождитесь отправки всех документов в ОФД"), this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->hide();
    layout->addWidget(lblWait);
    layout->addStretch(1);
    // The guard is needed here because an exception must not escape into Qt's event loop. FormShow
    // needs none of its own: the frame runs it guarded.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnRefreshClick(); }); });
}

void TfmOFDExchangeState::FormShow() { UpdateState(); }

void TfmOFDExchangeState::btnRefreshClick() { UpdateState(); }

void TfmOFDExchangeState::UpdateState()
{
    // Declared before the exchange, so the link is released on a normal return and also when
    // CheckResult throws.
    TDisconnectAtEnd disconnect;
    TKestrel &drv = Driver();
    CheckResult(drv.FNGetInfoExchangeStatus());
    const int count = drv.MessageCount;
    // Reached after a successful answer; on a failed one the label keeps its former text.
    if (count != 0)
        lblInfo->setText(QStringLiteral("Кол-во неотправленных документов в ОФД: %1\r\nПроверьте настройки соединения с Интернет")
                             .arg(count));
    else
        lblInfo->setText(QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
}

void TfmOFDExchangeState::Next()
{
    Controller().NextPageClass = PageClass<TfmFinalMessage>();
}

} // namespace morwen
