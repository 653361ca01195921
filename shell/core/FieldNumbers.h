#pragma once
// Numbers typed by the operator. Every refusal is one UserError in the operator's language that
// quotes the text (its first 40 characters and "…" when longer), the field when the caller names
// it, and the range when it is narrower than the type's own or the text is an integer beyond it:
//   "abc" не является целым числом
//   Поле "Номер документа": "abc" не является целым числом
//   Поле "Тег 1236": "256" не является целым числом от 0 до 255
//   Поле "Пароль": "2147483648" не является целым числом от -2147483648 до 2147483647
//   Поле "Количество": "abc" не является числом
// Blanks around the text are ignored. Pages pass their edits through shell/forms/FieldValues.h,
// which finds the field's name.

#include <QString>

#include <limits>
#include <optional>

qint64 FieldInt64(const QString &Text, const QString &Field = QString(),
                  qint64 Min = std::numeric_limits<qint64>::min(), qint64 Max = std::numeric_limits<qint64>::max());
int FieldInt(const QString &Text, const QString &Field = QString(), int Min = std::numeric_limits<int>::min(),
             int Max = std::numeric_limits<int>::max());
// A finite decimal typed by the operator: '.' and ',' are both its point, whatever the locale, and
// no group separator is taken ("1,000.5" and "1 000" are refused rather than read as thousands).
std::optional<double> DecimalValue(const QString &Text);
// DecimalValue or the refusal.
double FieldFloat(const QString &Text, const QString &Field = QString());
// The refusal of FieldFloat, for fields that read their numbers in a format of their own.
[[noreturn]] void RefuseNumber(const QString &Text, const QString &Field);
