/*
 * Splits text at CRLF, CR, LF or U+2029, so "a\n\nb\n" gives "a", "" and "b".
 */
#include "pages/printing/core/MemoLines.h"

#include <QRegularExpression>

QStringList MemoTextLines(const QString &Text)
{
    if (Text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n|\u2029"));
    QStringList lines = Text.split(breaks);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
