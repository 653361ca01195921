#pragma once
// Numbers of the FN pages' texts that no field names (FieldNumbers.h gives the errors).

#include <QString>
#include <QStringList>

int StrToInt(const QString &Text);
qint64 StrToInt64(const QString &Text);
// A number in the user's locale format.
double StrToFloat(const QString &Text);

// The parts of a comma-separated list as a delimited string list reads them: blanks and
// control characters around parts are skipped, a blank also ends an unquoted part, a part in
// double quotes runs to the closing quote (a doubled quote stands for one), two commas in a
// row give an empty part and so does a comma at the very end.
QStringList SplitDelimitedText(const QString &Text);
