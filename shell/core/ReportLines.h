#pragma once
// The one way Tarvik's pages build a report for their memo: labelled value lines padded to a
// label width, yes/no lines, separators and headings, and the one hex formatter of reports.
// Pages show the lines with ShowReport (shell/forms/ReportMemo.h).
//
//     TReportLines r;                        // label widths 24 and 40
//     r.AddField("Номер ФД", "12");          // " Номер ФД                : 12", label translated
//     r.AddLine(GetRes("Версия"), "1.2");   // a label the caller translated
//     r.AddSeparator();                      // " " + 40 "-"
//
// AddField and AddFlag take the Russian source text and translate it; they are extraction
// keywords of the catalogue, like GetRes and Translate.

#include <QString>
#include <QStringList>

class TReportLines
{
public:
    static constexpr int DefaultValueWidth = 24;
    static constexpr int DefaultBoolWidth = 40;

    static constexpr int DefaultSeparatorWidth = 40;

    // Label widths of AddLine / AddField and of AddBool / AddFlag; dashes of AddSeparator.
    explicit TReportLines(int ValueWidth = DefaultValueWidth, int BoolWidth = DefaultBoolWidth,
                          int SeparatorWidth = DefaultSeparatorWidth)
        : FValueWidth(ValueWidth), FBoolWidth(BoolWidth), FSeparatorWidth(SeparatorWidth)
    {
    }

    // The text as it stands; a CR LF inside it starts a new line.
    void AddRaw(const QString &Text);
    // " " + text.
    void AddMemoLine(const QString &Text);
    // " " + Format("%-*s: %s"); a longer label is not cut.
    void AddLineWidth(int Width, const QString &Label, const QString &Value);
    void AddLine(const QString &Label, const QString &Value) { AddLineWidth(FValueWidth, Label, Value); }
    void AddLine(const QString &Label, int Value) { AddLine(Label, QString::number(Value)); }
    // The label padded to the yes/no width, then "[да]" or "[нет]".
    void AddBool(const QString &Label, bool Value);
    // As AddLine / AddBool with the label's translation.
    void AddField(const char *Label, const QString &Value);
    void AddFlag(const char *Label, bool Value);
    // " " + the separator width of "-" (40 unless given).
    void AddSeparator();
    // An empty line, then " " + title between two separators.
    void AddHeading(const QString &Title);

    const QStringList &Lines() const { return FLines; }
    bool IsEmpty() const { return FLines.isEmpty(); }
    QString Text() const { return FLines.join(QLatin1Char('\n')); }

private:
    int FValueWidth;
    int FBoolWidth;
    int FSeparatorWidth;
    QStringList FLines;
};

// Format("%.*X") of the value as unsigned 32 bits: at least Digits upper-case digits, so -1 is
// "FFFFFFFF", never "-1".
QString HexText(qint64 Value, int Digits = 2);
// HexText(Value, 2) + "h, " + Text.
QString HexCodeText(int Value, const QString &Text);
