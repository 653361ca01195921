/*
 * Turns values into the text the pages show and turns typed or device data back into values. The
 * functions keep no state between calls except the CP866 table, which is filled on first use.
 * GetSumm is the longest path: it parses the text, rounds through ExRound and then builds the
 * Currency from whole kopecks. Bad input to GetSumm and CheckIntStr ends in raiseFieldError, which
 * throws a UserError.
 */
#include "shell/core/untUtil.h"

#include "shell/core/FieldNumbers.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kMaxSumm = 10995116277.0;

// The upper half of CP866 in CP1251, built once from the system's converters. The lower half is
// ASCII in both; the converters' IBM variant of CP866 swaps a few control codes there, so it is
// left alone.
const std::array<char, 128> &upperHalf866To1251()
{
    static const std::array<char, 128> table = [] {
        std::array<char, 128> t{};
        for (int i = 0; i < 128; ++i) {
            // hasError() stays set once a conversion has failed, so each byte gets its own pair of
            // converters; a shared pair would turn the bytes after a failure into '?' as well.
            // Byte 0x80 decodes to the Cyrillic capital A and is stored as 0xC0.
            QStringDecoder decoder("IBM866");
            QStringEncoder encoder("windows-1251");
            const QString ch = decoder.decode(QByteArray(1, char(0x80 + i)));
            const QByteArray out = encoder.encode(ch);
            const bool ok = decoder.isValid() && encoder.isValid() && !decoder.hasError()
                            && !encoder.hasError() && out.size() == 1;
            t[i] = ok ? out[0] : '?';
        }
        return t;
    }();
    return table;
}

[[noreturn]] void raiseFieldError(const QString &separator, const QString &FieldName)
{
    throw UserError(GetRes("Некорректное значение в поле") + separator + u'"' + FieldName + u'"');
}

} // namespace

QString BoolToYesNo(bool Value) { return Value ? GetRes("[да]") : GetRes("[нет]"); }

QString GetBitStr(int Value, int Bit) { return BoolToYesNo(TestBit(Value, Bit)); }

QString GetINN(const QString &Text) { return Text.isEmpty() ? GetRes("не задан") : Text; }

QString GetRNM(const QString &Text) { return Text.isEmpty() ? GetRes("не задан") : Text; }

QString GetSerialNumber(const QString &Text) { return Text.isEmpty() ? GetRes("не введен") : Text; }

void CheckIntStr(const QString &Text, const QString &FieldName)
{
    if (Text.size() > 1024)
        raiseFieldError(QStringLiteral(" "), FieldName);
}

Currency GetSumm(const QString &Text, const QString &FieldName)
{
    // Blanks between the digits are taken here, as money is written.
    QString s = Text;
    s.remove(u' ');
    const std::optional<double> parsed = DecimalValue(s);
    // An empty result is tested first, because the value may be read only when parsing succeeded.
    if (!parsed || *parsed > kMaxSumm)
        raiseFieldError(QStringLiteral("\r\n"), FieldName);
    const double value = *parsed;
    // Whole kopecks counted as an integer: far from zero a double has no exact hundredths, and
    // the sum must still come out rounded to them.
    const double kopecks = std::round(ExRound(value, 0.01) * 100.0);
    // No lower limit of its own, but the value has to fit the currency type.
    constexpr qint64 kMinKopecks = std::numeric_limits<qint64>::min() / 100;
    // The negated comparison also refuses NaN, and it runs before the cast because converting a
    // double outside the qint64 range is undefined. The second comparison is made in integers: as
    // a double the limit rounds to slightly below its exact value, so the first one alone could
    // let a too small sum through.
    if (!(kopecks >= double(kMinKopecks)) || qint64(kopecks) < kMinKopecks)
        raiseFieldError(QStringLiteral("\r\n"), FieldName);
    // Currency counts ten-thousandths, a hundred to the kopeck: 1234.56 is 123456 kopecks and
    // 12345600 units. The limits checked above keep this product from overflowing.
    return Currency::fromUnits(qint64(kopecks) * 100);
}

char Char866To1251(char Char)
{
    // char may be signed, so the byte is made unsigned before it is compared and used as a table
    // index.
    const quint8 c = quint8(Char);
    return c < 0x80 ? Char : upperHalf866To1251()[c - 0x80];
}

QByteArray Str866To1251(const QByteArray &Text)
{
    QByteArray result(Text);
    for (char &c : result)
        c = Char866To1251(c);
    return result;
}

namespace {

void FillIn(QString &Format, QLatin1StringView Placeholder, const QStringList &Values)
{
    qsizetype from = 0;
    for (const QString &value : Values) {
        const qsizetype at = Format.indexOf(Placeholder, from);
        // Values beyond the last placeholder are dropped.
        if (at < 0)
            return;
        Format.replace(at, Placeholder.size(), value);
        from = at + value.size();
    }
}

} // namespace

QString FillFormat(QString Format, const QList<qint64> &Numbers, const QStringList &Texts)
{
    QStringList numbers;
    for (qint64 n : Numbers)
        numbers << QString::number(n);
    // Numbers go in first because their digits can never look like "%s"; a text containing "%d"
    // inserted earlier would be taken for a placeholder.
    FillIn(Format, QLatin1StringView("%d"), numbers);
    FillIn(Format, QLatin1StringView("%s"), Texts);
    return Format;
}

QString AddLeadingZeros(const QString &Text, int Width)
{
    if (Width <= 0)
        return QString();
    if (Text.size() >= Width)
        return Text.left(Width);
    return Text.rightJustified(Width, u'0');
}

double ExRound(double Value, double Step)
{
    if (Step == 0.0 || !std::isfinite(Step) || !std::isfinite(Value))
        return Value;
    const double q = Value / Step;
    // The small nudge away from zero can carry h past q, hence the fabs below. 0.019995 with step
    // 0.01 has q = 1.9995 but h = 2, so nothing is added and the result is 0.02. For 1.005, h is
    // 100 and q about 100.5, so l is 1 and the result is 1.01.
    const double h = Value >= 0 ? std::trunc((Value + 0.00001) / Step)
                                : std::trunc((Value - 0.00001) / Step);
    const double l = std::fabs(q - h) > 0.49999 ? 1.0 : 0.0;
    return Value >= 0 ? (h + l) * Step : (h - l) * Step;
}

int Min(int A, int B) { return A < B ? A : B; }

QString Int64ToStr(qint64 Value) { return QString::number(Value); }

QString Fixed2(double Value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(Value, 'f', 2);
}

QString StrToHex(const QByteArray &Data, bool Spaces)
{
    QString result;
    result.reserve(Data.size() * (Spaces ? 3 : 2));
    for (char c : Data) {
        // The unsigned cast keeps bytes from 0x80 up from printing as negative numbers, and the
        // padding keeps two digits a byte.
        result += QString::number(quint8(c), 16).rightJustified(2, u'0').toUpper();
        if (Spaces)
            result += u' ';
    }
    return result;
}

int DecodeTCPPort(int Code)
{
    // Code 0x1A gives 0x1000 | 0x30 | 0x0A = 0x103A, port 4154.
    return ((Code & 0xF0) << 8) | 0x30 | (Code & 0x0F);
}

int EncodeTCPPort(int Port)
{
    // Bits 4..11 of the port are lost, so only ports that have 0x03 there survive the way back:
    // 4154 returns as 4154, but 4096 becomes code 0x10 and decodes to 4144.
    return ((Port >> 8) & 0xF0) | (Port & 0x0F);
}
