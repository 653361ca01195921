#include "shell/forms/ReportMemo.h"

#include <QPlainTextEdit>

void ShowReport(QPlainTextEdit *Memo, const TReportLines &Lines, TReportCaret Caret)
{
    if (Lines.IsEmpty())
        return;
    // Appending to an empty memo would swallow a leading empty line.
    if (Memo->document()->isEmpty()) {
        Memo->setPlainText(Lines.Text());
        Memo->moveCursor(QTextCursor::End);
    } else {
        Memo->appendPlainText(Lines.Text());
    }
    if (Caret == TReportCaret::Start)
        Memo->moveCursor(QTextCursor::Start);
}
