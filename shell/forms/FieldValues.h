#pragma once
// The number in a page's edit, or the one conversion error of shell/core/FieldNumbers.h naming
// the field as a screen reader does: its accessible name, else its label's caption (without the
// mnemonic and the colon), else its hint.

#include <QString>

#include <limits>

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

QString FieldName(const QWidget *Field);

int IntOf(const QLineEdit *Edit, int Min = std::numeric_limits<int>::min(), int Max = std::numeric_limits<int>::max());
qint64 Int64Of(const QLineEdit *Edit, qint64 Min = std::numeric_limits<qint64>::min(),
              qint64 Max = std::numeric_limits<qint64>::max());
double FloatOf(const QLineEdit *Edit);

// Keeps a value field at least as wide as its longest value: the text for an edit; the longest
// of the range (or of the date format) for a spin box or a date edit.
void FitValue(QLineEdit *Edit, const QString &Longest);
void FitValue(QAbstractSpinBox *Box);
// Shows Text in Field from its start: a value longer than the field keeps its first characters
// in view, not its last.
void ShowFieldText(QLineEdit *Field, const QString &Text);
// The longest sum a sum field shows: 99999999999 and two decimals.
QString LongestSum();
