#pragma once
// A splitter bar that sizes the control on its left, live while it is dragged.

#include <QWidget>
#include <functional>

class TSplitter : public QWidget
{
    Q_OBJECT
public:
    TSplitter(QWidget *Sized, QWidget *Parent = nullptr);

    // Neither side may become narrower than this.
    int MinSize = 60;
    // Asked before every move with the new width of the sized control; false refuses it.
    std::function<bool(int NewSize)> OnCanResize;
    // Sizes the control; unset: its width becomes NewSize.
    std::function<void(int NewSize)> OnMoved;

    // Moves the bar so the sized control gets NewSize pixels; false when refused.
    bool MoveTo(int NewSize);

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    QWidget *FSized;
    int FStartX = 0;
    int FStartSize = 0;
    bool FDragging = false;
};
