#pragma once
// Numbers typed by the operator. Every refusal is one UserError in the operator's language that
// quotes the text and, when the caller names it, the field and its range:
//   "abc" не является целым числом
//   Поле "Номер документа": "abc" не является целым числом
//   Поле "Тег 1236": "256" не является целым числом от 0 до 255
//   Поле "Количество": "abc" не является числом
// Blanks around the text are ignored. Pages pass their edits through shell/forms/FieldValues.h,
// which finds the field's name.

#include <QString>

#include <limits>

qint64 FieldInt64(const QString &Text, const QString &Field = QString(),
                  qint64 Min = std::numeric_limits<qint64>::min(), qint64 Max = std::numeric_limits<qint64>::max());
int FieldInt(const QString &Text, const QString &Field = QString(), int Min = std::numeric_limits<int>::min(),
             int Max = std::numeric_limits<int>::max());
// A finite number in the user's locale format.
double FieldFloat(const QString &Text, const QString &Field = QString());
// The refusal of FieldFloat, for fields that read their numbers in a format of their own.
[[noreturn]] void RefuseNumber(const QString &Text, const QString &Field);
