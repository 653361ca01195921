#pragma once
// The emulated register's network: which hosts it reaches and how fast, behind Ping. Nothing
// leaves the machine; the answer comes from the register's own state.

#include "kestrel/emulator/EmuControl.h"

#include <QString>

namespace kestrel::emu::network {

// The host of a ping target: a name or an address, with or without a scheme, user, port or
// path ("https://ofd.example.ru:21101/x" gives "ofd.example.ru"). Empty when the text holds
// no valid host name or address.
QString pingHost(const QString &url);

// Test control: the register also reaches host (a name or an address), answering its ping
// after the given milliseconds. Kept until the register's factory reset.
void addHost(const QString &host, quint32 milliseconds, const QString &deviceId = MainDevice);

} // namespace kestrel::emu::network
