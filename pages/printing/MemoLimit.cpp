/*
 * Holds memo text to a maximum length, both while it is edited and when it is loaded from a file,
 * and reads it back unaltered.
 */
#include "pages/printing/MemoLimit.h"

#include "common/widgets/MessageBoxes.h"
#include "pages/printing/core/MemoLines.h"
#include "pages/printing/core/TextFile.h"
#include "shell/core/LangUtils.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>

void LimitMemoLength(QPlainTextEdit *Memo, int MaxLength, std::function<void()> OnChange)
{
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, [Memo, MaxLength, OnChange] {
        const QString text = Memo->toPlainText();
        if (text.size() > MaxLength) {
            // Without the blocker setPlainText would emit textChanged and enter this handler
            // again. It ends with this block, so OnChange runs once and sees the cut text.
            const QSignalBlocker block(Memo);
            Memo->setPlainText(text.left(MaxLength));
            Memo->moveCursor(QTextCursor::End);
        }
        if (OnChange)
            OnChange();
    });
}

void LoadMemoFile(QPlainTextEdit *Memo, const QString &FileName, int MaxLength)
{
    bool cut = false;
    // The text is cut before it reaches the memo, so a limit of the same length finds nothing left
    // to cut.
    const QString text = FitTextToLength(LoadTextFile(FileName), MaxLength, &cut);
    Memo->setPlainText(text);
    if (cut)
        ShowMessage(Memo, GetRes("Внимание"),
                    GetRes("Файл \"%1\" длиннее %2 символов, которые вмещает поле; загружено строк: %3.")
                        .arg(FileName, QString::number(MaxLength), QString::number(MemoTextLines(text).size())),
                    QMessageBox::Warning);
}

QString MemoText(const QPlainTextEdit *Memo)
{
    // toPlainText would turn non-breaking spaces into ordinary ones. The raw text keeps them but
    // separates paragraphs with U+2029, hence the replacement.
    QString text = Memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
