// The network listener's input: received bytes to text and lines, the saved file, the port text.

#include "fuzz/FuzzSupport.h"
#include "pages/service/core/CashControlText.h"

using namespace cashcontrol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool cp866 : {false, true}) {
        const QString text = GetLineData(raw, cp866);
        // One character a byte in both code pages.
        FUZZ_CHECK(text.size() == raw.size());
        const QStringList lines = SplitLines(text);
        for (const QString &line : lines)
            FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        // The saved file reads back as the same lines, where every character has its CP1251 byte.
        if (!text.contains(QChar::ReplacementCharacter)) {
            const QByteArray file = FileData(lines);
            FUZZ_CHECK(SplitLines(GetLineData(file, false)) == lines);
        }
    }
    // A port is accepted only as the plain decimal it is.
    const QString port = QString::fromUtf8(raw);
    if (const std::optional<quint16> p = PortNumber(port)) {
        FUZZ_CHECK(*p >= 1);
        FUZZ_CHECK(port.toInt() == *p);
    }
    return 0;
}
