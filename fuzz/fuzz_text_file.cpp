// The text page's files: any file read as text, by its byte-order mark, as UTF-8 or as CP1251.
// Each byte gives at most one character; a plain ASCII file reads as it is, valid UTF-8 without a
// mark as UTF-8, anything else one character a byte; and the text saved reads back the same.

#include "common/Cp1251.h"
#include "fuzz/FuzzSupport.h"
#include "pages/printing/core/TextFile.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = LoadTextFile(fuzz::inputFile(QStringLiteral("read.txt"), data, size));
    FUZZ_CHECK(text == DecodeTextFile(bytes));
    FUZZ_CHECK(text.size() <= bytes.size());

    if (!QStringDecoder::encodingForData(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8.decode(bytes);
        FUZZ_CHECK(text == (utf8.hasError() ? FromCp1251(bytes) : asUtf8));
        bool ascii = true;
        for (const char c : bytes)
            ascii = ascii && quint8(c) < 0x80;
        if (ascii)
            FUZZ_CHECK(text == QString::fromLatin1(bytes));
    }

    // Saved as UTF-8 without a mark, the text reads back the same; a text that starts with the
    // mark's character loses it, as the saved file then starts with the mark. (UTF-16 with lone
    // surrogates, which a marked file may hold, has no UTF-8 form.)
    if (!text.isValidUtf16())
        return 0;
    const QString saved = fuzz::runFile(QStringLiteral("saved.txt"));
    SaveTextFile(saved, text);
    const QString back = LoadTextFile(saved);
    FUZZ_CHECK(back == (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text));
    return 0;
}
