#pragma once
// The QR picture of the payment page: the text's UTF-8 bytes as modules (automatic version,
// level L) with a quiet zone of 2 light modules, one pixel a module, and where it goes in a
// box: from the top-left corner, scaled by the box's smaller side, never larger than the box.

#include <QImage>
#include <QRect>
#include <QString>

constexpr int QrQuietZone = 2;

// A null image when the text is empty or does not fit any QR version.
QImage QrPicture(const QString &Text);

// The target rectangle of a picture of size Image in a box of size Box; empty for an empty
// picture.
QRect QrTargetRect(const QSize &Image, const QSize &Box);
