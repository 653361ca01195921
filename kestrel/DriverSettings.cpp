#include "kestrel/DriverSettings.h"

#include "kestrel/TKestrel.h"

#include <QSettings>

namespace kestrel {

// The driver's settings belong to the driver, not to either program.
QSettings settingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvella"),
                     QStringLiteral("Kestrel"));
}

DriverSettings loadSettings()
{
    DriverSettings d;
    QSettings s = settingsStore();
    s.beginGroup(QStringLiteral("Connection"));
    DriverSettings r;
    r.connectionType = s.value(QStringLiteral("ConnectionType"), d.connectionType).toInt();
    r.comNumber = s.value(QStringLiteral("ComNumber"), d.comNumber).toInt();
    r.baudRate = s.value(QStringLiteral("BaudRate"), d.baudRate).toInt();
    r.ipAddress = s.value(QStringLiteral("IPAddress"), d.ipAddress).toString();
    r.computerName = s.value(QStringLiteral("ComputerName"), d.computerName).toString();
    r.tcpPort = s.value(QStringLiteral("TCPPort"), d.tcpPort).toInt();
    r.timeout = s.value(QStringLiteral("Timeout"), d.timeout).toInt();
    r.password = s.value(QStringLiteral("Password"), d.password).toInt();
    r.sysAdminPassword = s.value(QStringLiteral("SysAdminPassword"), d.sysAdminPassword).toInt();
    s.endGroup();
    return r;
}

void saveSettings(const DriverSettings &r)
{
    QSettings s = settingsStore();
    s.beginGroup(QStringLiteral("Connection"));
    s.setValue(QStringLiteral("ConnectionType"), r.connectionType);
    s.setValue(QStringLiteral("ComNumber"), r.comNumber);
    s.setValue(QStringLiteral("BaudRate"), r.baudRate);
    s.setValue(QStringLiteral("IPAddress"), r.ipAddress);
    s.setValue(QStringLiteral("ComputerName"), r.computerName);
    s.setValue(QStringLiteral("TCPPort"), r.tcpPort);
    s.setValue(QStringLiteral("Timeout"), r.timeout);
    s.setValue(QStringLiteral("Password"), r.password);
    s.setValue(QStringLiteral("SysAdminPassword"), r.sysAdminPassword);
    s.endGroup();
    s.sync();
}

DriverSettings settingsOf(const TKestrel &drv)
{
    DriverSettings r;
    r.connectionType = drv.get<int>(Prop::ConnectionType);
    r.comNumber = drv.get<int>(Prop::ComNumber);
    r.baudRate = drv.get<int>(Prop::BaudRate);
    r.ipAddress = drv.get<QString>(Prop::IPAddress);
    r.computerName = drv.get<QString>(Prop::ComputerName);
    r.tcpPort = drv.get<int>(Prop::TCPPort);
    r.timeout = drv.get<int>(Prop::Timeout);
    r.password = drv.get<int>(Prop::Password);
    r.sysAdminPassword = drv.get<int>(Prop::SysAdminPassword);
    return r;
}

void applySettings(TKestrel &drv, const DriverSettings &r)
{
    drv.set<int>(Prop::ConnectionType, r.connectionType);
    drv.set<int>(Prop::ComNumber, r.comNumber);
    drv.set<int>(Prop::BaudRate, r.baudRate);
    drv.set<QString>(Prop::IPAddress, r.ipAddress);
    drv.set<QString>(Prop::ComputerName, r.computerName);
    drv.set<int>(Prop::TCPPort, r.tcpPort);
    drv.set<int>(Prop::Timeout, r.timeout);
    drv.set<int>(Prop::Password, r.password);
    drv.set<int>(Prop::SysAdminPassword, r.sysAdminPassword);
}

void saveSettings(const TKestrel &drv) { saveSettings(settingsOf(drv)); }
void loadSettings(TKestrel &drv) { applySettings(drv, loadSettings()); }

} // namespace kestrel
