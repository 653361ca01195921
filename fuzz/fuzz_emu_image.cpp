// The emulated register's loading of an image file: any file is refused with a result code or
// becomes rows of the asked width, never more than the memory holds and never of a picture
// larger than the decoder's cap.

#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuGraphics.h"

namespace graphics = kestrel::emu::graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::inputFile(QStringLiteral("image"), data, size);
    // The last byte picks the centring and the rows left in the memory, so a seed file stays a
    // valid picture.
    const quint8 knobs = size ? data[size - 1] : 0;
    const bool center = knobs & 1;
    const int maxRows = 1 + (knobs >> 1) * 8;
    const int lineBytes = 72;
    const graphics::ImageRows image = graphics::imageRows(path, lineBytes, center, maxRows);
    if (image.code != kestrel::rc::Ok) {
        FUZZ_CHECK(image.rows.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!image.rows.isEmpty());
    FUZZ_CHECK(image.rows.size() <= maxRows);
    for (const QByteArray &row : image.rows)
        FUZZ_CHECK(row.size() == lineBytes);
    // Printed, a row never passes the head's width.
    FUZZ_CHECK(graphics::rasterText(image.rows.first(), 255, center, 576).size() == 576);
    return 0;
}
