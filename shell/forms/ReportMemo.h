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

// Where the caret goes after a report: the start of the report shown, or of the whole memo.
enum class TReportCaret { Report, Start };

// Puts the caret at the memo's first line and column: the memo shows from its start.
void ShowMemoStart(QPlainTextEdit *Memo);

// Appends the lines below what the memo holds (a leading empty line kept).
void AppendMemoLines(QPlainTextEdit *Memo, const QStringList &Lines);

// Appends the lines to the memo and puts the caret at the first column of the report's first
// line, or with TReportCaret::Start of the memo's first line.
void ShowReport(QPlainTextEdit *Memo, const TReportLines &Lines, TReportCaret Caret = TReportCaret::Report);
// The same for lines a core report function returned.
void ShowReport(QPlainTextEdit *Memo, const QStringList &Lines, TReportCaret Caret = TReportCaret::Report);

// Holds back the memo's repainting while a long report is written into it, up to the end of
// the scope, however the writing ends.
class TMemoUpdateLock
{
public:
    explicit TMemoUpdateLock(QPlainTextEdit *Memo);
    ~TMemoUpdateLock();
    TMemoUpdateLock(const TMemoUpdateLock &) = delete;
    TMemoUpdateLock &operator=(const TMemoUpdateLock &) = delete;

private:
    QPlainTextEdit *FMemo;
    bool FWasEnabled;
};
