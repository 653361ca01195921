/*
 * Turns a user font into the bytes of its file and back, and draws the factory font. Reading
 * checks the length before touching the header, then the header's ranges, then the exact file size
 * they imply, and last the checksum, so each step relies on the ones before it. Writing lays out
 * the same fields in the same order and recomputes the checksum, so the two directions must be
 * changed together.
 */
#include "kestrel/emulator/EmuFontsFile.h"

#include <QtEndian>

namespace kestrel::emu::fonts {

namespace {

// The array holds five bytes with its closing zero; the file takes four, which is why the writer
// passes the length explicitly.
constexpr char Signature[] = "KSPF";
constexpr int Version = 1;
constexpr int HeaderSize = 12;

std::optional<FontFile> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

quint16 checksum(const QByteArray &glyphs) { return qChecksum(QByteArrayView(glyphs)); }

} // namespace

// Rows are padded to whole bytes: 12 dots take 2 bytes, so a glyph 24 rows high takes 48.
int glyphBytes(int width, int height) { return (width + 7) / 8 * height; }

std::optional<FontFile> parseFontFile(const QByteArray &data, QString *error)
{
    if (data.isEmpty())
        return refuse(error, QStringLiteral("empty file"));
    if (data.size() > MaxFontFileSize)
        return refuse(error, QStringLiteral("file too large"));
    if (data.size() < HeaderSize || !data.startsWith(Signature))
        return refuse(error, QStringLiteral("not a font file"));
    const auto *h = reinterpret_cast<const uchar *>(data.constData());
    if (h[4] != Version)
        return refuse(error, QStringLiteral("unknown font format version %1").arg(h[4]));
    FontFile f;
    f.width = h[5];
    f.height = h[6];
    f.first = h[7];
    f.count = qFromLittleEndian<quint16>(h + 8);
    if (f.width < 1 || f.width > 64 || f.height < 1 || f.height > 128)
        return refuse(error, QStringLiteral("bad character size"));
    if (f.count < 1 || f.first + f.count > 256)
        return refuse(error, QStringLiteral("bad character range"));
    // The size must match exactly, so both a cut file and one with trailing bytes are refused. For
    // the factory font it is 12 + 256 * 48 = 12300.
    const qint64 expected = HeaderSize + qint64(f.count) * glyphBytes(f.width, f.height);
    if (data.size() != expected)
        return refuse(error, QStringLiteral("file size does not match its header"));
    f.glyphs = data.mid(HeaderSize);
    if (checksum(f.glyphs) != qFromLittleEndian<quint16>(h + 10))
        return refuse(error, QStringLiteral("glyph data damaged"));
    return f;
}

// Checks nothing itself: the caller passes sizes within the reader's limits and glyph data of the
// matching length, or the result cannot be read back.
QByteArray writeFontFile(const FontFile &font)
{
    QByteArray out(Signature, 4);
    out.append(char(Version));
    out.append(char(font.width));
    out.append(char(font.height));
    out.append(char(font.first));
    uchar word[2];
    qToLittleEndian<quint16>(quint16(font.count), word);
    out.append(reinterpret_cast<const char *>(word), 2);
    qToLittleEndian<quint16>(checksum(font.glyphs), word);
    out.append(reinterpret_cast<const char *>(word), 2);
    out.append(font.glyphs);
    return out;
}

FontFile factoryUserFont()
{
    // A plain box glyph for every code: the factory font is there to be replaced.
    FontFile f;
    f.width = 12;
    f.height = 24;
    f.first = 0;
    f.count = 256;
    const int rowBytes = (f.width + 7) / 8;
    for (int code = 0; code < f.count; ++code)
        for (int row = 0; row < f.height; ++row) {
            const bool edge = row == 2 || row == f.height - 3;
            // Dots 1 and 10 are the box's sides, and dots 4 to 7 are filled where the code has the
            // bit row % 8 set, so glyphs differ by code. Code 65 has bits 0 and 6, which fills
            // rows 0, 6, 8, 14, 16 and 22.
            const quint16 bits = edge ? 0x7FE0 : quint16(0x4020 | ((code >> (row % 8)) & 1 ? 0x0F00 : 0));
            f.glyphs.append(char(bits >> 8));
            if (rowBytes > 1)
                f.glyphs.append(char(bits & 0xF0));
        }
    return f;
}

} // namespace kestrel::emu::fonts
