#include "wizard/fmuEthernetParams.h"

#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuCheckEthernet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

TfmEthernetParams::TfmEthernetParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(QStringLiteral("Параметры Ethernet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    Controls.Build(this, grid, 0, true);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    lbl5 = new QLabel(QStringLiteral("Введите настройки сети и нажмите \"Далее\""), this);
    lbl5->setObjectName(QStringLiteral("lbl5"));
    layout->addSpacing(12);
    layout->addWidget(lbl5);
    layout->addStretch(1);
}

void TfmEthernetParams::FormShow()
{
    TDisconnectAtEnd disconnect;
    Controls.chkDHCP->setChecked(ReadTableInt(16, 1, 1) == 0);
    Controls.ApplyDHCPRule();
    Controls.ReadTables();
}

void TfmEthernetParams::Next()
{
    TController &c = Controller();
    const bool dhcp = Controls.DHCP();
    // Everything is checked first: a bad entry must not leave half a configuration behind.
    const TNetParamsControls::TValues v = Controls.Validate(!dhcp);
    {
        TDisconnectAtEnd disconnect;
        TSysAdminAccess admin;
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 0);
        if (dhcp) {
            WriteTableInt(16, 1, 1, 0);
            c.DHCP = true;
        } else {
            WriteTableInt(16, 1, 1, 1);
            WriteTableAddress(afIP, v.IP);
            WriteTableAddress(afGateway, v.Gateway);
            WriteTableAddress(afMask, v.Mask);
            // The page shows the DNS and reports the settings written, so it is written too.
            WriteTableAddress(afDNS, v.DNS);
            c.DHCP = false;
            c.IP = Controls.ipStatic->text();
            c.TCPPort = v.Port;
        }
        WriteTableInt(21, 1, 4, v.Port);
        WriteTableInt(21, 1, 9, 0);
    }
    c.NextPageClass = PageClass<TfmCheckEthernet>();
    ConfirmRestart(window(), QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

} // namespace morwen
