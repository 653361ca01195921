#pragma once
// The emulated print server: the computer that shares its registers' ports with drivers on
// other computers. It answers under "localhost", this computer's name and the names listed
// in the driver setting "PrintServer/Names"; reaching it takes no network traffic. Connected,
// the driver's link type is 1 (print server), and the server's ports lead to the same
// registers as the local ones.

#include "kestrel/TKestrel.h"

#include <QStringList>

namespace kestrel::emu {

QStringList printServerNames();
// ServerConnect, ServerDisconnect, AdminUnlockPort and AdminUnlockPorts of a driver object.
int printServerOperation(TKestrel &drv, kestrel::Op op);

} // namespace kestrel::emu
