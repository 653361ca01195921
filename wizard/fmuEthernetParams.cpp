/*
 * Loads the register's network settings into the shared controls and writes them back on Next.
 * Next checks the entries, writes the tables with administrator access, tells the controller how
 * the register will be reached, and last asks for a restart. The link guard's block ends before
 * that prompt, so the connection is not held while the device restarts.
 */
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
    Controls.Build(this, NewNetPageGrid(this), 0, true);
    lbl5 = AddNetPageHint(this, "lbl5", QStringLiteral("Введите настройки сети и нажмите \"Далее\""));
}

void TfmEthernetParams::FormShow()
{
    TDisconnectAtEnd disconnect;
    // In this field 0 means DHCP is on, the reverse of a plain flag; Next writes 0 for it too.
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
            WriteStaticAddresses(v);
            c.DHCP = false;
            // Only a static setup has an address known in advance; with DHCP the controller's IP
            // and TCPPort keep their values.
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
