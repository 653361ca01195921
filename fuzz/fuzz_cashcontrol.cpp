// The network listener's input: received bytes to text and lines, the saved file, the port text.
// The code pages agree with the system's converters, the lines agree with a plain split at the
// line breaks, and the saved file reads back as the same lines.

#include "fuzz/FuzzSupport.h"
#include "pages/service/core/CashControlText.h"

#include <QStringDecoder>

using namespace cashcontrol;

namespace {

// The lines as a plain split: every break one "\n", the last break ending the last line.
QStringList plainLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    // The system's converter for CP866, and every character CP1251 has.
    QStringDecoder decode866("IBM866");
    FUZZ_CHECK(decode866.isValid());
    const QString as866 = decode866.decode(raw);
    FUZZ_CHECK(as866.size() == raw.size());
    static const QString in1251 = [] {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QStringDecoder decoder("windows-1251");
        return QString(decoder.decode(all)).remove(QChar::ReplacementCharacter);
    }();

    for (const bool cp866 : {false, true}) {
        const QString text = GetLineData(raw, cp866);
        // One character a byte in both code pages, ASCII as it is. CP866 goes through CP1251, so
        // a character of its upper half that CP1251 also has stays itself.
        FUZZ_CHECK(text.size() == raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (quint8(raw[i]) < 0x80)
                FUZZ_CHECK(text[i] == QLatin1Char(raw[i]));
            else if (cp866 && in1251.contains(as866[i]))
                FUZZ_CHECK(text[i] == as866[i]);
        }
        const QStringList lines = SplitLines(text);
        FUZZ_CHECK(lines == plainLines(text));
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
