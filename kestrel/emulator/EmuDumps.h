#pragma once
// Memory dumps of the emulated register: DampRequest takes an image of one of its memories,
// GetData hands it out in blocks numbered from 0, InterruptDataStream ends the stream.

#include "kestrel/emulator/EmuDevice.h"

#include <QByteArray>
#include <QString>

namespace kestrel::emu::dumps {

constexpr int BlockSize = 64;

// The image of a memory as a dump request takes it; false when the register has none such
// (fiscal-memory codes on a register with an FN, an unknown code).
bool image(Device &dev, int code, QByteArray &out);

// Test control: the image a dump request would take now (empty when there is none).
QByteArray image(int code, const QString &deviceId);

// Test control: GetData of block k answers code until cleared (code 0).
void setFailure(int block, int code, const QString &deviceId);

} // namespace kestrel::emu::dumps
