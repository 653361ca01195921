/*
 * Builds the lines of the code-page test tables and swaps C0 control characters for visible
 * pictures and back. The builders compute each character or reference from its row and column. The
 * two converters undo each other for codes 0 to 31, but a text that held U+2400 to U+241F from the
 * start also comes back as control codes.
 */
#include "pages/printing/core/CodePageTables.h"

namespace {

constexpr char16_t PictureBase = 0x2400;

} // namespace

QString CharacterTableRow(int Row, bool ControlPictures)
{
    QString chars;
    for (int code = 16 * Row; code < 16 * Row + 16; ++code)
        chars += QChar(char16_t(code));
    return QString::asprintf("0x%.2X ", 16 * Row) + (ControlPictures ? ToControlPictures(chars) : chars);
}

QStringList CharacterTableLines()
{
    QStringList lines;
    for (int row = 0; row < 16; ++row)
        lines << CharacterTableRow(row, true);
    return lines;
}

QStringList ArmenianSampleLines()
{
    QStringList lines;
    for (int first = 0x530; first < 0x590; first += 8) {
        QString line = QString::asprintf("0x%.4X: ", first);
        for (int code = first; code < first + 8; ++code)
            line += QChar(char16_t(code));
        lines << line;
    }
    return lines;
}

QStringList NumericReferenceLines()
{
    QStringList lines;
    for (int row = 0; row < 32; ++row) {
        // Row 4, for example, is labelled 0x20 and holds "&#32;" to "&#39;".
        QString line = QString::asprintf("0x%.2X ", 8 * row);
        for (int n = 8 * row; n < 8 * row + 8; ++n)
            line += QStringLiteral("&#%1;").arg(n);
        lines << line;
    }
    return lines;
}

QString ToControlPictures(const QString &Text)
{
    QString out = Text;
    // LF (0x0A) becomes U+240A; codes from 0x20 up, 0x7F among them, stay as they are.
    for (QChar &ch : out)
        if (ch.unicode() < 0x20)
            ch = QChar(char16_t(PictureBase + ch.unicode()));
    return out;
}

QString FromControlPictures(const QString &Text)
{
    QString out = Text;
    for (QChar &ch : out)
        if (ch.unicode() >= PictureBase && ch.unicode() < PictureBase + 0x20)
            ch = QChar(char16_t(ch.unicode() - PictureBase));
    return out;
}
