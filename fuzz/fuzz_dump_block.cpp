// Dump blocks and board answers from the register: the block's memo lines, the viewer's cells
// and the board's version text, for any bytes.

#include "common/BinUtils.h"
#include "fuzz/FuzzSupport.h"
#include "pages/service/core/ServiceTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));

    // 16 bytes a line, at least one line, and the hex reads back as the block.
    const QStringList lines = DumpBlockLines(raw);
    FUZZ_CHECK(lines.size() == qMax<qsizetype>(1, (raw.size() + 15) / 16));
    QByteArray back;
    for (const QString &line : lines) {
        FUZZ_CHECK(line.size() <= 16 * 3);
        back += HexToStr(line);
    }
    FUZZ_CHECK(back == raw);

    // The viewer shows every byte once, at its offset.
    TDumpModel model;
    model.SetDump(raw);
    FUZZ_CHECK(model.rowCount() == DumpRowCount(raw.size()));
    QByteArray shown;
    for (int r = 0; r < model.rowCount(); ++r) {
        FUZZ_CHECK(model.Cell(r, 0).toUInt(nullptr, 16) == uint(r * 16));
        for (int c = 1; c <= 16; ++c)
            shown += HexToStr(model.Cell(r, c));
    }
    FUZZ_CHECK(shown == raw);

    const QString version = BoardVersionText(raw);
    FUZZ_CHECK(version == version.trimmed());
    FUZZ_CHECK(version.size() <= qMax<qsizetype>(0, raw.size() - 2));
    return 0;
}
