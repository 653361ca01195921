#pragma once
// Number entry of the FN pages: the text of an edit as an integer, or UserError
// "'<text>' is not a valid integer value" for text that is not one.

#include <QString>

int StrToInt(const QString &Text);
qint64 StrToInt64(const QString &Text);
