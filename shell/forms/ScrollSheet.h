#pragma once
// A scroll area that takes its content into its viewport at once and hands it to Qt's scroll
// area only when its size first matters (its size hint is asked, it is shown, or it is polished
// inside a visible parent): the scroll area measures its content as soon as it gets it, which
// for content nobody sees yet is work for nothing.

#include <QPointer>
#include <QScrollArea>

class TScrollSheet : public QScrollArea
{
public:
    // Content is reparented into the viewport and stays visible with the sheet.
    TScrollSheet(QWidget *Parent, QWidget *Content);

    // The content, whether it is the scroll area's widget yet or not.
    QWidget *Content() const { return FPending ? FPending.data() : widget(); }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *Event) override;

private:
    void place() const;

    mutable QPointer<QWidget> FPending;
};
