// Picture conversions at receipt width: a 576 x 600 photo-like picture made into raster lines
// and through both black-and-white conversions (each must stay well under a second).

#include "pages/printing/core/ImageRaster.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

QImage photo()
{
    QImage image(576, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x + y * 3) % 256, (x ^ y) % 256));
    return image;
}

void BM_LineData(benchmark::State &state)
{
    const QImage image = photo().convertToFormat(QImage::Format_Mono);
    for (auto _ : state)
        for (int y = 0; y < image.height(); ++y)
            benchmark::DoNotOptimize(GetLineData(image, y, 1, true));
}
BENCHMARK(BM_LineData)->Unit(benchmark::kMillisecond);

// One black-and-white conversion of a fresh copy of the picture.
template <void (*Convert)(QImage &, const TProgressFn &)>
void BM_Convert(benchmark::State &state)
{
    const QImage source = photo();
    for (auto _ : state) {
        QImage image = source;
        Convert(image, {});
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK_TEMPLATE(BM_Convert, MonochromeImage)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Convert, MonochromeImage2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
