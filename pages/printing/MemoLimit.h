#pragma once
// The length cap of an editable memo (QPlainTextEdit has none): text beyond MaxLength
// characters is cut off as it is typed or pasted, and OnChange (when given) runs after.

#include <QString>
#include <functional>

class QPlainTextEdit;

void LimitMemoLength(QPlainTextEdit *Memo, int MaxLength, std::function<void()> OnChange = {});

// Loads a text file into the memo. A file longer than MaxLength characters loses its last lines,
// and the operator is told so, with the file and the limit named.
void LoadMemoFile(QPlainTextEdit *Memo, const QString &FileName, int MaxLength);

// The memo's text as it stands. QPlainTextEdit::toPlainText turns no-break spaces into plain
// spaces, which would change what a code-page test prints.
QString MemoText(const QPlainTextEdit *Memo);
