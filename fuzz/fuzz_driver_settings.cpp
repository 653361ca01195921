// The driver's stored settings: any settings file loaded as a new driver object loads it. What
// was loaded is what the object starts with; saved and loaded again it stays the same; a file
// without the settings' group gives the defaults.

#include "fuzz/FuzzSupport.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/TKestrel.h"

#include <QFile>
#include <QSettings>

using namespace kestrel;

namespace {

bool same(const DriverSettings &a, const DriverSettings &b)
{
    return a.connectionType == b.connectionType && a.comNumber == b.comNumber && a.baudRate == b.baudRate
           && a.ipAddress == b.ipAddress && a.computerName == b.computerName && a.tcpPort == b.tcpPort
           && a.timeout == b.timeout && a.password == b.password && a.sysAdminPassword == b.sysAdminPassword
           && a.tolvarCashRegisterCode == b.tolvarCashRegisterCode;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = settingsFileName();
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    if (fuzz::holdsSerializedVariant(file))
        return 0;
    fuzz::writeSettingsFile(path, file);

    const DriverSettings loaded = loadSettings();
    if (!settingsStore()->childGroups().contains(QStringLiteral("Connection")))
        FUZZ_CHECK(same(loaded, DriverSettings()));
    {
        const TKestrel drv;
        FUZZ_CHECK(same(settingsOf(drv), loaded));
    }

    // Saved, and read again from the file's bytes (not from what QSettings kept of them).
    saveSettings(loaded);
    fuzz::writeSettingsFile(path, fileBytes(path));
    FUZZ_CHECK(same(loadSettings(), loaded));
    return 0;
}
