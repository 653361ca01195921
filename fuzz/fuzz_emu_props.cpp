// The emulated register's readers of driver properties: the two hex texts (LineDataHex and
// BlockDataHex), a decimal text taken as a VLN (TagValueVLN), a text taken as a tag's value, and
// the "&#n;" references of printed text. Each agrees with a plain reading of its own, and what is
// written in a reader's form reads back.

#include "common/BinUtils.h"
#include "common/Cp1251.h"
#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuBarcode.h"
#include "kestrel/emulator/EmuFonts.h"
#include "kestrel/emulator/EmuGraphics.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QRegularExpression>
#include <QStringDecoder>

using namespace kestrel::emu;

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// LineDataHex: blanks anywhere, then an even number of hex digits.
std::optional<QByteArray> plainHex(const QString &text)
{
    QString digits = text;
    digits.removeIf([](QChar c) { return c.isSpace(); });
    if (digits.size() % 2 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

// TagValueVLN: a whole number as it stands; with a point or a comma, whole kopecks.
void checkVln(const QString &text)
{
    const std::optional<quint64> v = vlnFromText(text);
    QString s = text.trimmed();
    s.replace(u',', u'.');
    static const QRegularExpression whole(QStringLiteral("^\\+?([0-9]+)$"));
    static const QRegularExpression money(QStringLiteral("^([0-9]{1,12})\\.([0-9]{0,2})$"));
    if (const QRegularExpressionMatch m = whole.match(s); m.hasMatch()) {
        quint64 n = 0;
        bool fits = true;
        for (const QChar c : m.captured(1)) {
            const quint64 digit = c.unicode() - u'0';
            fits = fits && n <= (~quint64(0) - digit) / 10;
            n = n * 10 + digit;
        }
        FUZZ_CHECK(fits ? v == n : !v);
    } else if (const QRegularExpressionMatch m = money.match(s); m.hasMatch()) {
        const quint64 kopecks = m.captured(1).toULongLong() * 100 + m.captured(2).leftJustified(2, u'0').toULongLong();
        FUZZ_CHECK(v == kopecks);
    } else if (s.startsWith(u'-') && v) {
        FUZZ_CHECK(*v == 0);
    }
    if (v && s.contains(u'.'))
        FUZZ_CHECK(*v <= quint64(1e17));
}

// A tag's text: one byte a character, each byte the FN's code page's for its character, and
// every Russian letter kept.
void checkTextValue(const QString &text)
{
    static QStringDecoder cp866("IBM866");
    FUZZ_CHECK(cp866.isValid());
    for (const int max : {64, 256}) {
        const std::optional<QByteArray> value = textValue(text, max);
        FUZZ_CHECK(bool(value) == (!text.isEmpty() && text.size() <= max));
        if (!value)
            continue;
        FUZZ_CHECK(value->size() == text.size());
        const QString back = cp866.decode(*value);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool russian = (c >= u'А' && c <= u'я') || c == u'Ё' || c == u'ё' || c == u'№';
            if (value->at(i) == '?')
                FUZZ_CHECK(!russian);
            else if (c.unicode() >= 0x80)
                FUZZ_CHECK(back[i] == c);
            else
                FUZZ_CHECK(value->at(i) == char(c.unicode()));
        }
    }
}

// Printed text: "&#n;" with one to three digits and n up to 255 is byte n; any other character
// is its CP1251 byte, "?" when the page lacks it (a pair of surrogates is one character).
QByteArray plainDeviceBytes(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("^&#([0-9]{1,3});"));
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const QRegularExpressionMatch m = reference.match(QStringView(text).mid(i));
        if (m.hasMatch() && m.captured(1).toInt() <= 255) {
            out.append(char(m.captured(1).toInt()));
            i += m.capturedLength();
        } else if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?');
            i += 2;
        } else {
            out.append(Cp1251Byte(text[i].unicode()));
            ++i;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &text : {QString::fromUtf8(raw), QString::fromLatin1(raw)}) {
        // The two hex readers: each its own grammar, the same bytes where both take the text.
        const std::optional<QByteArray> line = graphics::parseHex(text);
        FUZZ_CHECK(line == plainHex(text));
        const std::optional<QByteArray> block = barcode::hexBytes(text);
        if (block)
            FUZZ_CHECK(block->size() <= text.size());
        if (line && !text.contains(u' ') && std::all_of(text.cbegin(), text.cend(), isHexDigit))
            FUZZ_CHECK(block == line);

        checkVln(text);
        checkTextValue(text);
        FUZZ_CHECK(fonts::toDeviceBytes(text) == plainDeviceBytes(text));
    }

    // Bytes written in each reader's form read back.
    FUZZ_CHECK(graphics::parseHex(QString::fromLatin1(raw.toHex(' '))) == raw);
    FUZZ_CHECK(graphics::parseHex(QString::fromLatin1(raw.toHex().toUpper())) == raw);
    FUZZ_CHECK(barcode::hexBytes(StrToHex(raw)) == raw);
    FUZZ_CHECK(barcode::hexBytes(QString::fromLatin1(raw.toHex())) == raw);
    QString references;
    for (const char c : raw)
        references += QStringLiteral("&#%1;").arg(quint8(c));
    FUZZ_CHECK(fonts::toDeviceBytes(references) == raw);
    // Device text read as the paper shows it goes back to the same bytes, where every byte has a
    // character and none of them reads as a reference.
    const QString shown = fonts::fromDeviceBytes(raw);
    if (!shown.contains(QChar::ReplacementCharacter) && !raw.contains("&#"))
        FUZZ_CHECK(fonts::toDeviceBytes(shown) == raw);
    return 0;
}
