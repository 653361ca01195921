#pragma once
// The register's fonts and character set: the model's fonts plus the user font 9, which
// LoadFont replaces from a font file (EmuFontsFile.h) and ResetFont restores; and the code page
// printed text is converted to.
//
// Printed text goes to the register in its code page, Windows-1251. A character the page lacks
// prints as "?". "&#n;" with a decimal n from 0 to 255 puts the byte n itself on the paper (any
// other "&#...;" is printed as it stands), so every byte of the printer's character table can be
// reached from text. Control characters are passed on as they are.

#include "kestrel/emulator/EmuDevice.h"

#include <optional>

namespace kestrel::emu::fonts {

constexpr int UserFont = 9;

// Font n of the register: the model's fonts and the user font with the loaded metrics.
std::optional<FontDef> fontFor(Device &dev, int n);

QByteArray toDeviceBytes(const QString &text);
QString fromDeviceBytes(const QByteArray &bytes);

// The receipt paper keeps the device bytes of each text line printed from driver text.
void setLastPaperBytes(Device &dev, const QByteArray &bytes);
// Device bytes of every paper line, oldest first (empty for lines that carry none).
QList<QByteArray> paperBytes(Device &dev);

// The user font's file bytes (the factory font's when none was loaded).
QByteArray userFontData(Device &dev);

} // namespace kestrel::emu::fonts
