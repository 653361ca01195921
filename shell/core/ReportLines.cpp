/*
 * Builds a report as a list of lines in call order: labelled lines are padded by AddLineWidth,
 * given a leading space by AddMemoLine and appended by AddRaw.
 */
#include "shell/core/ReportLines.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untUtil.h"

// Only CR LF splits; a lone line feed stays inside its list entry, and empty text still adds one
// empty line.
void TReportLines::AddRaw(const QString &Text) { FLines.append(Text.split(QStringLiteral("\r\n"))); }

void TReportLines::AddMemoLine(const QString &Text) { AddRaw(QLatin1Char(' ') + Text); }

void TReportLines::AddLineWidth(int Width, const QString &Label, const QString &Value)
{
    AddMemoLine(Label.leftJustified(Width) + QStringLiteral(": ") + Value);
}

void TReportLines::AddBool(const QString &Label, bool Value) { AddLineWidth(FBoolWidth, Label, BoolToYesNo(Value)); }

void TReportLines::AddField(const char *Label, const QString &Value) { AddLine(Translate(Label), Value); }

void TReportLines::AddFlag(const char *Label, bool Value) { AddBool(Translate(Label), Value); }

void TReportLines::AddSeparator() { AddMemoLine(QString(FSeparatorWidth, QLatin1Char('-'))); }

void TReportLines::AddHeading(const QString &Title)
{
    FLines.append(QString());
    AddSeparator();
    AddMemoLine(Title);
    AddSeparator();
}

QString HexText(qint64 Value, int Digits)
{
    // Padding never cuts: with two digits, 10 gives "0A" and 4096 gives "1000".
    return QString::number(quint32(Value), 16).toUpper().rightJustified(Digits, QLatin1Char('0'));
}

QString HexCodeText(int Value, const QString &Text) { return HexText(Value) + QStringLiteral("h, ") + Text; }
