#pragma once
// IBM printer mode of the models that have it (ModelProfile::ibmPrinter): the short and long
// IBM status. The register derives what it knows of the eight status bytes (the reserved bits
// the mode fixes, the cash drawer, the empty print buffer); the rest of each byte is the stored
// value the test control sets.

#include "kestrel/emulator/EmuControl.h"

namespace kestrel::emu::ibm {

// Key of status byte n in the register's key-value area.
QString keyOf(int n);
// Stored part of status byte n (1..8); byte 1 leaves the factory with "command complete".
int storedByte(Device &dev, int n);
// Test control.
void setStatusByte(int n, int value, const QString &deviceId = MainDevice);

} // namespace kestrel::emu::ibm
