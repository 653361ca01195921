#include "pages/fiscal/MarkingCodeEdit.h"

#include "pages/fiscal/core/MarkingTexts.h"
#include "shell/forms/FixedFont.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

TMarkingCodeEdit::TMarkingCodeEdit(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setFont(FixedPitchFont());
}

void TMarkingCodeEdit::keyPressEvent(QKeyEvent *Event)
{
    if (Event->text() == QString(QChar(0x1D))) {
        insertPlainText(GsNotation);
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TMarkingCodeEdit::insertFromMimeData(const QMimeData *Source)
{
    if (!Source || !Source->hasText()) {
        QPlainTextEdit::insertFromMimeData(Source);
        return;
    }
    const QString text = GsToNotation(Source->text());
    // A paste (not a drop): the clipboard keeps the rewritten text. Only a text with separators
    // is put back, so other clipboard contents stay as they are.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (Source == clipboard->mimeData() && text != Source->text())
        clipboard->setText(text); // Source is gone from here on
    insertPlainText(text);
}
