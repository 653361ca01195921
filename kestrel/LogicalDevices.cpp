/*
 * Keeps the list of logical devices in the settings file and copies one device at a time between
 * that list and the driver's LD properties. Each operation reads the whole list afresh; one that
 * changes it writes the whole list back before it sets any driver property, so nothing is cached
 * between calls. The active device is remembered by its number, not its position, so deleting
 * another device does not shift it.
 */
#include "kestrel/LogicalDevices.h"

#include "common/SettingsFile.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"

#include <QSettings>
#include <limits>

namespace kestrel {

namespace {

const QString kGroup = QStringLiteral("LogicalDevices");

// The initial values of the port, baud rate and timeout are also what load() falls back on when an
// entry lacks the key.
struct LogicalDevice
{
    int number = 0;
    QString name;
    int comNumber = 1;
    int baudRate = 6;
    QString computerName; // only kept: the driver hosts no remote devices
    int timeout = 100;
};

QList<LogicalDevice> load(QSettings &s, int &active)
{
    QList<LogicalDevice> r;
    s.beginGroup(kGroup);
    active = s.value(QStringLiteral("Active"), 0).toInt();
    // The list holds no more devices than the file has entries, whatever count it states: a
    // count of billions would keep every operation reading.
    const int stated = s.beginReadArray(QStringLiteral("Devices"));
    // Counted before the first setArrayIndex, which moves into one entry; from there childGroups
    // would no longer list the entries.
    const int n = qMin(stated, int(s.childGroups().size()));
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        LogicalDevice d;
        d.number = s.value(QStringLiteral("Number")).toInt();
        d.name = s.value(QStringLiteral("Name")).toString();
        d.comNumber = s.value(QStringLiteral("ComNumber"), d.comNumber).toInt();
        d.baudRate = s.value(QStringLiteral("BaudRate"), d.baudRate).toInt();
        d.computerName = s.value(QStringLiteral("ComputerName")).toString();
        d.timeout = s.value(QStringLiteral("Timeout"), d.timeout).toInt();
        r << d;
    }
    s.endArray();
    s.endGroup();
    return r;
}

// Why the list was not stored; empty when it was.
QString save(QSettings &store, const QList<LogicalDevice> &list, int active)
{
    return writeSettings(store, [&](QSettings &s) {
        s.beginGroup(kGroup);
        // Clears the group first: when three devices become two, the keys of the third entry would
        // otherwise stay in the file.
        s.remove(QString());
        s.setValue(QStringLiteral("Active"), active);
        s.beginWriteArray(QStringLiteral("Devices"), int(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            const LogicalDevice &d = list[i];
            s.setArrayIndex(i);
            s.setValue(QStringLiteral("Number"), d.number);
            s.setValue(QStringLiteral("Name"), d.name);
            s.setValue(QStringLiteral("ComNumber"), d.comNumber);
            s.setValue(QStringLiteral("BaudRate"), d.baudRate);
            s.setValue(QStringLiteral("ComputerName"), d.computerName);
            s.setValue(QStringLiteral("Timeout"), d.timeout);
        }
        s.endArray();
        s.endGroup();
    });
}

// Leaves the number at 0, so the caller has to fill it in before the device is stored.
LogicalDevice fromDriver(const TKestrel &drv)
{
    LogicalDevice d;
    d.name = drv.get<QString>(Prop::LDName);
    d.comNumber = drv.get<int>(Prop::LDComNumber);
    d.baudRate = drv.get<int>(Prop::LDBaudrate);
    d.computerName = drv.get<QString>(Prop::LDComputerName);
    d.timeout = drv.get<int>(Prop::LDTimeout);
    return d;
}

// Sets LDNumber too, so a device reached by position or as the active one becomes the one that
// DeleteLD, SetParamLD and SetActiveLD act on next.
void toDriver(TKestrel &drv, const LogicalDevice &d)
{
    drv.set<int>(Prop::LDNumber, d.number);
    drv.set<QString>(Prop::LDName, d.name);
    drv.set<int>(Prop::LDComNumber, d.comNumber);
    drv.set<int>(Prop::LDBaudrate, d.baudRate);
    drv.set<QString>(Prop::LDComputerName, d.computerName);
    drv.set<int>(Prop::LDTimeout, d.timeout);
}

// The first match wins if the file repeats a number; -1 when there is none.
int indexOf(const QList<LogicalDevice> &list, int number)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].number == number)
            return i;
    return -1;
}

} // namespace

// Keep this list in step with the switch in runLogicalDeviceOp, which answers Unsupported for an
// operation it has no case for.
bool isLogicalDeviceOp(Op op)
{
    switch (op) {
    case Op::AddLD: case Op::DeleteLD: case Op::SetParamLD: case Op::GetParamLD:
    case Op::SetActiveLD: case Op::GetActiveLD: case Op::GetCountLD: case Op::EnumLD:
        return true;
    default:
        return false;
    }
}

int runLogicalDeviceOp(TKestrel &drv, Op op, QString *Detail)
{
    // A change the file did not take is answered as a file error, and the driver's properties
    // stay as they were.
    const auto fileError = [Detail](const QString &reason) {
        if (Detail)
            *Detail = reason;
        return rc::FileError;
    };
    const auto store = settingsStore();
    // The list is in the settings file skipped in this run: neither read nor changed.
    if (!store)
        return fileError(SettingsFileRefusal(settingsFileName()).message());
    QSettings &s = *store;
    int active = 0;
    QList<LogicalDevice> list = load(s, active);
    // May be -1 here: adding, counting, enumerating and reading the active device do not use it,
    // and the other cases refuse it themselves.
    const int index = indexOf(list, drv.get<int>(Prop::LDNumber));
    switch (op) {
    case Op::AddLD: {
        // The LDNumber the caller set plays no part in the new number: devices 1, 2 and 5 give 6,
        // leaving the gap alone, and an empty list gives 1.
        LogicalDevice d = fromDriver(drv);
        for (const LogicalDevice &other : std::as_const(list))
            d.number = qMax(d.number, other.number);
        // The new device takes the number above every other; there is none above the largest.
        if (d.number == std::numeric_limits<int>::max())
            return rc::BadParams;
        ++d.number;
        list << d;
        if (const QString failed = save(s, list, active); !failed.isEmpty())
            return fileError(failed);
        drv.set<int>(Prop::LDNumber, d.number);
        drv.set<int>(Prop::LDCount, int(list.size()));
        return rc::Ok;
    }
    case Op::DeleteLD:
        if (index < 0)
            return rc::BadParams;
        // Compared before removeAt, after which the index would name another device or none. AddLD
        // gives out numbers from 1 up, so 0 matches no device it added.
        if (list[index].number == active)
            active = 0;
        list.removeAt(index);
        if (const QString failed = save(s, list, active); !failed.isEmpty())
            return fileError(failed);
        drv.set<int>(Prop::LDCount, int(list.size()));
        return rc::Ok;
    case Op::SetParamLD: {
        if (index < 0)
            return rc::BadParams;
        LogicalDevice d = fromDriver(drv);
        // fromDriver left the number at 0; without the old one LDNumber and the active mark would
        // no longer find this device. No driver property is set here, even when the device is the
        // active one.
        d.number = list[index].number;
        list[index] = d;
        if (const QString failed = save(s, list, active); !failed.isEmpty())
            return fileError(failed);
        return rc::Ok;
    }
    case Op::GetParamLD:
        if (index < 0)
            return rc::BadParams;
        toDriver(drv, list[index]);
        return rc::Ok;
    case Op::SetActiveLD: {
        if (index < 0)
            return rc::BadParams;
        const LogicalDevice &d = list[index];
        // The list goes back as it was read; only the active number differs.
        if (const QString failed = save(s, list, d.number); !failed.isEmpty())
            return fileError(failed);
        // The link follows the active device's parameters.
        drv.set<int>(Prop::ComNumber, d.comNumber);
        drv.set<int>(Prop::BaudRate, d.baudRate);
        drv.set<int>(Prop::Timeout, d.timeout);
        drv.set<QString>(Prop::ComputerName, d.computerName);
        return rc::Ok;
    }
    case Op::GetActiveLD: {
        // Looked up by the stored active number, not by LDNumber. With no active device, or one no
        // longer in the list, the answer is BadParams.
        const int i = indexOf(list, active);
        if (i < 0)
            return rc::BadParams;
        toDriver(drv, list[i]);
        return rc::Ok;
    }
    case Op::GetCountLD:
        drv.set<int>(Prop::LDCount, int(list.size()));
        return rc::Ok;
    case Op::EnumLD: {
        const int i = drv.get<int>(Prop::LDIndex);
        // LDIndex is a position from 0 in file order: with three devices 0 to 2 are valid.
        // Positions after a deleted device move down by one, while numbers stay.
        if (i < 0 || i >= list.size())
            return rc::BadParams;
        toDriver(drv, list[i]);
        return rc::Ok;
    }
    default:
        return rc::Unsupported;
    }
}

} // namespace kestrel
