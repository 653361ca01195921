// The register's table files (ImportTables): any bytes either refused or read into lines that
// write back, quoted, to a file read the same.

#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuTableIO.h"

using namespace kestrel::emu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const auto lines = tableio::parse(bytes, &why);
    if (!lines) {
        FUZZ_CHECK(!why.isEmpty());
        return 0;
    }
    QString text = QStringLiteral("table;row;field;value\r\n");
    for (const tableio::Line &l : *lines) {
        FUZZ_CHECK(l.table >= 0 && l.row >= 0 && l.field >= 0 && l.lineNumber >= 2);
        text += QStringLiteral("%1;%2;%3;%4\r\n").arg(l.table).arg(l.row).arg(l.field).arg(tableio::quoted(l.value));
    }
    const auto again = tableio::parse(text.toUtf8());
    FUZZ_CHECK(again && again->size() == lines->size());
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const tableio::Line &a = lines->at(i);
        const tableio::Line &b = again->at(i);
        FUZZ_CHECK(a.table == b.table && a.row == b.row && a.field == b.field && a.value == b.value);
    }
    return 0;
}
