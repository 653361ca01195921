#pragma once
// The register's user-font file (".spf"): a small header and the glyph bitmaps.
//
//   offset 0   "KSPF"                 signature
//          4   1                      format version
//          5   width                  dots per character, 1..64
//          6   height                 dots per character, 1..128
//          7   first                  code of the first glyph, 0..255
//          8   count                  glyphs, 16-bit little-endian, 1..256, first + count <= 256
//         10   check                  CRC-16 (qChecksum) of the glyph data, little-endian
//         12   glyphs                 count * ((width + 7) / 8) * height bytes, rows top down,
//                                     the leftmost dot in the high bit
//
// Nothing may follow the glyphs. The reader only looks at the bytes it is given.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrel::emu::fonts {

// Largest file the register accepts: 256 glyphs of 64 x 128 dots and the header.
constexpr qint64 MaxFontFileSize = 12 + 256 * 8 * 128;

struct FontFile
{
    int width = 0;
    int height = 0;
    int first = 0;
    int count = 0;
    QByteArray glyphs;
};

int glyphBytes(int width, int height);

// The font a file holds; nullopt with the reason in *error when it is not a font of this format.
std::optional<FontFile> parseFontFile(const QByteArray &data, QString *error = nullptr);
QByteArray writeFontFile(const FontFile &font);

// The font the register leaves its factory with (font 9 before any load).
FontFile factoryUserFont();

} // namespace kestrel::emu::fonts
