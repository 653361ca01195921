/*
 * Splits the text in one left-to-right pass: a turn of the main loop reads one part, then the
 * blanks after it, then at most one comma. The comma is optional, so a blank or a closing quote
 * also separates parts: a b gives two parts, and so does "a"b.
 */
#include "pages/fiscal/core/FNUtils.h"

QStringList SplitDelimitedText(const QString &Source)
{
    // A NUL character ends the text, as in the list's own reading.
    const QString Text = Source.left(Source.indexOf(QChar(0)));
    const QChar delimiter = u',';
    const QChar quote = u'"';
    const int n = Text.size();
    // The bound is tested first, so the skipping loops may call this with an index at the end of
    // the text.
    auto blank = [&](int i) { return i < n && Text[i].unicode() >= 1 && Text[i].unicode() <= 32; };
    QStringList parts;
    int p = 0;
    while (blank(p))
        ++p;
    while (p < n) {
        QString part;
        if (Text[p] == quote) {
            ++p;
            // Without a closing quote the part runs to the end of the text, commas and blanks
            // included.
            while (p < n) {
                if (Text[p] == quote) {
                    if (p + 1 < n && Text[p + 1] == quote) {
                        part += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                part += Text[p++];
            }
        } else {
            const int start = p;
            while (p < n && Text[p].unicode() > 32 && Text[p] != delimiter)
                ++p;
            part = Text.mid(start, p - start);
        }
        parts.append(part);
        while (blank(p))
            ++p;
        if (p < n && Text[p] == delimiter) {
            // The main loop ends after this comma, so the last empty part must be added here: "a,"
            // gives two parts, but "a, " gives one because the comma is not the last character.
            if (p + 1 == n)
                parts.append(QString());
            do
                ++p;
            while (blank(p));
        }
    }
    return parts;
}
