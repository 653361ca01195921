#include "wizard/fmuRNDISParams.h"

#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuCheckRNDIS.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

TfmRNDISParams::TfmRNDISParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(QStringLiteral("Настройки подключения RNDIS"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    Controls.Build(this, grid, 0, false);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    lbl5 = new QLabel(QStringLiteral("Введите настройки сети, подключите ККТ к ПК при помощи USB кабеля и нажмите \"Далее\""), this);
    lbl5->setObjectName(QStringLiteral("lbl5"));
    lbl5->setWordWrap(true);
    layout->addSpacing(12);
    layout->addWidget(lbl5);
    layout->addStretch(1);
}

void TfmRNDISParams::FormShow()
{
    {
        TDisconnectAtEnd disconnect;
        Controls.ReadTables();
    }
    Controls.ipStatic->setFocus();
}

void TfmRNDISParams::Next()
{
    TController &c = Controller();
    const TNetParamsControls::TValues v = Controls.Validate(true);
    {
        TDisconnectAtEnd disconnect;
        TSysAdminAccess admin;
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 0);
        WriteTableInt(16, 1, 1, 1);
        WriteTableAddress(afIP, v.IP);
        WriteTableAddress(afGateway, v.Gateway);
        WriteTableAddress(afMask, v.Mask);
        WriteTableAddress(afDNS, v.DNS);
        WriteTableInt(21, 1, 4, v.Port);
        WriteTableInt(21, 1, 9, 1);
    }
    c.IP = Controls.ipStatic->text();
    c.TCPPort = v.Port;
    c.NextPageClass = PageClass<TfmCheckRNDIS>();
    ConfirmRestart(window(), QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

} // namespace morwen
