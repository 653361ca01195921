#pragma once
// The number in a page's edit, or the one conversion error of shell/core/FieldNumbers.h naming
// the field as a screen reader does: its accessible name, else its label's caption (without the
// mnemonic and the colon), else its hint.

#include <QString>

#include <limits>

class QLineEdit;
class QWidget;

QString FieldName(const QWidget *Field);

int IntOf(const QLineEdit *Edit, int Min = std::numeric_limits<int>::min(), int Max = std::numeric_limits<int>::max());
qint64 Int64Of(const QLineEdit *Edit, qint64 Min = std::numeric_limits<qint64>::min(),
              qint64 Max = std::numeric_limits<qint64>::max());
double FloatOf(const QLineEdit *Edit);
