#include "kestrel/DriverSettings.h"

#include "common/PrivateFile.h"
#include "common/SettingsFile.h"
#include "kestrel/TKestrel.h"

#include <QSettings>

namespace kestrel {

// The driver's settings belong to the driver, not to either program.
QString settingsFileName()
{
    return UserSettingsFileName(QSettings::NativeFormat, QStringLiteral("Orvella"), QStringLiteral("Kestrel"));
}

std::unique_ptr<QSettings> settingsStore() { return OpenSettingsFile(settingsFileName(), QSettings::NativeFormat); }

QVariant storedSetting(const QString &Key, const QVariant &Default)
{
    const auto s = settingsStore();
    return s ? s->value(Key, Default) : Default;
}

namespace {

// One list of the stored values serves loading and saving.
template <class Settings, class Visit>
void visitSettings(Settings &r, Visit &&visit)
{
    visit("ConnectionType", r.connectionType);
    visit("ComNumber", r.comNumber);
    visit("BaudRate", r.baudRate);
    visit("IPAddress", r.ipAddress);
    visit("ComputerName", r.computerName);
    visit("TCPPort", r.tcpPort);
    visit("Timeout", r.timeout);
    visit("Password", r.password);
    visit("SysAdminPassword", r.sysAdminPassword);
    visit("TolvarCashRegisterCode", r.tolvarCashRegisterCode);
}

} // namespace

DriverSettings loadSettings()
{
    DriverSettings r;
    const auto s = settingsStore();
    if (!s)
        return r;
    s->beginGroup(QStringLiteral("Connection"));
    visitSettings(r, [&](const char *key, auto &v) {
        v = s->value(QLatin1String(key), v).template value<std::remove_reference_t<decltype(v)>>();
    });
    s->endGroup();
    return r;
}

QString saveSettings(const DriverSettings &r)
{
    const auto s = settingsStore();
    if (!s)
        return SettingsFileRefusal(settingsFileName()).message();
    PrepareSettingsFile(*s); // the passwords are stored in clear
    s->beginGroup(QStringLiteral("Connection"));
    visitSettings(r, [&](const char *key, const auto &v) { s->setValue(QLatin1String(key), v); });
    s->endGroup();
    s->sync();
    if (s->status() != QSettings::NoError)
        return QStringLiteral("файл настроек \"%1\" не записан").arg(s->fileName());
    return QString();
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
    r.tolvarCashRegisterCode = drv.get<QString>(Prop::TolvarCashRegisterCode);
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
    drv.set<QString>(Prop::TolvarCashRegisterCode, r.tolvarCashRegisterCode);
}

QString saveSettings(const TKestrel &drv) { return saveSettings(settingsOf(drv)); }
void loadSettings(TKestrel &drv) { applySettings(drv, loadSettings()); }

} // namespace kestrel
