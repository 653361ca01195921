/*
 * Keeps the process-wide table of emulated registers and finds the one that answers at a serial or
 * TCP address. Devices are made on demand from their ids and handed out as shared pointers, so the
 * table can drop one while a caller still uses it. Changes to a register's state go through
 * withDevice, which first looks the device up under the registry lock, then takes the device's own
 * lock. The two locks are taken one after the other, never nested. Changes to the table raise a
 * generation counter, by which open links learn that they must reconnect.
 */
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFirmware.h"

#include "common/PrivateFile.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <map>

namespace kestrel::emu {

namespace {

// An entry outlives its Device: after a change of data folder the pointer is empty while
// addresses, profile and presence remain.
struct DeviceEntry
{
    std::shared_ptr<Device> device;
    QString profile;
    bool present = true;
    QList<QPair<int, int>> serial;   // COM number, baud code
    QList<QPair<QString, int>> tcp;  // host, port
};

// The first mutex guards the folder, the devices and the injected codes; the log has its own, so
// recording a call does not wait for a lookup. The two atomics are read without a lock.
struct Registry
{
    QMutex mutex;
    QString folder;
    std::map<QString, DeviceEntry> devices;
    QHash<int, QList<int>> injected; // op -> codes to answer, in order
    std::atomic<int> latency{0};
    std::atomic<quint64> generation{1};
    QMutex logMutex;
    QList<CallRecord> log;
};

Registry &reg()
{
    static Registry r;
    return r;
}

QString defaultFolder()
{
    const QString env = qEnvironmentVariable("KESTREL_EMULATOR_DIR");
    if (!env.isEmpty())
        return env;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvella/Kestrel");
    // Both levels are ours: owner only, also when an earlier version made them wider.
    MakePrivateFolder(folder, 2);
    return folder;
}

QString folderLocked(Registry &r)
{
    // The default is worked out once and kept, so a later change of the environment variable has
    // no effect until setDataFolder is given an empty path.
    if (r.folder.isEmpty())
        r.folder = defaultFolder();
    return r.folder;
}

// Registry mutex held.
DeviceEntry &entryLocked(Registry &r, const QString &id)
{
    auto it = r.devices.find(id);
    // An unknown id is not an error: asking for it creates a register with no address. Only the
    // main one starts with bindings, and only here, so once unbound they do not come back by
    // themselves.
    if (it == r.devices.end()) {
        DeviceEntry e;
        if (id == MainDevice) {
            e.serial = {{MainComNumber, MainBaudRate}};
            e.tcp = {{QStringLiteral("127.0.0.1"), MainTcpPort}, {QStringLiteral("localhost"), MainTcpPort}};
        }
        it = r.devices.emplace(id, std::move(e)).first;
    }
    // True for a new entry and after setDataFolder; the new Device takes the folder now in force.
    // Constructing it only stores the path, so no file is opened under the registry lock. An id of
    // "second" gives emulator-second.sqlite.
    if (!it->second.device) {
        const QString file = id == MainDevice ? QStringLiteral("emulator.sqlite")
                                              : QStringLiteral("emulator-%1.sqlite").arg(id);
        it->second.device = std::make_shared<Device>(id, folderLocked(r) + QLatin1Char('/') + file);
    }
    return it->second;
}

// Address lookups search existing entries only, so the main register must be put there before they
// look.
void ensureMain(Registry &r) { entryLocked(r, MainDevice); }

// Copied out under the registry lock: the device's own lock is taken after it is released.
std::pair<std::shared_ptr<Device>, QString> deviceAndProfile(const QString &id)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    const DeviceEntry &e = entryLocked(r, id);
    return {e.device, e.profile};
}

// A profile named when the register was added applies once, to a register at factory state.
void applyInitialProfile(const std::shared_ptr<Device> &dev, const QString &profile)
{
    if (profile.isEmpty())
        return;
    QMutexLocker lock(&dev->mutex());
    Transaction tr = dev->transaction();
    // setProfile deletes the table values, model parameters and serial number, so applying the
    // name again at each start would wipe the register's settings.
    if (dev->value(QStringLiteral("profile")).toString().isEmpty())
        dev->setProfile(profile);
    tr.commit();
}

} // namespace

void Control::setDataFolder(const QString &path)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    r.folder = path;
    // Only the registry's reference goes. A caller still holding the Device keeps the old file
    // open until it lets go.
    for (auto &[id, e] : r.devices)
        e.device.reset();
    ++r.generation;
}

QString Control::dataFolder()
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    return folderLocked(r);
}

void Control::addDevice(const QString &id, const QString &profile)
{
    std::shared_ptr<Device> dev;
    {
        Registry &r = reg();
        QMutexLocker lock(&r.mutex);
        DeviceEntry &e = entryLocked(r, id);
        e.profile = profile;
        dev = e.device;
        ++r.generation;
    }
    // Called after the inner block has released the registry lock, because it waits for the
    // device's lock and may touch the file.
    applyInitialProfile(dev, profile);
}

void Control::bindSerial(const QString &id, int comNumber, int baudRate)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    entryLocked(r, id).serial.append({comNumber, baudRate});
    ++r.generation;
}

void Control::bindTcp(const QString &id, const QString &host, int port)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    entryLocked(r, id).tcp.append({host, port});
    ++r.generation;
}

void Control::unbindTcp(const QString &id, const QString &host, int port)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    // Binding does not check for duplicates, so one call here undoes any number of equal bindings.
    entryLocked(r, id).tcp.removeAll(qMakePair(host, port));
    ++r.generation;
}

void Control::unbindAll(const QString &id)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    DeviceEntry &e = entryLocked(r, id);
    e.serial.clear();
    e.tcp.clear();
    ++r.generation;
}

void Control::setPresent(const QString &id, bool present)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    entryLocked(r, id).present = present;
    ++r.generation;
}

void Control::powerCycle(const QString &id)
{
    // Must come before the registry lock below: withDevice takes that same mutex itself and would
    // deadlock.
    withDevice(id, [](Device &dev) { setDfuMode(dev, false); });
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    ++r.generation;
}

QStringList Control::devices()
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    ensureMain(r);
    QStringList ids;
    for (const auto &[id, e] : r.devices)
        ids << id;
    return ids;
}

std::shared_ptr<Device> Control::serialDevice(int comNumber, int baudRate)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    ensureMain(r);
    // Goes in id order, so when two present registers share an address the first id wins. The
    // Device is fetched through entryLocked because the entry's pointer may be empty; the entry
    // exists, so the map does not change during the loop.
    for (auto &[id, e] : r.devices)
        if (e.present && e.serial.contains(qMakePair(comNumber, baudRate)))
            return entryLocked(r, id).device;
    return nullptr;
}

QList<int> Control::serialPorts()
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    ensureMain(r);
    QList<int> ports;
    for (const auto &[id, e] : r.devices)
        if (e.present)
            for (const auto &[com, baud] : e.serial)
                if (!ports.contains(com))
                    ports << com;
    std::sort(ports.begin(), ports.end());
    return ports;
}

std::shared_ptr<Device> Control::tcpDevice(const QString &host, int port)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    ensureMain(r);
    const QString h = host.trimmed().toLower();
    for (auto &[id, e] : r.devices)
        if (e.present && e.tcp.contains(qMakePair(h, port)))
            return entryLocked(r, id).device;
    return nullptr;
}

std::shared_ptr<Device> Control::device(const QString &id)
{
    return deviceAndProfile(id).first;
}

quint64 Control::generation() { return reg().generation.load(); }

void Control::withDevice(const QString &id, const std::function<void(Device &)> &fn)
{
    const std::shared_ptr<Device> dev = device(id);
    QMutexLocker lock(&dev->mutex());
    // Every change of the test control or the dialog is one transaction: a failure half-way
    // leaves the register as it was.
    try {
        // Declared inside the try, so the transaction has ended before the handler runs, while the
        // device's lock is still held.
        Transaction tr = dev->transaction();
        fn(*dev);
        tr.commit();
    } catch (const StoreError &e) {
        // Content the file refuses marks it as a failed driver operation does, so that a reset
        // keeps a copy of it. A damaged file is the reset's to keep aside, or the driver's.
        if (!e.damaged())
            dev->operationFailed(e);
        throw;
    }
}

void Control::setProfile(const QString &profile, const QString &id)
{
    withDevice(id, [&](Device &d) { d.setProfile(profile); });
}

void Control::setModelParam(int number, const QVariant &value, const QString &id)
{
    withDevice(id, [&](Device &d) { d.setModelParam(number, value); });
}

// The offset is added to the system time and replaces the previous one: 3600 twice is one hour
// ahead, not two.
void Control::setClockOffset(qint64 seconds, const QString &id)
{
    withDevice(id, [&](Device &d) { d.setClockOffset(seconds); });
}

// Numeric fields are stored as unsigned 32-bit values, so -1 reads back as 4294967295. An unknown
// table or field is ignored.
void Control::setTableValue(int table, int row, int field, const QVariant &v, const QString &id)
{
    withDevice(id, [&](Device &d) { d.setTableValue(table, row, field, v); });
}

QVariant Control::tableValue(int table, int row, int field, const QString &id)
{
    QVariant v;
    withDevice(id, [&](Device &d) { v = d.tableValue(table, row, field); });
    return v;
}

QList<PaperLine> Control::paper(const QString &id)
{
    QList<PaperLine> p;
    withDevice(id, [&](Device &d) { p = d.paper(); });
    return p;
}

QStringList Control::printedLines(const QString &id)
{
    QStringList lines;
    for (const PaperLine &l : paper(id))
        if (l.kind == PaperLine::Text)
            lines << l.text;
    return lines;
}

void Control::clearPaper(const QString &id)
{
    withDevice(id, [](Device &d) { d.clearPaper(); });
}

// Unlike withDevice, this opens no transaction of its own: rebuilding a register commits one, then
// closes and reopens the file.
void Control::reset(const QString &id, Device::KeepCopy keep)
{
    const auto [dev, profile] = deviceAndProfile(id);
    QMutexLocker lock(&dev->mutex());
    dev->factoryReset(profile, keep);
}

void Control::resetAll()
{
    // devices() returns a copy, so the registry lock is free when reset needs it. Addresses are
    // left as they are.
    for (const QString &id : devices())
        reset(id);
    {
        // The lock ends with this block because clearInjections takes it again.
        Registry &r = reg();
        QMutexLocker lock(&r.mutex);
        for (auto &[id, e] : r.devices)
            e.present = true;
        ++r.generation;
    }
    clearInjections();
    setLatency(0);
    clearCalls();
}

// Codes queue behind those already waiting: code 5 twice, then code 7 once, answers 5, 5, 7. A
// count of zero or less adds nothing.
void Control::injectResult(kestrel::Op op, int code, int count)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    auto &codes = r.injected[int(op)];
    for (int i = 0; i < count; ++i)
        codes.append(code);
}

void Control::clearInjections()
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    r.injected.clear();
}

// Taking a code uses it up. None means that the operation should run normally.
std::optional<int> Control::takeInjected(kestrel::Op op)
{
    Registry &r = reg();
    QMutexLocker lock(&r.mutex);
    auto it = r.injected.find(int(op));
    if (it == r.injected.end() || it->isEmpty())
        return std::nullopt;
    return it->takeFirst();
}

// Negative values become 0, so readers never see a negative wait.
void Control::setLatency(int ms) { reg().latency = qMax(0, ms); }
int Control::latency() { return reg().latency; }

QList<CallRecord> Control::calls()
{
    Registry &r = reg();
    QMutexLocker lock(&r.logMutex);
    return r.log;
}

QList<CallRecord> Control::calls(kestrel::Op op)
{
    const QString name = QString::fromLatin1(kestrel::opInfo(op).name);
    QList<CallRecord> out;
    // Filters a snapshot, so the log is locked only while it is copied.
    for (const CallRecord &c : calls())
        if (c.op == name)
            out << c;
    return out;
}

void Control::clearCalls()
{
    Registry &r = reg();
    QMutexLocker lock(&r.logMutex);
    r.log.clear();
}

// The oldest half goes at once, so the cost of shifting the list is rare: the call that finds
// 100000 records leaves 50001.
void Control::record(const CallRecord &c)
{
    Registry &r = reg();
    QMutexLocker lock(&r.logMutex);
    // A long-running program must not grow without bound.
    if (r.log.size() >= 100000)
        r.log.remove(0, 50000);
    r.log.append(c);
}

} // namespace kestrel::emu
