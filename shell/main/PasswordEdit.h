#pragma once
// The operator password field: digits only by keyboard, and every way of pasting (keyboard,
// context menu, middle click, input method) goes through one check before the text goes in.

#include <QClipboard>
#include <QLineEdit>
#include <functional>

class QMenu;

class TPasswordEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TPasswordEdit(QWidget *Parent = nullptr);

    // Raises an exception to refuse the text; unset: every text is pasted.
    std::function<void(const QString &Text)> OnPasteCheck;

    // Pastes the clipboard text of that mode through the check.
    void PasteChecked(QClipboard::Mode Mode = QClipboard::Clipboard);
    // The context menu, its "Paste" going through the check (the caller owns it).
    QMenu *CreateContextMenu();

Q_SIGNALS:
    // The focus moved to another control of the window.
    void Exit();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
};
