#pragma once
// Shows a report in a page's memo: every page that reports into a memo goes through here, so
// the memos behave alike (lines appended below what is there, caret as the page asks).

#include "shell/core/ReportLines.h"

class QPlainTextEdit;
class QWidget;

// The report memo of a page: named "Memo", read-only, not wrapped, in a fixed-pitch font so the
// columns line up, and named "Отчет" for assistive technology.
QPlainTextEdit *CreateReportMemo(QWidget *Parent);

enum class TReportCaret { End, Start };

// Appends the lines below what the memo holds (a leading empty line kept).
void AppendMemoLines(QPlainTextEdit *Memo, const QStringList &Lines);

// Appends the lines to the memo; with TReportCaret::Start the view goes back to the first line.
void ShowReport(QPlainTextEdit *Memo, const TReportLines &Lines, TReportCaret Caret = TReportCaret::End);
