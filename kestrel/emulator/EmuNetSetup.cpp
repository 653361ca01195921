// Network set-up of the emulated register: tables 16, 21 and 22 under the administrator's
// password, the restart that applies them, and the DHCP lease on 16/1/2.

#include "kestrel/emulator/EmuNetSetup.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>

namespace kestrel::emu::netsetup {

namespace {

constexpr int kAddressTable = 16;
constexpr int kInterfaceTable = 21;
constexpr int kWiFiTable = 22;
constexpr int kSysAdminRow = 30;
// 16/1: 1 static flag, 2 DHCP state, 3-6 address; 21/1: 4 TCP port, 6 Wi-Fi in use.
constexpr int kStaticField = 1;
constexpr int kDhcpStateField = 2;
constexpr int kAddressField = 3;
constexpr int kPortField = 4;
constexpr int kWiFiField = 6;
// DHCP states on the way to a lease: discovering, then requesting.
constexpr int kDhcpDiscover = 1;
constexpr int kDhcpRequest = 5;
constexpr qint64 kDefaultLeaseMs = 3000;

const QString kDelayKey = QStringLiteral("netsetup.dhcpDelay");
const QString kLeaseKey = QStringLiteral("netsetup.lease");
const QString kPendingKey = QStringLiteral("netsetup.pendingSince");

QMutex g_clockLock;
Clock g_clock;

qint64 nowMs()
{
    {
        QMutexLocker lock(&g_clockLock);
        if (g_clock)
            return g_clock();
    }
    // CLOCK_MONOTONIC: one time line for every process sharing the register's file.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

bool isNetworkTable(int table) { return table == kAddressTable || table == kInterfaceTable || table == kWiFiTable; }

QString tableAddress(Device &dev)
{
    QStringList bytes;
    for (int i = 0; i < 4; ++i)
        bytes << QString::number(dev.tableValue(kAddressTable, 1, kAddressField + i).toLongLong());
    return bytes.join(u'.');
}

// The endpoint each register was bound to at its last reboot. Bindings live in this process
// only, as the registry of endpoints does.
QMutex g_boundLock;
QHash<QString, QPair<QString, int>> g_bound;

// Moves the TCP binding of the register from its last endpoint to host:port (none: unbound).
void rebind(const QString &id, const QString &host, int port)
{
    QMutexLocker lock(&g_boundLock);
    if (const auto it = g_bound.constFind(id); it != g_bound.cend()) {
        Control::unbindTcp(id, it->first, it->second);
        g_bound.erase(it);
    }
    if (host.isEmpty())
        return;
    Control::bindTcp(id, host, port);
    g_bound.insert(id, {host, port});
}

int tcpPort(Device &dev) { return int(dev.tableValue(kInterfaceTable, 1, kPortField).toLongLong()); }

void applySettings(Device &dev)
{
    const bool wifi = dev.tableValue(kInterfaceTable, 1, kWiFiField).toLongLong() != 0;
    const bool isStatic = wifi ? dev.tableValue(kWiFiTable, 1, 1).toLongLong() != 0
                               : dev.tableValue(kAddressTable, 1, kStaticField).toLongLong() != 0;
    if (isStatic) {
        dev.removeValue(kPendingKey);
        dev.setTableValue(kAddressTable, 1, kDhcpStateField, qint64(0));
        const QString host = wifi ? dev.tableValue(kWiFiTable, 1, 2).toString().trimmed() : tableAddress(dev);
        rebind(dev.id(), QHostAddress(host).isNull() ? QString() : host, tcpPort(dev));
        return;
    }
    // By DHCP: no address until the lease.
    rebind(dev.id(), QString(), 0);
    dev.setTableValue(kAddressTable, 1, kDhcpStateField, qint64(kDhcpDiscover));
    dev.setValue(kPendingKey, nowMs());
}

// The lease comes when its time has passed; 16/1/2 shows how far it got.
void advanceLease(Device &dev)
{
    const QVariant since = dev.value(kPendingKey);
    if (!since.isValid())
        return;
    const qint64 delay = dev.value(kDelayKey, kDefaultLeaseMs).toLongLong();
    const qint64 elapsed = nowMs() - since.toLongLong();
    if (delay < 0 || elapsed < delay) {
        const int state = delay >= 0 && elapsed * 2 >= delay ? kDhcpRequest : kDhcpDiscover;
        if (dev.tableValue(kAddressTable, 1, kDhcpStateField).toLongLong() != state)
            dev.setTableValue(kAddressTable, 1, kDhcpStateField, qint64(state));
        return;
    }
    const QString lease = dev.value(kLeaseKey, DefaultLease).toString();
    const QHostAddress address(lease);
    const quint32 v = address.toIPv4Address();
    for (int i = 0; i < 4; ++i)
        dev.setTableValue(kAddressTable, 1, kAddressField + i, qint64((v >> (8 * (3 - i))) & 0xFF));
    dev.setTableValue(kAddressTable, 1, kDhcpStateField, qint64(DhcpLeased));
    dev.removeValue(kPendingKey);
    rebind(dev.id(), lease, tcpPort(dev));
}

} // namespace

void setClock(Clock clock)
{
    QMutexLocker lock(&g_clockLock);
    g_clock = std::move(clock);
}

void setDhcp(qint64 ms, const QString &address, const QString &deviceId)
{
    Control::withDevice(deviceId, [&](Device &dev) {
        dev.setValue(kDelayKey, ms);
        dev.setValue(kLeaseKey, QHostAddress(address).isNull() ? DefaultLease : address);
    });
}

void reboot(const QString &deviceId)
{
    Control::withDevice(deviceId, [](Device &dev) { applySettings(dev); });
}

QString endpoint(const QString &deviceId)
{
    Control::withDevice(deviceId, [](Device &dev) { advanceLease(dev); });
    QMutexLocker lock(&g_boundLock);
    const auto it = g_bound.constFind(deviceId);
    return it == g_bound.cend() ? QString() : QStringLiteral("%1:%2").arg(it->first).arg(it->second);
}

} // namespace kestrel::emu::netsetup

namespace kestrel::emu {

void registerNetSetupOps(Engine &e)
{
    using namespace netsetup;
    // The generic table access with the network tables' own rules on top.
    e.wrap(Op::ReadTable, [](Handler read) -> Handler {
        return [read](Call &c) {
            if (c.getInt(Prop::TableNumber) == kAddressTable && c.dev.table(kAddressTable))
                advanceLease(c.dev);
            return read(c);
        };
    });
    e.wrap(Op::WriteTable, [](Handler write) -> Handler {
        return [write](Call &c) {
            const int table = c.getInt(Prop::TableNumber);
            if (isNetworkTable(table) && c.dev.table(table)) {
                if (c.getInt(Prop::OperatorNumber) != kSysAdminRow)
                    return rc::WrongPassword;
                // The DHCP state is the register's to set.
                if (table == kAddressTable && c.getInt(Prop::FieldNumber) == kDhcpStateField)
                    return rc::BadParams;
            }
            return write(c);
        };
    });
    // A restart applies the network settings written since the last one.
    e.wrap(Op::RebootKKT, [](Handler reboot) -> Handler {
        return [reboot](Call &c) {
            const int code = reboot(c);
            if (code == rc::Ok)
                netsetup::applySettings(c.dev);
            return code;
        };
    });
    e.onReset([](Device &dev) { rebind(dev.id(), QString(), 0); });
    // The register's TCP port is never 0.
    e.adjustProfiles([](ModelProfile &p) {
        const auto it = p.tables.find(kInterfaceTable);
        if (it != p.tables.end() && it->fields.size() >= kPortField)
            it->fields[kPortField - 1].min = 1;
    });
}

} // namespace kestrel::emu
