#include "shell/forms/ScrollSheet.h"

#include <QEvent>

TScrollSheet::TScrollSheet(QWidget *Parent, QWidget *Content) : QScrollArea(Parent), FPending(Content)
{
    setWidgetResizable(true);
    // The sheet sizes the content when it places it; content never sized would be measured
    // at its first show, for nothing.
    if (!Content->testAttribute(Qt::WA_Resized))
        Content->resize(1, 1);
    // Not shown explicitly: it is visible with the sheet.
    Content->setParent(viewport());
}

QSize TScrollSheet::sizeHint() const
{
    place();
    return QScrollArea::sizeHint();
}

bool TScrollSheet::event(QEvent *Event)
{
    // A sheet is polished when it is shown first, or made the current one of a hidden
    // control (the first sheet of each group): only the first needs its content now.
    const QEvent::Type type = Event->type();
    if (type == QEvent::Show || (type == QEvent::Polish && parentWidget() && parentWidget()->isVisible()))
        place();
    return QScrollArea::event(Event);
}

void TScrollSheet::place() const
{
    if (QWidget *content = FPending.data()) {
        FPending = nullptr;
        const_cast<TScrollSheet *>(this)->setWidget(content);
    }
}
