/*
 * Converts between byte strings, hex text and integers, and sets or tests single bits. Hex text is
 * parsed in one place, TryHexToStr, which gathers characters into groups and has each group
 * valued; the other hex readers call it and drop its verdict. The functions share no state, and
 * out-of-range arguments give an unchanged value, false, zero or an empty result instead of an
 * error.
 */
#include "common/BinUtils.h"

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Value of a group of one or two hex digits, -1 when it is not hex.
int groupValue(const QString &group)
{
    // Each digit shifts the earlier ones up by four bits: "1F" goes 1, then 1 * 16 + 15 = 31.
    int value = 0;
    for (QChar c : group) {
        const int d = hexDigit(c);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// Blanks and control characters are what the trim of a group removes.
bool isTrimmed(QChar c) { return c.unicode() <= ' '; }

QString trimmed(const QString &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isTrimmed(s[from]))
        ++from;
    while (to > from && isTrimmed(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

} // namespace

void SetBit(quint8 &Value, int Bit)
{
    if (Bit >= 0 && Bit < 8)
        Value = quint8(Value | (1u << Bit));
}

bool TestBit(int Value, int Bit)
{
    if (Bit < 0 || Bit > 31)
        return false;
    // Shifting as unsigned brings in zeros, so bit 31 of a negative Value reads like the others.
    return (quint32(Value) >> Bit) & 1u;
}

QString StrToHex(const QByteArray &Data)
{
    return QString::fromLatin1(Data.toHex(' ').toUpper());
}

QByteArray HexToStr(const QString &Text)
{
    QByteArray result;
    TryHexToStr(Text, result);
    return result;
}

bool TryHexToStr(const QString &Text, QByteArray &Bytes)
{
    Bytes.clear();
    QString group;
    for (QChar c : Text) {
        // Trimming after each character drops leading blanks and the blank that ends a group. "A
        // B" gives 0A 0B; a tab is dropped but ends nothing, so "A", tab, "B" gives AB.
        group = trimmed(group + c);
        if (group.size() == 2 || (c == u' ' && !group.isEmpty())) {
            const int value = groupValue(group);
            if (value < 0)
                return false;
            Bytes.append(char(value));
            group.clear();
        }
    }
    // A lone last digit has no blank to end it: "ABC" gives AB, then 0C.
    if (group.size() == 1) {
        const int value = groupValue(group);
        if (value < 0)
            return false;
        Bytes.append(char(value));
    }
    return true;
}

qint64 BinToInt(const QByteArray &Data, int Pos, int Count)
{
    // Pos is 1-based, so Size - Pos + 1 bytes remain: 4 bytes read from position 3 leave 2. A
    // Count of zero or less passes here and yields 0 from the empty loop.
    if (Pos < 1 || Pos > Data.size() || Count > 8 || Count > Data.size() - Pos + 1)
        return 0;
    quint64 value = 0;
    // Starts at the highest byte: 34 12 gives 0x12, then 0x1234. Shorter values are not
    // sign-extended, so a single FF is 255; only eight bytes can give a negative result.
    for (int i = Count - 1; i >= 0; --i)
        value = (value << 8) | quint8(Data[Pos - 1 + i]);
    return qint64(value);
}

QByteArray IntToBin(qint64 Value, int Count)
{
    QByteArray result;
    if (Count < 1 || Count > 8)
        return result;
    quint64 v = quint64(Value);
    for (int i = 0; i < Count; ++i) {
        result.append(char(v & 0xFF));
        v >>= 8;
    }
    return result;
}

QByteArray BytesToString(const QByteArray &Bytes) { return Bytes; }

QByteArray StringToBytes(const QByteArray &Text) { return Text; }

QString BytesToHex(const QByteArray &Bytes) { return StrToHex(Bytes); }

QByteArray HexToBytes(const QString &Text) { return HexToStr(Text); }
