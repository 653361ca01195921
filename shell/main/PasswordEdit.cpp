/*
 * Filters what reaches a line edit by overriding its event handlers. Keys and input method text
 * are tested for digits, while the paste shortcut, the menu entry and the middle button end in
 * PasteChecked, which asks OnPasteCheck before inserting. Leaving the field raises Exit, so the
 * owner can rewrite the text.
 */
#include "shell/main/PasswordEdit.h"

#include "shell/forms/untRequest.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// QChar::isDigit would also accept the digits of other scripts, so the range is compared directly.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

TPasswordEdit::TPasswordEdit(QWidget *Parent) : QLineEdit(Parent)
{
    // Dropping text would be a paste past the check.
    setAcceptDrops(false);
}

void TPasswordEdit::PasteChecked(QClipboard::Mode Mode)
{
    if (isReadOnly())
        return;
    // Read once, so the string that was checked is the one inserted even if the clipboard changes
    // meanwhile.
    const QString text = QGuiApplication::clipboard()->text(Mode);
    bool accepted = false;
    RunHandler(this, [&] {
        if (OnPasteCheck)
            OnPasteCheck(text);
        // Reached only when the check returned without throwing.
        accepted = true;
    });
    if (accepted)
        insert(text);
}

QMenu *TPasswordEdit::CreateContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    // The standard "Paste" entry, found by the text the line edit gives it.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(pasteText)) {
            action->setObjectName(QStringLiteral("edit-paste"));
            // Drops the standard paste connection, which would otherwise insert the text unchecked
            // beside PasteChecked.
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { PasteChecked(QClipboard::Clipboard); });
        }
    }
    return menu;
}

void TPasswordEdit::keyPressEvent(QKeyEvent *Event)
{
    // Tested before the text, since Ctrl+V carries a control character that would pass the filter
    // below.
    if (Event == QKeySequence::Paste) {
        PasteChecked(QClipboard::Clipboard);
        Event->accept();
        return;
    }
    const QString text = Event->text();
    if (text.size() == 1) {
        const QChar c = text.at(0);
        const bool allowed = isAsciiDigit(c) || c == QLatin1Char('\b') || c == QLatin1Char('\t');
        // Printable characters other than digits are dropped; control keys (copy, cut,
        // undo, select all, deleting) keep their usual meaning.
        if (!allowed && c.isPrint()) {
            Event->accept();
            return;
        }
    } else if (text.size() > 1) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TPasswordEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    // The menu may be destroyed while exec runs; QPointer then turns null and the delete does
    // nothing.
    QPointer<QMenu> menu = CreateContextMenu();
    menu->exec(Event->globalPos());
    delete menu;
}

void TPasswordEdit::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::MiddleButton) {
        if (QGuiApplication::clipboard()->supportsSelection())
            PasteChecked(QClipboard::Selection);
        Event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(Event);
}

void TPasswordEdit::inputMethodEvent(QInputMethodEvent *Event)
{
    const QString commit = Event->commitString();
    for (QChar c : commit) {
        if (!isAsciiDigit(c)) {
            Event->accept();
            return;
        }
    }
    QLineEdit::inputMethodEvent(Event);
}

void TPasswordEdit::focusOutEvent(QFocusEvent *Event)
{
    QLineEdit::focusOutEvent(Event);
    // Opening the context menu or switching windows is not leaving the field.
    if (Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason)
        Q_EMIT Exit();
}
