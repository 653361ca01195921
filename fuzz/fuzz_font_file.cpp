// The register's user-font files: any bytes as a font file, read on their own and loaded by the
// emulated register. A refused file says why and leaves the user font as it was; an accepted one
// keeps its sizes in range, holds exactly its glyphs, writes back byte for byte and becomes the
// user font with the file's own hash and metrics.

#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuFonts.h"
#include "kestrel/emulator/EmuFontsFile.h"

#include <QCryptographicHash>

using namespace kestrel::emu::fonts;

static void load(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = fuzz::inputFile(QStringLiteral("font.spf"), data, size);
    QString error;
    const std::optional<FontFile> font = parseFontFile(bytes, &error);

    TKestrel drv;
    FUZZ_CHECK(drv.ReadFontHash() == 0);
    const QString before = drv.FontHashHex;
    drv.FileName = name;
    const int code = drv.LoadFont();
    FUZZ_CHECK(drv.ReadFontHash() == 0);
    if (!font) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(code == kestrel::rc::BadData);
        FUZZ_CHECK(drv.FontHashHex.value() == before);
        return;
    }
    FUZZ_CHECK(font->width >= 1 && font->width <= 64 && font->height >= 1 && font->height <= 128);
    FUZZ_CHECK(font->count >= 1 && font->first + font->count <= 256);
    FUZZ_CHECK(font->glyphs.size() == qsizetype(font->count) * glyphBytes(font->width, font->height));
    FUZZ_CHECK(bytes.size() <= MaxFontFileSize);
    FUZZ_CHECK(writeFontFile(*font) == bytes);
    FUZZ_CHECK(code == 0);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper();
    FUZZ_CHECK(drv.FontHashHex.value() == QString::fromLatin1(digest));
    drv.FontType = UserFont;
    FUZZ_CHECK(drv.GetFontMetrics() == 0);
    FUZZ_CHECK(drv.CharWidth == font->width && drv.CharHeight == font->height);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::onEmulator(load, data, size);
}
