#pragma once
// The length cap of an editable memo (QPlainTextEdit has none): text beyond MaxLength
// characters is cut off as it is typed or pasted, and OnChange (when given) runs after.

#include <functional>

class QPlainTextEdit;

void LimitMemoLength(QPlainTextEdit *Memo, int MaxLength, std::function<void()> OnChange = {});
