#pragma once
// The register's own network set-up: tables 16 (addresses), 21 (interfaces, the register's TCP
// port) and 22 (Wi-Fi addresses). Written settings take effect at a reboot: the register then
// answers over TCP at its new address and port, and with DHCP its state (16/1/2) reaches 10
// once the address is leased. Writes to these tables need the system administrator's password.

#include "kestrel/emulator/EmuControl.h"

#include <QString>
#include <functional>

namespace kestrel::emu::netsetup {

// DHCP state once the address is leased.
constexpr int DhcpLeased = 10;
// The address the emulated DHCP server leases, unless a test sets another.
inline const QString DefaultLease = QStringLiteral("192.168.137.50");

// Milliseconds of a monotonic clock; the DHCP wait is measured with it. Tests inject their own
// so a lease that takes a minute is reached at once. nullptr restores the host's clock.
using Clock = std::function<qint64()>;
void setClock(Clock clock);

// Test control: after the next reboot with DHCP the lease takes ms (negative: never comes)
// and gives address. Kept until the register's factory reset.
void setDhcp(qint64 ms, const QString &address = DefaultLease, const QString &deviceId = MainDevice);

// The register restarts its network as the operator's restart would (also RebootKKT).
void reboot(const QString &deviceId = MainDevice);

// Where the register answers over TCP after its last reboot ("host:port"); empty before one,
// or while a DHCP lease is pending.
QString endpoint(const QString &deviceId = MainDevice);

} // namespace kestrel::emu::netsetup
