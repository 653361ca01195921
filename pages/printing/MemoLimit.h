#pragma once
// The length cap of an editable memo (QPlainTextEdit has none): text beyond MaxLength
// characters is cut off as it is typed or pasted, and OnChange (when given) runs after.

#include <QString>
#include <functional>

class QPlainTextEdit;

void LimitMemoLength(QPlainTextEdit *Memo, int MaxLength, std::function<void()> OnChange = {});

// The memo's text as it stands. QPlainTextEdit::toPlainText turns no-break spaces into plain
// spaces, which would change what a code-page test prints.
QString MemoText(const QPlainTextEdit *Memo);
