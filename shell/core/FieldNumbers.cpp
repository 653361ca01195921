#include "shell/core/FieldNumbers.h"

#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QLocale>

#include <cmath>

namespace {

// The integer in Text within Min..Max; a range narrower than the type's own is named in the
// refusal.
template <class T> T CheckedInt(const QString &Text, const QString &Field, T Min, T Max)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    if (ok && value >= Min && value <= Max)
        return T(value);
    if (Field.isEmpty())
        throw UserError(GetRes("\"%1\" не является целым числом").arg(Text));
    if (Min == std::numeric_limits<T>::min() && Max == std::numeric_limits<T>::max())
        throw UserError(GetRes("Поле \"%1\": \"%2\" не является целым числом").arg(Field, Text));
    throw UserError(GetRes("Поле \"%1\": \"%2\" не является целым числом от %3 до %4")
                        .arg(Field, Text, QString::number(Min), QString::number(Max)));
}

} // namespace

qint64 FieldInt64(const QString &Text, const QString &Field, qint64 Min, qint64 Max)
{
    return CheckedInt(Text, Field, Min, Max);
}

int FieldInt(const QString &Text, const QString &Field, int Min, int Max) { return CheckedInt(Text, Field, Min, Max); }

double FieldFloat(const QString &Text, const QString &Field)
{
    bool ok = false;
    const double value = QLocale().toDouble(Text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        RefuseNumber(Text, Field);
    return value;
}

void RefuseNumber(const QString &Text, const QString &Field)
{
    if (Field.isEmpty())
        throw UserError(GetRes("\"%1\" не является числом").arg(Text));
    throw UserError(GetRes("Поле \"%1\": \"%2\" не является числом").arg(Field, Text));
}
