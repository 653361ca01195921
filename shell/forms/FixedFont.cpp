#include "shell/forms/FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <optional>

namespace {

std::optional<QFont> g_fixedPitchFont;

} // namespace

QFont FixedPitchFont()
{
    if (g_fixedPitchFont)
        return *g_fixedPitchFont;
    // "Courier New" is rarely installed here: the system's fixed-pitch font keeps the columns.
    QFont font(QStringLiteral("Courier New"));
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void SetFixedPitchFont(const QFont &Font) { g_fixedPitchFont = Font; }

void ResetFixedPitchFont() { g_fixedPitchFont.reset(); }
