// Hex text to bytes: HexToStr, TryHexToStr, and back with StrToHex.

#include "common/BinUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &text : {QString::fromUtf8(raw), QString::fromLatin1(raw)}) {
        QByteArray bytes;
        const bool whole = TryHexToStr(text, bytes);
        // HexToStr keeps what came before the first group that is not hex.
        FUZZ_CHECK(HexToStr(text) == bytes);
        // Every byte takes at least one digit.
        FUZZ_CHECK(bytes.size() <= text.size());
        // Its bytes written as hex read back the same.
        QByteArray again;
        FUZZ_CHECK(TryHexToStr(StrToHex(bytes), again));
        FUZZ_CHECK(again == bytes);
        if (whole) {
            // The text without its blanks and control characters holds the bytes' value when
            // every group had two digits.
            QString digits = text;
            digits.removeIf([](QChar c) { return c.unicode() <= ' '; });
            if (digits.size() == bytes.size() * 2)
                FUZZ_CHECK(QByteArray::fromHex(digits.toLatin1()) == bytes);
        }
    }
    // Any bytes written as hex read back the same.
    QByteArray back;
    FUZZ_CHECK(TryHexToStr(StrToHex(raw), back));
    FUZZ_CHECK(back == raw);
    return 0;
}
