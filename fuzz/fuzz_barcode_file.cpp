// The 2D barcode pages' data files: any file is read whole (the cap is the data length field's)
// and loads as blocks of the register's size that join to exactly the file.

#include "fuzz/FuzzSupport.h"
#include "pages/printing/core/BarcodeData.h"
#include "shell/core/UserError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray read;
    try {
        read = ReadBarcodeFile(fuzz::inputFile(QStringLiteral("barcode.bin"), data, size));
    } catch (const UserError &) {
        FUZZ_CHECK(bytes.size() > MaxBarcodeFileSize);
        return 0;
    }
    FUZZ_CHECK(read == bytes);
    const QList<QByteArray> blocks = SplitBarcodeBlocks(read);
    FUZZ_CHECK(blocks.size() == (read.size() + BarcodeBlockSize - 1) / BarcodeBlockSize);
    QByteArray joined;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        FUZZ_CHECK(!blocks[i].isEmpty() && blocks[i].size() <= BarcodeBlockSize);
        FUZZ_CHECK(i + 1 == blocks.size() || blocks[i].size() == BarcodeBlockSize);
        joined += blocks[i];
    }
    FUZZ_CHECK(joined == read);
    return 0;
}
