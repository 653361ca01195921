#include "shell/core/FieldNumbers.h"

#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QLocale>

#include <cmath>

namespace {

// Refusals quote the text by its start only: a pasted screenful of digits would make the box
// wider than the screen.
constexpr int QuotedLength = 40;

QString Quoted(const QString &Text)
{
    if (Text.size() <= QuotedLength)
        return Text;
    int length = QuotedLength;
    if (Text.at(length - 1).isHighSurrogate())
        --length;
    return Text.left(length) + QChar(0x2026);
}

// Digits with an optional sign: an integer, whatever its size.
bool IsIntegerText(const QString &Text)
{
    int i = Text.startsWith(QLatin1Char('-')) || Text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i == Text.size())
        return false;
    for (; i < Text.size(); ++i)
        if (Text.at(i) < QLatin1Char('0') || Text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// The integer in Text within Min..Max. The range is named when it is narrower than the type's
// own or when the text is an integer outside it.
template <class T> T CheckedInt(const QString &Text, const QString &Field, T Min, T Max)
{
    bool ok = false;
    const QString trimmed = Text.trimmed();
    const qint64 value = trimmed.toLongLong(&ok);
    if (ok && value >= Min && value <= Max)
        return T(value);
    const bool wholeType = Min == std::numeric_limits<T>::min() && Max == std::numeric_limits<T>::max();
    if (wholeType && !IsIntegerText(trimmed)) {
        if (Field.isEmpty())
            throw UserError(GetRes("\"%1\" не является целым числом").arg(Quoted(Text)));
        throw UserError(GetRes("Поле \"%1\": \"%2\" не является целым числом").arg(Field, Quoted(Text)));
    }
    if (Field.isEmpty())
        throw UserError(GetRes("\"%1\" не является целым числом от %2 до %3")
                            .arg(Quoted(Text), QString::number(Min), QString::number(Max)));
    throw UserError(GetRes("Поле \"%1\": \"%2\" не является целым числом от %3 до %4")
                        .arg(Field, Quoted(Text), QString::number(Min), QString::number(Max)));
}

} // namespace

qint64 FieldInt64(const QString &Text, const QString &Field, qint64 Min, qint64 Max)
{
    return CheckedInt(Text, Field, Min, Max);
}

int FieldInt(const QString &Text, const QString &Field, int Min, int Max) { return CheckedInt(Text, Field, Min, Max); }

std::optional<double> DecimalValue(const QString &Text)
{
    QString text = Text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // The C locale would take ',' as a group separator; none is left, and none is taken.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double FieldFloat(const QString &Text, const QString &Field)
{
    const std::optional<double> value = DecimalValue(Text);
    if (!value)
        RefuseNumber(Text, Field);
    return *value;
}

void RefuseNumber(const QString &Text, const QString &Field)
{
    if (Field.isEmpty())
        throw UserError(GetRes("\"%1\" не является числом").arg(Quoted(Text)));
    throw UserError(GetRes("Поле \"%1\": \"%2\" не является числом").arg(Field, Quoted(Text)));
}
