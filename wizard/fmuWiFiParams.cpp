/*
 * Shows the register's Wi-Fi access point, password, address settings and TCP port, and writes
 * them back on Next. FormShow reads tables 21 and 22 into the page's own edits and the shared
 * network controls. Next validates those controls before its first write, then does all the
 * writing in one block, so its guards are gone when the restart message appears.
 */
#include "wizard/fmuWiFiParams.h"

#include "wizard/core/DriverLink.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuOFDExchangeState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

namespace {
// Field 1 holds the DHCP choice, fields 2 to 5 the address, mask, gateway and DNS. The access
// point, password and port are in table 21.
constexpr int kWiFiTable = 22;
}

TfmWiFiParams::TfmWiFiParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmWiFiParams"));
    setWindowTitle(QStringLiteral("Настройки подключения WiFi"));
    QGridLayout *grid = NewNetPageGrid(this);
    lblSerial = new QLabel(QStringLiteral("Точка доступа WiFI:"), this);
    lblSerial->setObjectName(QStringLiteral("lblSerial"));
    edtWiFiSSID = new QLineEdit(this);
    edtWiFiSSID->setObjectName(QStringLiteral("edtWiFiSSID"));
    edtWiFiSSID->setMaxLength(kWiFiSSIDField.Size);
    edtWiFiSSID->setMinimumWidth(220);
    lblSerial->setBuddy(edtWiFiSSID);
    lbl5 = new QLabel(QStringLiteral("Пароль WiFi:"), this);
    lbl5->setObjectName(QStringLiteral("lbl5"));
    edtWiFiPass = new QLineEdit(this);
    edtWiFiPass->setObjectName(QStringLiteral("edtWiFiPass"));
    edtWiFiPass->setEchoMode(QLineEdit::Password);
    edtWiFiPass->setMaxLength(kWiFiPasswordField.Size);
    edtWiFiPass->setMinimumWidth(220);
    lbl5->setBuddy(edtWiFiPass);
    grid->addWidget(lblSerial, 0, 0, Qt::AlignRight);
    grid->addWidget(edtWiFiSSID, 0, 1, Qt::AlignLeft);
    grid->addWidget(lbl5, 1, 0, Qt::AlignRight);
    grid->addWidget(edtWiFiPass, 1, 1, Qt::AlignLeft);
    // Rows 0 and 1 are taken by the access point and the password, so the shared controls go in
    // from row 2.
    Controls.Build(this, grid, 2, true);
    lbl6 = AddNetPageHint(this, "lbl6", QStringLiteral("Введите настройки сети и нажмите \"Далее\""));
}

void TfmWiFiParams::FormShow()
{
    TDisconnectAtEnd disconnect;
    edtWiFiSSID->setText(ReadTableStr(21, 1, 7));
    edtWiFiPass->setText(ReadTableStr(21, 1, 8));
    // The field reads the other way round from the box: 0 is DHCP, 1 a static address. Next writes
    // it in the same sense.
    Controls.chkDHCP->setChecked(ReadTableInt(kWiFiTable, 1, 1) == 0);
    // setChecked signals only a change of state, so the rule is applied explicitly and also holds
    // when the box already had this value.
    Controls.ApplyDHCPRule();
    Controls.ipStatic->setText(ReadTableStr(kWiFiTable, 1, 2));
    Controls.ipMask->setText(ReadTableStr(kWiFiTable, 1, 3));
    Controls.ipGateway->setText(ReadTableStr(kWiFiTable, 1, 4));
    Controls.ipDNS->setText(ReadTableStr(kWiFiTable, 1, 5));
    Controls.edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
}

void TfmWiFiParams::Next()
{
    const bool dhcp = Controls.DHCP();
    // Only the port is used from the result; the addresses are written below as the text of their
    // controls.
    const TNetParamsControls::TValues v = Controls.Validate(!dhcp);
    {
        TDisconnectAtEnd disconnect;
        // Declared after the disconnect guard and therefore destroyed before it: the access ends
        // first, the connection guard last.
        TSysAdminAccess admin;
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 1);
        WriteTableStr(21, 1, 7, edtWiFiSSID->text());
        // The register never answers its network key, so the field starts empty: an empty
        // field keeps the key the register has.
        if (!edtWiFiPass->text().isEmpty())
            WriteTableStr(21, 1, 8, edtWiFiPass->text());
        // With DHCP, fields 2 to 5 are not touched, so the register keeps its earlier static
        // address.
        if (dhcp) {
            WriteTableInt(kWiFiTable, 1, 1, 0);
        } else {
            WriteTableInt(kWiFiTable, 1, 1, 1);
            WriteTableStr(kWiFiTable, 1, 2, Controls.ipStatic->text());
            WriteTableStr(kWiFiTable, 1, 3, Controls.ipMask->text());
            WriteTableStr(kWiFiTable, 1, 4, Controls.ipGateway->text());
            WriteTableStr(kWiFiTable, 1, 5, Controls.ipDNS->text());
        }
        WriteTableInt(21, 1, 9, 0);
        WriteTableInt(21, 1, 4, v.Port);
    }
    // No link check for Wi-Fi: on to the OFD exchange state.
    Controller().NextPageClass = PageClass<TfmOFDExchangeState>();
    ConfirmRestart(window(), QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

} // namespace morwen
