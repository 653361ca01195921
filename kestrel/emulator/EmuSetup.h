#pragma once
// Setup state of the emulated register shared with other modules: the SD card.

namespace kestrel::emu {

class Device;

// Formats the SD card: every stored or half-written file is gone.
void formatSdCard(Device &dev);

} // namespace kestrel::emu
