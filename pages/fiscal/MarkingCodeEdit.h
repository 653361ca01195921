#pragma once
// The entry of a marking code in which the group separator GS (0x1D), which cannot be seen,
// stands as "<0x1D>": a typed GS (a scanner in keyboard mode sends one) becomes the notation at
// the cursor, and a pasted text shows its separators that way, the clipboard rewritten too.

#include <QPlainTextEdit>

class TMarkingCodeEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMarkingCodeEdit(QWidget *Parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void insertFromMimeData(const QMimeData *Source) override;
};
