#pragma once
// The wizard's fonts: bold Arial at a pixel size (captions, choices, headings), and plain ones.

#include <QFont>

namespace morwen {

inline QFont BoldArial(int APixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(APixelSize);
    font.setBold(true);
    return font;
}

// A plain font of a family at a pixel size (report memos, page texts).
inline QFont PixelFont(const QString &AFamily, int APixelSize)
{
    QFont font(AFamily);
    font.setPixelSize(APixelSize);
    return font;
}

} // namespace morwen
