// The register's table files (ImportTables): any bytes either refused or read into lines that
// write back, quoted, to a file read the same. Imported into the emulated register, a file is
// taken whole or not at all: refused (by its form or by the register's tables) it changes none
// of the fields it names; taken, every field it names holds the file's last value for it, and
// the register's own export of its tables still reads back and passes the check.

#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDevice.h"
#include "kestrel/emulator/EmuTableIO.h"

using namespace kestrel::emu;

namespace {

void checkRoundTrip(const QList<tableio::Line> &lines)
{
    QString text = QStringLiteral("table;row;field;value\r\n");
    for (const tableio::Line &l : lines) {
        FUZZ_CHECK(l.table >= 0 && l.row >= 0 && l.field >= 0 && l.lineNumber >= 2);
        text += QStringLiteral("%1;%2;%3;%4\r\n").arg(l.table).arg(l.row).arg(l.field).arg(tableio::quoted(l.value));
    }
    const auto again = tableio::parse(text.toUtf8());
    FUZZ_CHECK(again && again->size() == lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const tableio::Line &a = lines.at(i);
        const tableio::Line &b = again->at(i);
        FUZZ_CHECK(a.table == b.table && a.row == b.row && a.field == b.field && a.value == b.value);
    }
}

// The register's values of the fields the lines name, as a file holds them.
QList<QString> valuesOf(const QList<tableio::Line> &lines)
{
    QList<QString> out;
    Control::withDevice(MainDevice, [&](Device &dev) {
        for (const tableio::Line &l : lines)
            out << dev.tableValue(l.table, l.row, l.field).toString();
    });
    return out;
}

// The register's own file of its tables reads back whole and passes its check.
void checkExport()
{
    Control::withDevice(MainDevice, [](Device &dev) {
        const auto lines = tableio::parse(tableio::exportText(dev));
        FUZZ_CHECK(lines && !lines->isEmpty() && tableio::check(dev, *lines).isEmpty());
    });
}

} // namespace

static void import(const uint8_t *data, size_t size)
{
    static const bool exported = (checkExport(), true);
    Q_UNUSED(exported);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const auto lines = tableio::parse(bytes, &why);
    if (lines)
        checkRoundTrip(*lines);
    else
        FUZZ_CHECK(!why.isEmpty());

    // The import writes only the fields its lines name: those are the ones to look at. What it
    // must leave there is the file's last value of each (a number as the register reads it).
    QList<QString> before, expected;
    if (lines) {
        before = valuesOf(*lines);
        Control::withDevice(MainDevice, [&](Device &dev) {
            why = tableio::check(dev, *lines);
            if (!why.isEmpty())
                return;
            for (const tableio::Line &l : *lines) {
                const bool text = dev.table(l.table)->field(l.field)->text;
                expected << (text ? l.value : QString::number(l.value.toLongLong()));
            }
            for (qsizetype i = 0; i < lines->size(); ++i)
                for (qsizetype j = i + 1; j < lines->size(); ++j)
                    if (lines->at(i).table == lines->at(j).table && lines->at(i).row == lines->at(j).row
                        && lines->at(i).field == lines->at(j).field)
                        expected[i] = expected[j];
        });
    }

    TKestrel drv;
    drv.FileName = fuzz::inputFile(QStringLiteral("tables.csv"), data, size);
    const int code = drv.ImportTables();
    if (!why.isEmpty()) {
        FUZZ_CHECK(code == kestrel::rc::BadData);
        FUZZ_CHECK(drv.ResultCodeDescription.value().endsWith(why));
        if (lines)
            FUZZ_CHECK(valuesOf(*lines) == before);
        return;
    }
    FUZZ_CHECK(code == 0);
    FUZZ_CHECK(valuesOf(*lines) == expected);
    if (!lines->isEmpty())
        checkExport();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::onEmulator(import, data, size);
}
