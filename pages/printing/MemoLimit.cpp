#include "pages/printing/MemoLimit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>

void LimitMemoLength(QPlainTextEdit *Memo, int MaxLength, std::function<void()> OnChange)
{
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, [Memo, MaxLength, OnChange] {
        const QString text = Memo->toPlainText();
        if (text.size() > MaxLength) {
            const QSignalBlocker block(Memo);
            Memo->setPlainText(text.left(MaxLength));
            Memo->moveCursor(QTextCursor::End);
        }
        if (OnChange)
            OnChange();
    });
}

QString MemoText(const QPlainTextEdit *Memo)
{
    QString text = Memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
