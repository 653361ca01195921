/*
 * Draws the modules of an encoded text one pixel each on white, and works out separately how large
 * that small picture becomes in a box.
 */
#include "pages/printing/core/QrPicture.h"

#include "common/QrMatrix.h"

#include <cmath>

QImage QrPicture(const QString &Text)
{
    const QrMatrix Matrix = EncodeQr(Text.toUtf8());
    if (Matrix.size == 0)
        return QImage();
    // The zone lies on both sides: a 21-module matrix gives a 25-pixel picture whose first module
    // is at (2, 2).
    const int Side = Matrix.size + 2 * QrQuietZone;
    QImage Image(Side, Side, QImage::Format_RGB32);
    Image.fill(Qt::white);
    for (int y = 0; y < Matrix.size; ++y)
        for (int x = 0; x < Matrix.size; ++x)
            if (Matrix.isDark(x, y))
                Image.setPixel(x + QrQuietZone, y + QrQuietZone, qRgb(0, 0, 0));
    return Image;
}

QRect QrTargetRect(const QSize &Image, const QSize &Box)
{
    if (Image.isEmpty())
        return QRect();
    // Scaled by the box's smaller side.
    const double Scale = Box.width() < Box.height() ? double(Box.width()) / Image.width()
                                                    : double(Box.height()) / Image.height();
    // A 25x25 picture in a 90x50 box scales by 2 to 50x50; fractions of a pixel are dropped.
    return QRect(0, 0, int(std::trunc(Image.width() * Scale)), int(std::trunc(Image.height() * Scale)));
}
