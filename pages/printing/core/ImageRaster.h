#pragma once
// Pictures as the register's raster graphics: a row as line bytes, the two black-and-white
// conversions, and the sizes of the loads. Pixels are read by scan lines; a dot prints only
// where red, green and blue are all 0 (alpha is ignored).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

// Progress of a conversion or load: the position out of the maximum.
using TProgressFn = std::function<void(int Position, int Maximum)>;

// Width of a row in bytes for the graphics buffer: 40 for the extended buffer (0), 64 for the
// 512-line buffer (any other value).
int GraphLineBytes(int GraphBufferType);

// Row Y as line bytes: byte k holds dots 8k..8k+7 with bit 0 the leftmost. Clipped, the line
// ends with the picture's last dot (at most the buffer's width); unclipped it is the buffer's
// full width, zero past the picture.
QByteArray GetLineData(const QImage &Image, int Y, int GraphBufferType, bool Clip);

// Mean of R*R + G*G + B*B over every pixel, summed in double; a picture without pixels is
// refused.
double GetAvColor(const QImage &Image);

// Refuses a picture without pixels (UserError): nothing can be converted or loaded from it.
void CheckPicture(const QImage &Image);

// Global-mean threshold: a pixel darker than the mean becomes black, the rest white; the
// result is 1 bit per pixel.
void MonochromeImage(QImage &Image, const TProgressFn &Progress = {});
// Neighbourhood threshold: a pixel darker than the mean of its eight neighbours becomes black.
// Every decision sees the unchanged picture; the last row and column end white, column 0 and
// row 0 keep their colours until the switch to 1 bit per pixel, which thresholds without
// dithering.
void MonochromeImage2(QImage &Image, const TProgressFn &Progress = {});

// Rows of LineLength bytes that fit one command of MaxCmdLength bytes after Overhead bytes;
// 0 or less when not even one fits.
int RowsPerBlock(int MaxCmdLength, int Overhead, int LineLength);

// A black line of ByteCount bytes of FF; refused with "Неверная длина линии" above Limit.
QByteArray BlackLine(int ByteCount, int Limit);

// The most pixels a picture file may hold; larger files are refused before they are decoded.
constexpr int MaxPictureSide = 8192;
constexpr qint64 MaxPicturePixels = qint64(4096) * 4096;
// The largest picture file read: that many dots uncompressed at 32 bits, with room for the
// file's headers and palette.
constexpr qint64 MaxPictureFileSize = MaxPicturePixels * 4 + 64 * 1024;

// Reads a picture file as 24-bit colour; an unreadable or too large file raises UserError.
QImage LoadPicture(const QString &FileName);
