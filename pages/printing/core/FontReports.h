#pragma once
// The reports of the font page: the metrics of one font, and the list of all fonts asked one
// by one until the count the register gives or its first refusal; and where the sample small
// font lies.

#include <QStringList>
#include <functional>
#include <optional>

struct TFontMetrics
{
    int PrintWidth = 0;
    int CharWidth = 0;
    int CharHeight = 0;
    int FontCount = 0;
};

// The register's answer for a font; nullopt when it refuses.
using TFontQuery = std::function<std::optional<TFontMetrics>(int Font)>;

// An empty line, the three metrics, the font count and, for a known character width, the
// characters a line holds.
QStringList FontMetricsLines(const TFontMetrics &Metrics);
// An empty line and the font count (font 1's answer), then a block for each font from 1 to the
// count; nothing when font 1 is refused, the fonts before it when a later one is.
QStringList AllFontsLines(const TFontQuery &Query);

// The sample small font: beside the program in a build folder ("Fonts/"), under the program's
// data folder when installed ("../share/tarvik/Fonts/"). The first that exists, else the first.
QString SmallFontFile(const QString &AppDir);
