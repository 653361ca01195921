#pragma once
// Lines of a memo's text as the pages count and print them: an empty text has no line, and a
// line break at the very end starts no further line.

#include <QString>
#include <QStringList>

QStringList MemoTextLines(const QString &Text);
