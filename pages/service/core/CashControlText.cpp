/*
 * Carries text both ways between raw bytes and the memo: bytes are decoded and split into lines,
 * and the memo's lines are joined and encoded for the file. MemoText and FileData are a pair, one
 * replacing NUL by a visible symbol and the other restoring it.
 */
#include "pages/service/core/CashControlText.h"

#include "shell/core/untUtil.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace cashcontrol {

namespace {

const char *const Cp1251 = "windows-1251";
constexpr char16_t NulSymbol = u'\u2400';

} // namespace

QString GetLineData(const QByteArray &Data, bool CP866)
{
    QStringDecoder decoder(Cp1251);
    // Without the code page's converter the bytes still show, one character each.
    if (!decoder.isValid())
        return QString::fromLatin1(CP866 ? Str866To1251(Data) : Data);
    return decoder.decode(CP866 ? Str866To1251(Data) : Data);
}

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << Text.mid(start, i - start);
        // CR LF is one break: without the skip "a\r\nb" would give an empty line between the two.
        if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < Text.size())
        lines << Text.mid(start);
    return lines;
}

QString MemoText(const QString &Text)
{
    QString text = Text;
    return text.replace(QChar(u'\0'), QChar(NulSymbol));
}

std::optional<quint16> PortNumber(const QString &Text)
{
    if (Text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : Text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so value never exceeds 655359 and a long run of digits can't
        // overflow it. Leading zeros pass: "0080" gives 80.
        if (value > 65535)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return quint16(value);
}

QByteArray FileData(const QStringList &Lines)
{
    QString text;
    for (const QString &line : Lines)
        text += line + QStringLiteral("\r\n");
    // Must precede the encoding, as CP1251 has no such symbol.
    text.replace(QChar(NulSymbol), QChar(u'\0'));
    QStringEncoder encoder(Cp1251);
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

} // namespace cashcontrol
