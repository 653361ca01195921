/*
 * Turns font metrics into caption and value lines, and finds the sample font file on disk. Both
 * reports share AddMetrics and AddCharsPerLine, so a font reads the same in either. AllFontsLines
 * fetches its data through the Query callback, while FontMetricsLines formats metrics already
 * read.
 */
#include "pages/printing/core/FontReports.h"

#include "shell/core/ReportLines.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int CaptionWidth = 24;
constexpr int SeparatorWidth = 33;

void AddMetrics(TReportLines &Lines, const TFontMetrics &M)
{
    Lines.AddField("Ширина печати в точках", QString::number(M.PrintWidth));
    Lines.AddField("Ширина символа в точках", QString::number(M.CharWidth));
    Lines.AddField("Высота символа в точках", QString::number(M.CharHeight));
}

void AddCharsPerLine(TReportLines &Lines, const TFontMetrics &M)
{
    // The check keeps a zero width out of the division, which drops a partial character: 576 / 14
    // gives 41.
    if (M.CharWidth > 0)
        Lines.AddField("Символов в строке", QString::number(M.PrintWidth / M.CharWidth));
}

} // namespace

QStringList FontMetricsLines(const TFontMetrics &Metrics)
{
    TReportLines Lines(CaptionWidth);
    Lines.AddRaw(QString());
    AddMetrics(Lines, Metrics);
    Lines.AddField("Количество шрифтов", QString::number(Metrics.FontCount));
    AddCharsPerLine(Lines, Metrics);
    return Lines.Lines();
}

QStringList AllFontsLines(const TFontQuery &Query)
{
    // Font 1 is asked here for the count and again in the loop for its own block; the count from
    // this first answer bounds the loop.
    const std::optional<TFontMetrics> first = Query(1);
    if (!first)
        return {};
    TReportLines Lines(CaptionWidth, TReportLines::DefaultBoolWidth, SeparatorWidth);
    Lines.AddRaw(QString());
    Lines.AddField("Количество шрифтов", QString::number(first->FontCount));
    for (int font = 1; font <= first->FontCount; ++font) {
        const std::optional<TFontMetrics> m = Query(font);
        if (!m)
            break;
        Lines.AddSeparator();
        Lines.AddField("Номер шрифта", QString::number(font));
        AddMetrics(Lines, *m);
        AddCharsPerLine(Lines, *m);
    }
    return Lines.Lines();
}

QString SmallFontFile(const QString &AppDir)
{
    // cleanPath resolves ".." in the text alone, so "/opt/bin/../share" becomes "/opt/share".
    const QStringList candidates = {QDir::cleanPath(AppDir + QStringLiteral("/Fonts/font_9.spf")),
                                    QDir::cleanPath(AppDir + QStringLiteral("/../share/tarvik/Fonts/font_9.spf"))};
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return path;
    return candidates.first();
}
