#pragma once
// The register's queue of fiscal documents for the OFD. A document waits until the OFD's
// ticket comes back; the driver's own exchange delivers one document each time it polls the
// exchange state, while the OFD is reachable and the exchange is not suspended. Tests drain
// the queue or cut the OFD off here.

#include "kestrel/emulator/EmuControl.h"

namespace kestrel::emu::ofd {

// Documents still waiting for their ticket.
int pendingCount(const QString &deviceId = MainDevice);
// Delivers up to count of the oldest waiting documents (all when count is negative); returns
// how many were delivered.
int drain(int count = -1, const QString &deviceId = MainDevice);
// An unreachable OFD receives nothing until it is reachable again.
void setReachable(bool reachable, const QString &deviceId = MainDevice);

// The register reaches the OFD (bit 0 of the exchange state): the OFD is reachable and the
// driver has not suspended the exchange. Other modules' view of the link.
bool connected(Device &dev, bool exchangeSuspended);

} // namespace kestrel::emu::ofd
