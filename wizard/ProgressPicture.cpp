/*
 * Draws a turning ring of dots: the timer advances FFrame and asks for a repaint, and paintEvent
 * derives each dot's opacity from its distance behind FFrame. Stopping keeps FFrame, so the ring
 * resumes where it stood.
 */
#include "wizard/ProgressPicture.h"

#include <QPainter>
#include <QtMath>

namespace morwen {

TProgressPicture::TProgressPicture(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    FTimer.setInterval(80);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FFrame = (FFrame + 1) % kDots;
        update();
    });
}

void TProgressPicture::SetAnimate(bool AAnimate)
{
    if (AAnimate)
        FTimer.start();
    else
        FTimer.stop();
}

void TProgressPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = qMin(width(), height()) / 2.0 - 4;
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < kDots; ++i) {
        // The dot of the current frame is brightest; the ones behind it fade out.
        const int age = (FFrame - i + kDots) % kDots;
        QColor c = base;
        // With FFrame 0, dot 0 has age 0 and is opaque, dot 11 has age 1 and alpha 0.92, and dot 1
        // has age 11, where 0.08 is raised to 0.15.
        c.setAlphaF(qMax(0.15, 1.0 - age / qreal(kDots)));
        p.setBrush(c);
        const qreal angle = 2 * M_PI * i / kDots;
        p.drawEllipse(centre + QPointF(radius * qCos(angle), radius * qSin(angle)), 2.5, 2.5);
    }
}

} // namespace morwen
