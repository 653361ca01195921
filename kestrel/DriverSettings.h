#pragma once
// The driver's own stored settings: where the register is and how to reach it. Loaded into
// every new driver object; the properties dialog saves them after the user changes them.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QSettings;
class TKestrel;

namespace kestrel {

struct DriverSettings
{
    int connectionType = 0; // 0 serial port, 6 TCP; other types are kept as given
    int comNumber = 1;
    int baudRate = 6;       // code: 6 = 115200
    QString ipAddress = QStringLiteral("127.0.0.1");
    QString computerName;
    int tcpPort = 7778;
    int timeout = 3000;     // milliseconds
    int password = 1;       // operator 1
    int sysAdminPassword = 30;
    QString tolvarCashRegisterCode; // the payment service's link of this register
};

// Where the driver keeps its settings; the properties dialog keeps the emulator's beside them.
QString settingsFileName();
// The store, or nullptr when the file is refused as a settings file (common/SettingsFile): the
// driver then runs on its defaults and never writes the file in this run.
std::unique_ptr<QSettings> settingsStore();
// One stored value; Default when it is absent or the store is refused.
QVariant storedSetting(const QString &Key, const QVariant &Default = QVariant());

// The one way the settings file is written: Write sets the values on the store, which is then
// written out and checked. Why nothing was stored (the file refused, a failed write); empty when
// it was. The second form writes through a store the caller already opened (settingsStore()).
QString writeSettings(const std::function<void(QSettings &)> &Write);
QString writeSettings(QSettings &Store, const std::function<void(QSettings &)> &Write);

DriverSettings loadSettings();
// Why the settings were not stored (the file refused, a failed write); empty when they were.
QString saveSettings(const DriverSettings &s);

// Copy between a driver object's properties and the stored settings.
DriverSettings settingsOf(const TKestrel &drv);
void applySettings(TKestrel &drv, const DriverSettings &s);

// Shorthands for the properties dialog: store what the object holds / load into it.
QString saveSettings(const TKestrel &drv);
void loadSettings(TKestrel &drv);

} // namespace kestrel
