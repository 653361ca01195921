// Firmware files as the driver reads them for an update, and as the dump viewer compares them:
// any content is taken whole or refused with a reason, never more than the largest image.

#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuFirmware.h"
#include "pages/service/core/ServiceTools.h"

namespace fw = kestrel::emu::firmware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::inputFile(QStringLiteral("firmware.bin"), data, size);
    QByteArray image;
    QString error;
    const bool ok = fw::readImage(path, image, error);
    FUZZ_CHECK(ok == (!raw.isEmpty() && raw.size() <= fw::MaxImageSize));
    FUZZ_CHECK(ok ? image == raw && error.isEmpty() : image.isEmpty() && !error.isEmpty());
    FUZZ_CHECK(fw::checkImage(raw).isEmpty() == ok);

    // The viewer's compare: the same bytes match, one more or one less do not.
    bool equal = false;
    FUZZ_CHECK(DumpEqualsFile(raw, path, equal, error));
    FUZZ_CHECK(equal);
    FUZZ_CHECK(DumpEqualsFile(raw + '\0', path, equal, error));
    FUZZ_CHECK(!equal);
    if (!raw.isEmpty()) {
        FUZZ_CHECK(DumpEqualsFile(raw.chopped(1), path, equal, error));
        FUZZ_CHECK(!equal);
    }
    return 0;
}
