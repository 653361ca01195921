/*
 * Creates report memos, appends text to them and saves them. Both ShowReport forms end in
 * AppendMemoLines and then place the caret, the plain list being wrapped in TReportLines first.
 * Failures in saving leave as UserError with a translated message.
 */
#include "shell/forms/ReportMemo.h"

#include "common/widgets/FileDialogs.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"
#include "shell/forms/FixedFont.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QSaveFile>

QPlainTextEdit *CreateReportMemo(QWidget *Parent)
{
    auto *memo = new QPlainTextEdit(Parent);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setAccessibleName(N_("Отчет"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(FixedPitchFont());
    return memo;
}

void ShowMemoStart(QPlainTextEdit *Memo)
{
    Memo->moveCursor(QTextCursor::Start);
    Memo->horizontalScrollBar()->setValue(0);
}

void AppendMemoLines(QPlainTextEdit *Memo, const QStringList &Lines)
{
    if (Lines.isEmpty())
        return;
    const QString text = Lines.join(QLatin1Char('\n'));
    // Appending to an empty memo would swallow a leading empty line.
    if (Memo->document()->isEmpty()) {
        Memo->setPlainText(text);
        Memo->moveCursor(QTextCursor::End);
    } else {
        Memo->appendPlainText(text);
    }
}

void ShowReport(QPlainTextEdit *Memo, const TReportLines &Lines, TReportCaret Caret)
{
    if (Lines.IsEmpty())
        return;
    // Taken before appending: a memo of 5 lines has blocks 0 to 4, so the report starts at block
    // 5. An empty document still counts one block, hence the separate 0.
    const int first = Memo->document()->isEmpty() ? 0 : Memo->document()->blockCount();
    AppendMemoLines(Memo, Lines.Lines());
    // The report is read from its first line and first column: a caret left at the end of a
    // long line of a memo that does not wrap would scroll the labels out of view.
    const int line = Caret == TReportCaret::Start ? 0 : first;
    Memo->setTextCursor(QTextCursor(Memo->document()->findBlockByNumber(line)));
    Memo->horizontalScrollBar()->setValue(0);
}

void ShowReport(QPlainTextEdit *Memo, const QStringList &Lines, TReportCaret Caret)
{
    TReportLines Report;
    for (const QString &line : Lines)
        Report.AddRaw(line);
    ShowReport(Memo, Report, Caret);
}

TMemoUpdateLock::TMemoUpdateLock(QPlainTextEdit *Memo) : FMemo(Memo), FWasEnabled(Memo->updatesEnabled())
{
    // The earlier state is kept and restored, so an inner lock does not switch repainting on while
    // an outer one lasts.
    FMemo->setUpdatesEnabled(false);
}

TMemoUpdateLock::~TMemoUpdateLock() { FMemo->setUpdatesEnabled(FWasEnabled); }
QString AskMemoFileName(QWidget *Parent)
{
    return AskSaveFileName(Parent, {Translate("Текстовые файлы (*.txt)"), Translate("Все файлы (*.*)")},
                           QStringLiteral("txt"));
}

void SaveMemoFile(const QPlainTextEdit *Memo, const QString &FileName)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw UserError(Translate("Не удалось открыть файл ") + FileName);
    // toPlainText puts no line end after the last line, so one is added.
    const QByteArray text = Memo->toPlainText().toUtf8() + '\n';
    // Without a successful commit QSaveFile drops what was written, and an existing file keeps its
    // old content.
    if (file.write(text) != text.size() || !file.commit())
        throw UserError(Translate("Не удалось записать файл ") + FileName);
}
