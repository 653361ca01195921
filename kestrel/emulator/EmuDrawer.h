#pragma once
// The cash drawers of the emulated register: OpenDrawer opens drawer 0 or 1, and the status
// flag "drawer open" stays set until the drawer is pushed shut (closeDrawer, the test side).

#include "kestrel/emulator/EmuControl.h"

namespace kestrel::emu::drawer {

void closeDrawer(const QString &deviceId = MainDevice);
bool isOpen(const QString &deviceId = MainDevice);

} // namespace kestrel::emu::drawer
