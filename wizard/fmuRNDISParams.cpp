/*
 * Fills the page with the network settings read from the register and writes the edited ones back
 * to its table 21. FormShow loads the controls; Next validates them, stores them and passes
 * address and port to the controller for the RNDIS check page that follows.
 */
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
    Controls.Build(this, NewNetPageGrid(this), 0, false);
    lbl5 = AddNetPageHint(
        this, "lbl5", QStringLiteral("Введите настройки сети, подключите ККТ к ПК при помощи USB кабеля и нажмите \"Далее\""));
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
        // Destructors run in reverse order, so the administrator access ends before the connection
        // guard does, and both are gone before the user is asked to restart the register.
        TDisconnectAtEnd disconnect;
        TSysAdminAccess admin;
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 0);
        WriteStaticAddresses(v);
        WriteTableInt(21, 1, 4, v.Port);
        WriteTableInt(21, 1, 9, 1);
    }
    c.IP = Controls.ipStatic->text();
    c.TCPPort = v.Port;
    c.NextPageClass = PageClass<TfmCheckRNDIS>();
    ConfirmRestart(window(), QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

} // namespace morwen
