/*
 * Turns a mouse drag into width requests: each move adds the whole distance since the press to the
 * starting width, so refused steps leave no drift.
 */
#include "shell/main/Splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TSplitter::TSplitter(QWidget *Sized, QWidget *Parent) : QWidget(Parent), FSized(Sized)
{
    setCursor(Qt::SplitHCursor);
    setFixedWidth(4);
}

bool TSplitter::MoveTo(int NewSize)
{
    QWidget *parent = parentWidget();
    // With a parent 745 wide, a bar of 4 and the control at x 0, room is 741, so with MinSize 60
    // the width may go from 60 to 681. Without a parent the right side always passes.
    const int room = parent ? parent->width() - width() - FSized->x() : NewSize + MinSize;
    if (NewSize < MinSize || room - NewSize < MinSize)
        return false;
    if (OnCanResize && !OnCanResize(NewSize))
        return false;
    if (OnMoved)
        OnMoved(NewSize);
    else
        FSized->setFixedWidth(NewSize);
    return true;
}

void TSplitter::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    FStartX = int(Event->globalPosition().x());
    FStartSize = FSized->width();
}

void TSplitter::mouseMoveEvent(QMouseEvent *Event)
{
    if (FDragging)
        MoveTo(FStartSize + int(Event->globalPosition().x()) - FStartX);
}

void TSplitter::mouseReleaseEvent(QMouseEvent *) { FDragging = false; }

void TSplitter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    opt.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &opt, &p, this);
}
