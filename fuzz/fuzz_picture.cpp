// Tarvik's picture files: any file is refused with a message or read as an opaque picture
// within the size caps. Its rows become line bytes with a dot exactly where the pixel is black,
// and both black-and-white conversions keep its size with only black and white left.

#include "fuzz/FuzzSupport.h"
#include "pages/printing/core/ImageRaster.h"
#include "shell/core/UserError.h"

namespace {

// The conversions walk every pixel: pictures larger than this are only loaded, to keep the
// fuzzer quick.
constexpr qint64 MaxConvertedPixels = 256 * 256;

void checkMono(const QImage &mono, const QImage &from)
{
    FUZZ_CHECK(mono.size() == from.size());
    FUZZ_CHECK(mono.format() == QImage::Format_Mono);
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x) {
            const QRgb p = mono.pixel(x, y) & 0xFFFFFF;
            FUZZ_CHECK(p == 0 || p == 0xFFFFFF);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QImage picture;
    try {
        picture = LoadPicture(fuzz::inputFile(QStringLiteral("picture"), data, size));
    } catch (const UserError &e) {
        FUZZ_CHECK(!e.message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(!picture.isNull() && picture.width() > 0 && picture.height() > 0);
    FUZZ_CHECK(picture.width() <= MaxPictureSide && picture.height() <= MaxPictureSide);
    FUZZ_CHECK(qint64(picture.width()) * picture.height() <= MaxPicturePixels);
    FUZZ_CHECK(!picture.hasAlphaChannel());

    // Line bytes: bit x % 8 of byte x / 8 is set exactly for a black pixel, within the buffer's
    // width; clipped, the line ends with the picture's last dot.
    for (const int buffer : {0, 1}) {
        const int lineBytes = GraphLineBytes(buffer);
        for (int y = 0; y < qMin(picture.height(), 64); ++y) {
            const QByteArray line = GetLineData(picture, y, buffer, false);
            FUZZ_CHECK(line.size() == lineBytes);
            FUZZ_CHECK(GetLineData(picture, y, buffer, true) == line.left(qMin(lineBytes, (picture.width() + 7) / 8)));
            for (int x = 0; x < lineBytes * 8; ++x) {
                const bool dot = quint8(line[x / 8]) & (1u << (x % 8));
                FUZZ_CHECK(dot == (x < picture.width() && (picture.pixel(x, y) & 0xFFFFFF) == 0));
            }
        }
    }

    if (qint64(picture.width()) * picture.height() > MaxConvertedPixels)
        return 0;
    for (const auto convert : {MonochromeImage, MonochromeImage2}) {
        QImage mono = picture;
        int calls = 0;
        convert(mono, [&calls](int position, int maximum) {
            FUZZ_CHECK(position >= 0 && position <= maximum);
            ++calls;
        });
        checkMono(mono, picture);
        FUZZ_CHECK(calls > 0);
    }
    return 0;
}
