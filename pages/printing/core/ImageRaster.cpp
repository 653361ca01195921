/*
 * Reads picture files, reduces them to black and white and packs their rows into bytes.
 * LoadPicture gives an opaque 32-bit picture. MonochromeImage compares each pixel with the mean of
 * the whole picture, MonochromeImage2 compares inner pixels with their neighbours, and both work
 * on a separate picture and replace the caller's at the end. GetLineData sets a dot only for pure
 * black, so in a picture that was not converted first, dark grey gives no dots.
 */
#include "pages/printing/core/ImageRaster.h"

#include "shell/core/FileUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QBuffer>
#include <QImageReader>
#include <vector>

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

// The mask drops alpha, so a fully transparent black pixel counts as black too, while 0x010101
// does not.
bool isBlack(QRgb p) { return (p & 0x00FFFFFF) == 0; }

// The picture in a format whose scan lines are QRgb values with red, green and blue unchanged
// (alpha is never looked at).
QImage rgbView(const QImage &Image)
{
    // These two formats are returned as a shared image, without copying the pixels.
    if (Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_ARGB32)
        return Image;
    return Image.convertToFormat(QImage::Format_ARGB32);
}

// 24-bit colour, alpha dropped (a transparent pixel keeps its colour).
QImage opaqueRgb(const QImage &Image)
{
    QImage out = rgbView(Image);
    if (out.format() == QImage::Format_ARGB32) {
        out = out.copy();
        out.reinterpretAsFormat(QImage::Format_RGB32);
        // Format_RGB32 expects 0xFF in the top byte, so each pixel's old alpha is overwritten.
        for (int y = 0; y < out.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                row[x] |= Black;
        }
    }
    return out;
}

// Scan line pointers of a 32-bit picture, for column-wise walks.
std::vector<QRgb *> rowsOf(QImage &Image)
{
    // The pointers hold only while Image is alive and its pixel data is neither replaced nor
    // detached.
    std::vector<QRgb *> rows(size_t(Image.height()));
    for (int y = 0; y < Image.height(); ++y)
        rows[size_t(y)] = reinterpret_cast<QRgb *>(Image.scanLine(y));
    return rows;
}

// A sum of squares from 0 to 3 * 255 * 255 = 195075; it only has meaning against other values of
// the same scale, such as the mean from GetAvColor.
int brightness(QRgb p) { return qRed(p) * qRed(p) + qGreen(p) * qGreen(p) + qBlue(p) * qBlue(p); }

void switchToMono(QImage &Image, QImage &Work)
{
    // The threshold option turns each pixel black or white on its own, without spreading the error
    // into dot patterns.
    Image = Work.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace

// 64 bytes hold 512 dots, 40 bytes hold 320.
int GraphLineBytes(int GraphBufferType) { return GraphBufferType != 0 ? 64 : 40; }

QByteArray GetLineData(const QImage &Image, int Y, int GraphBufferType, bool Clip)
{
    const int width = Image.width();
    int count = GraphLineBytes(GraphBufferType);
    // Rounds the width up to whole bytes, so 100 dots need 13; a wider picture is still held to
    // the full line length.
    if (Clip)
        count = qMin(count, (width + 7) / 8);
    QByteArray line(count, '\0');
    // A row outside the picture gives a blank line of the usual length, not an error.
    if (Y < 0 || Y >= Image.height() || width == 0)
        return line;
    // One row in a readable format: the picture's own scan line, or a copy of just this row.
    const QImage source = rgbView(Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_ARGB32
                                      ? Image
                                      : Image.copy(0, Y, width, 1));
    // A copied row is the only one in its image, so it sits at index 0; a picture one row high has
    // only Y = 0 anyway.
    const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(source.height() == 1 ? 0 : Y));
    const int dots = qMin(width, count * 8);
    // The leftmost dot goes into the lowest bit: x = 10 sets bit 2 (0x04) of byte 1.
    for (int x = 0; x < dots; ++x)
        if (isBlack(row[x]))
            line[x / 8] = char(quint8(line[x / 8]) | (1u << (x % 8)));
    return line;
}

void CheckPicture(const QImage &Image)
{
    if (Image.isNull() || Image.width() <= 0 || Image.height() <= 0)
        throw UserError(GetRes("Изображение не содержит точек"));
}

double GetAvColor(const QImage &Image)
{
    // Also keeps the divisor below from being zero.
    CheckPicture(Image);
    const QImage view = rgbView(Image);
    // An int would overflow after about 11,000 white pixels.
    double sum = 0;
    for (int y = 0; y < view.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(view.constScanLine(y));
        for (int x = 0; x < view.width(); ++x)
            sum += brightness(row[x]);
    }
    return sum / (double(view.width()) * double(view.height()));
}

void MonochromeImage(QImage &Image, const TProgressFn &Progress)
{
    // For one black and one white pixel the mean is 97537.5 and both keep their colour. A picture
    // of a single colour, even black, comes out all white, as no pixel is below the mean.
    const double mean = GetAvColor(Image);
    QImage work = opaqueRgb(Image);
    const int W = work.width();
    const int H = work.height();
    std::vector<QRgb *> rows = rowsOf(work);
    if (Progress)
        Progress(0, W);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            QRgb &p = rows[size_t(y)][x];
            p = mean > brightness(p) ? Black : White; // equal to the mean is white
        }
        if (Progress)
            Progress(x, W);
    }
    switchToMono(Image, work);
}

void MonochromeImage2(QImage &Image, const TProgressFn &Progress)
{
    CheckPicture(Image);
    QImage work = opaqueRgb(Image);
    const int W = work.width();
    const int H = work.height();
    std::vector<QRgb *> rows = rowsOf(work);
    // R + G + B of every pixel, read once.
    std::vector<int> value(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb p = rows[size_t(y)][x];
            value[size_t(y) * size_t(W) + size_t(x)] = qRed(p) + qGreen(p) + qBlue(p);
        }
    auto c = [&](int x, int y) { return value[size_t(y) * size_t(W) + size_t(x)]; };

    // The two passes share one scale of 2 * W: the first reports up to W - 1, the second from W +
    // 1.
    if (Progress)
        Progress(0, 2 * W);
    std::vector<char> white(size_t(W) * size_t(H), 1);
    for (int x = 1; x < W; ++x) {
        for (int y = 1; y < H; ++y) {
            // Must come before the sum, which reads x + 1 and y + 1 and would leave the value
            // array.
            if (x == W - 1 || y == H - 1)
                continue; // the last column and row end white
            const int s = c(x - 1, y + 1) + c(x, y + 1) + c(x + 1, y + 1) + c(x - 1, y) + c(x + 1, y)
                          + c(x - 1, y - 1) + c(x, y - 1) + c(x + 1, y - 1);
            // Black means darker than the average of the eight neighbours, compared without
            // division. With neighbours of 300 each, s is 2400: a pixel of 290 gives 2320 and
            // turns black, one of 300 gives 2400 and stays white.
            white[size_t(y) * size_t(W) + size_t(x)] = !(s > 8 * c(x, y));
        }
        if (Progress)
            Progress(x, 2 * W);
    }
    for (int x = 1; x < W; ++x) {
        for (int y = 1; y < H; ++y)
            rows[size_t(y)][x] = white[size_t(y) * size_t(W) + size_t(x)] ? White : Black;
        if (Progress)
            Progress(W + x, 2 * W);
    }
    switchToMono(Image, work);
}

int RowsPerBlock(int MaxCmdLength, int Overhead, int LineLength)
{
    // Guards the division. A command length below the overhead gives zero or less, so callers test
    // for rows < 1.
    if (LineLength <= 0)
        return 0;
    return (MaxCmdLength - Overhead) / LineLength;
}

QByteArray BlackLine(int ByteCount, int Limit)
{
    // The limit itself is allowed, and a count of 0 gives an empty line.
    if (ByteCount > Limit || ByteCount < 0)
        throw UserError(GetRes("Неверная длина линии"));
    return QByteArray(ByteCount, char(0xFF));
}

QImage LoadPicture(const QString &FileName)
{
    // Only plain files within the cap: a device or a pipe could feed the decoder without end.
    QByteArray data = ReadFileData(FileName, MaxPictureFileSize);
    // The buffer reads from data without owning it, so data must outlive the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Pixels stay as stored in the file; an orientation tag does not turn the picture.
    reader.setAutoTransform(false);
    // The size is checked before decoding, so an oversized picture is refused before memory is
    // taken for its pixels. The product is computed in 64 bits because two large sides could
    // overflow an int.
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > MaxPictureSide || size.height() > MaxPictureSide
            || qint64(size.width()) * size.height() > MaxPicturePixels))
        throw UserError(GetRes("Изображение слишком велико: %1").arg(FileName));
    // Files whose header says nothing of the size are held by the decoder's own allocation cap.
    QImage image = reader.read();
    if (image.isNull())
        throw UserError(GetRes("Не удалось прочитать изображение %1: %2").arg(FileName, reader.errorString()));
    // Checks the decoded size again, as the header may have given none.
    if (image.width() > MaxPictureSide || image.height() > MaxPictureSide
        || qint64(image.width()) * image.height() > MaxPicturePixels)
        throw UserError(GetRes("Изображение слишком велико: %1").arg(FileName));
    return opaqueRgb(image);
}
