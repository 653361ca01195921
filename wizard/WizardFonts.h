#pragma once
// The wizard's one display font: bold Arial at a pixel size (captions, choices, headings).

#include <QFont>

namespace morwen {

inline QFont BoldArial(int APixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(APixelSize);
    font.setBold(true);
    return font;
}

} // namespace morwen
