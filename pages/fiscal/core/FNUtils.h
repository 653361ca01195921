#pragma once

#include <QString>
#include <QStringList>

// The parts of a comma-separated list as a delimited string list reads them: blanks and
// control characters around parts are skipped, a blank also ends an unquoted part, a part in
// double quotes runs to the closing quote (a doubled quote stands for one), two commas in a
// row give an empty part and so does a comma at the very end.
QStringList SplitDelimitedText(const QString &Text);
