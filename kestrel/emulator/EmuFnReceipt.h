#pragma once
// The receipt the register is building and the sums it keeps between receipts, shared by the
// receipt module and the cash-drawer module. Everything lives in the device's key-value area,
// so a receipt survives a restart of the program and is rolled back with a failed command.

#include "kestrel/emulator/EmuDevice.h"

#include <QStringList>
#include <array>

namespace kestrel::emu::receipt {

// Money the register counts in kopecks.
qint64 kopecks(Currency value);
Currency money(qint64 kopecks);

// Cash in the drawer.
qint64 drawer(Device &dev);
void setDrawer(Device &dev, qint64 kopecks);

// Sums of every receipt ever closed, per operation type 1..4 (sale, sale return, purchase,
// purchase return); no command clears them.
std::array<qint64, 4> nonClearable(Device &dev);
void addNonClearable(Device &dev, int operationType, qint64 kopecks);

// The lines of the last printed document, for its copy.
void printDocument(Device &dev, const QStringList &lines);
QStringList lastPrinted(Device &dev);

} // namespace kestrel::emu::receipt
