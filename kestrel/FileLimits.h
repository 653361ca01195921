#pragma once
// Files the driver is given by name that a page also reads or checks first: the most the
// register takes of each.

#include <QtGlobal>

namespace kestrel {

// A firmware image for UpdateFirmware, and each of the two files of the register's SD card (the
// boot loader and the firmware, written with LoadBlockOnSDCard): the register's program memory
// holds no more.
constexpr qint64 MaxFirmwareFileSize = 16 * 1024 * 1024;

} // namespace kestrel
