#include "kestrel/DriverSettings.h"

#include "common/PrivateFile.h"
#include "common/SettingsFile.h"
#include "kestrel/TKestrel.h"

#include <QHash>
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

QString writeSettings(QSettings &Store, const std::function<void(QSettings &)> &Write)
{
    // QSettings writes at sync and tells a failure only in its status, which keeps the first
    // trouble it met: a store told of a line that is not ini (only the first reader of the file
    // is) would hide the write's failure. Such a store writes through another one on the same
    // reading, whose status starts clear.
    std::unique_ptr<QSettings> clear;
    (void)Store.allKeys(); // reads every section: what is wrong in one is told to this store
    if (Store.status() != QSettings::NoError) {
        clear = settingsStore();
        if (!clear)
            return SettingsFileRefusal(settingsFileName()).message();
    }
    QSettings &target = clear ? *clear : Store;
    // What the file held: QSettings keeps a change it could not write for the rest of the run,
    // shows it to every reader and writes it with the next change that succeeds, so a failed
    // change is taken back.
    QHash<QString, QVariant> before;
    for (const QString &key : target.allKeys())
        before.insert(key, target.value(key));
    PrepareSettingsFile(target); // the passwords are stored in clear
    Write(target);
    target.sync();
    if (target.status() == QSettings::NoError)
        return QString();
    for (const QString &key : target.allKeys())
        if (!before.contains(key))
            target.remove(key);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (target.value(it.key()) != it.value())
            target.setValue(it.key(), it.value());
    return QStringLiteral("файл настроек \"%1\" не записан").arg(target.fileName());
}

QString writeSettings(const std::function<void(QSettings &)> &Write)
{
    const auto s = settingsStore();
    if (!s)
        return SettingsFileRefusal(settingsFileName()).message();
    return writeSettings(*s, Write);
}

QString saveSettings(const DriverSettings &r)
{
    return writeSettings([&](QSettings &s) {
        s.beginGroup(QStringLiteral("Connection"));
        visitSettings(r, [&](const char *key, const auto &v) { s.setValue(QLatin1String(key), v); });
        s.endGroup();
    });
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
