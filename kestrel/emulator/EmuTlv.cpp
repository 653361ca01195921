/*
 * Turns fiscal values into bytes and walks the result: tlv() puts a header before a value, and
 * tlvRun() splits a run back into whole items. hasTag() and withoutTag() both rest on that walk,
 * so they see one level and do not look inside a nested value. The other functions encode or
 * decode the values themselves, with numbers stored low byte first. No state is kept between
 * calls, and input that cannot be encoded gives nullopt, a '?' or a zero.
 */
#include "kestrel/emulator/EmuTlv.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace kestrel::emu {

QByteArray tlv(int tag, const QByteArray &value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(quint16(tag), out.data());
    qToLittleEndian(quint16(value.size()), out.data() + 2);
    return out + value;
}

QList<QPair<int, QByteArray>> tlvRun(const QByteArray &run, QByteArray *rest)
{
    QList<QPair<int, QByteArray>> r;
    // The quint8 casts stop bytes from 0x80 up from being sign-extended; 0x10 0x04 reads as
    // 0x0410.
    const auto word = [&run](int at) { return int(quint8(run[at])) | (int(quint8(run[at + 1])) << 8); };
    int at = 0;
    while (at + 4 <= run.size()) {
        const int n = word(at + 2);
        // A length of exactly the bytes left is still whole: 4 + 2 fits a run of 6, while a length
        // of 3 there ends the walk.
        if (at + 4 + n > run.size())
            break;
        r.append({word(at), run.mid(at, 4 + n)});
        at += 4 + n;
    }
    if (rest)
        *rest = run.mid(at);
    return r;
}

bool hasTag(const QByteArray &run, int tag)
{
    const auto tags = tlvRun(run);
    return std::any_of(tags.begin(), tags.end(), [tag](const auto &t) { return t.first == tag; });
}

QByteArray withoutTag(const QByteArray &run, int tag)
{
    QByteArray rest;
    QByteArray out;
    for (const auto &[t, whole] : tlvRun(run, &rest))
        if (t != tag)
            out += whole;
    // The unparsed tail is put back, so removing a tag loses no other bytes.
    return out + rest;
}

// One byte comes out per UTF-16 unit, so the size equals the text's length. Cyrillic lies in two
// blocks, 0x80 to 0xAF and 0xE0 to 0xEF, hence the two ranges.
QByteArray toCp866(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            out.append(char(u));
        else if (u >= 0x0410 && u <= 0x043F)
            out.append(char(0x80 + (u - 0x0410)));
        else if (u >= 0x0440 && u <= 0x044F)
            out.append(char(0xE0 + (u - 0x0440)));
        else if (u == 0x0401)
            out.append(char(0xF0));
        else if (u == 0x0451)
            out.append(char(0xF1));
        else if (u == 0x2116)
            out.append(char(0xFC));
        else
            out.append('?');
    }
    return out;
}

std::optional<QByteArray> textValue(const QString &text, int maxLength)
{
    const QByteArray value = toCp866(text);
    if (value.isEmpty() || value.size() > maxLength)
        return std::nullopt;
    return value;
}

QString fromCp866(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if (b < 0x80)
            out.append(QChar(b));
        else if (b < 0xB0)
            out.append(QChar(char16_t(0x0410 + (b - 0x80))));
        else if (b >= 0xE0 && b < 0xF0)
            out.append(QChar(char16_t(0x0440 + (b - 0xE0))));
        else if (b == 0xF0)
            out.append(QChar(char16_t(0x0401)));
        else if (b == 0xF1)
            out.append(QChar(char16_t(0x0451)));
        else if (b == 0xFC)
            out.append(QChar(char16_t(0x2116)));
        else
            out.append(QLatin1Char('?'));
    }
    return out;
}

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray vln(quint64 value)
{
    QByteArray out;
    // The do loop gives zero its one byte; 300 becomes 0x2C 0x01.
    do {
        out.append(char(value & 0xFF));
        value >>= 8;
    } while (value);
    return out;
}

QByteArray fvln(double value)
{
    if (!(value >= 0) || !std::isfinite(value))
        value = 0;
    int decimals = 0;
    double scaled = value;
    // Scales until the number is whole within a small tolerance, since binary fractions are rarely
    // exact, or six decimals are reached: 12.5 gives one decimal and the digits 125.
    while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9) {
        scaled *= 10;
        ++decimals;
    }
    QByteArray out(1, char(decimals));
    return out + vln(quint64(std::llround(scaled)));
}

QByteArray unixTime(const TDateTime &t)
{
    QDateTime dt = t.toQDateTime();
    dt.setTimeSpec(Qt::UTC); // the FN keeps the register's local time as it is
    QByteArray out(4, '\0');
    qToLittleEndian(quint32(qMax<qint64>(0, dt.toSecsSinceEpoch())), out.data());
    return out;
}

// Accepts a comma or a point. "12" stays 12, while "12.5" becomes 1250; negative or unreadable
// text gives nothing.
std::optional<quint64> vlnFromText(const QString &text)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    if (!s.contains(QLatin1Char('.'))) {
        const quint64 v = s.toULongLong(&ok);
        return ok ? std::optional<quint64>(v) : std::nullopt;
    }
    const double d = s.toDouble(&ok);
    if (!ok || d < 0 || d > 1e15)
        return std::nullopt;
    return quint64(std::llround(d * 100));
}

} // namespace kestrel::emu
