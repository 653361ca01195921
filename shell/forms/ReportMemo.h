#pragma once
// Shows a report in a page's memo: every page that reports into a memo goes through here, so
// the memos behave alike (lines appended below what is there, caret as the page asks).

#include "shell/core/ReportLines.h"

class QPlainTextEdit;
class QWidget;

// The report memo of a page: named "Memo", read-only, not wrapped, in a fixed-pitch font so the
// columns line up, and named "Отчет" for assistive technology.
QPlainTextEdit *CreateReportMemo(QWidget *Parent);

// Asks for the text file a memo is saved to ("*.txt" or any file; empty: cancelled).
QString AskMemoFileName(QWidget *Parent);
// Writes the memo's lines to the file, replacing it only once the whole text is written;
// UserError when the file cannot be opened or written.
void SaveMemoFile(const QPlainTextEdit *Memo, const QString &FileName);

enum class TReportCaret { End, Start };

// Appends the lines to the memo; with TReportCaret::Start the view goes back to the first line.
void ShowReport(QPlainTextEdit *Memo, const TReportLines &Lines, TReportCaret Caret = TReportCaret::End);
