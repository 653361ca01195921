#include "pages/printing/MemoLimit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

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
