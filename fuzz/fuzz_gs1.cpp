// Marking codes from a scanner: the GS1 walk, the GTIN taken from a code, the register's own
// reading of a code, and the "<0x1D>" notation. The walk never reads past the data, and what
// it records lies inside it.

#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuMarkingCodes.h"
#include "pages/fiscal/core/MarkingTexts.h"
#include "pages/fiscal/core/gs1_parser.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input: a read past it is a fault the sanitizer sees.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const quint16 len = quint16(qMin<size_t>(size, 0xFFFF));
    TMarkingDesc d;
    const int r = parse_gs1(reinterpret_cast<const quint8 *>(bytes.constData()), len, d);
    FUZZ_CHECK(r == 0 || r == 1 || r == 3 || r == 5);
    FUZZ_CHECK(!d.is_crypto_asymmetric_short && !d.is_crypto_asymmetric_short_legacy);
    if (d.is_serial_present)
        FUZZ_CHECK(d.serial_offset + 2 <= len && d.serial_size <= 20);
    if (d.is_gtin_present || d.is_sscc_present)
        FUZZ_CHECK(d.kiz_id_offset + 2 <= len);
    FUZZ_CHECK(d.up_size <= 6);

    const QString text = QString::fromLatin1(bytes);
    const QString gtin = GetGTIN(text);
    FUZZ_CHECK(gtin.isEmpty() || (gtin.size() <= 14 && text.contains(gtin)));
    if (!gtin.isEmpty())
        FUZZ_CHECK(d.is_gtin_present || d.is_crypto_tobacco);

    const auto info = kestrel::emu::marking::classify(bytes, size % 2);
    static const QList<int> types2 = {0, 1, 2, 3, 4, 5, 255};
    FUZZ_CHECK(types2.contains(info.markingType2));
    FUZZ_CHECK((info.localResult & ~3) == 0);

    // Written in the notation and read back, a text without the notation itself stays the same.
    if (!text.contains(GsNotation, Qt::CaseInsensitive))
        FUZZ_CHECK(NotationToGs(GsToNotation(text)) == text);
    return 0;
}
