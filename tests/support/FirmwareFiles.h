#pragma once
// Firmware files the emulated register takes for an update: its own header around an image.

#include "kestrel/emulator/EmuFirmware.h"
#include "kestrel/emulator/EmuProfiles.h"

#include <QByteArray>

// A firmware file for Model holding Image; by default the model of the factory profile and of
// the profiles of its family (usb, mainboard, fw-...).
inline QByteArray firmwareFileOf(const QByteArray &Image, int Model = kestrel::emu::defaultProfile().uModel)
{
    return kestrel::emu::firmware::writeFile({Model, QStringLiteral("C.5"), Image});
}
