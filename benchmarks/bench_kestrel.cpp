// Driver and emulated register costs: a property write, an operation round trip, and
// adding a document to an archive that already holds ten thousand.

#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrel;
using emu::Control;

namespace {

void addDocuments(int count)
{
    Control::withDevice(emu::MainDevice, [count](emu::Device &d) {
        emu::Transaction tr = d.transaction();
        for (int i = 0; i < count; ++i) {
            d.beginDocument(3);
            d.appendDocumentTlv(emu::tlv(1008, "client@example.com"));
            d.closeDocument();
        }
        tr.commit();
    });
}

void BM_PropertyWrite(benchmark::State &state)
{
    TKestrel drv;
    int i = 0;
    for (auto _ : state)
        drv.TableNumber = ++i;
}
BENCHMARK(BM_PropertyWrite);

void BM_OperationRoundTrip(benchmark::State &state)
{
    TKestrel drv;
    drv.FontType = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(drv.GetFontMetrics());
}
BENCHMARK(BM_OperationRoundTrip);

void BM_TableRead(benchmark::State &state)
{
    TKestrel drv;
    drv.TableNumber = 18;
    drv.RowNumber = 1;
    drv.FieldNumber = 7;
    for (auto _ : state)
        benchmark::DoNotOptimize(drv.ReadTable());
}
BENCHMARK(BM_TableRead);

// One document with a tag, appended to an archive of 10,000 (the state before each run).
void BM_AppendDocumentToLargeArchive(benchmark::State &state)
{
    Control::reset();
    addDocuments(10000);
    TKestrel drv;
    drv.TagNumber = 1008;
    drv.TagType = 7;
    drv.TagValueStr = QStringLiteral("client@example.com");
    for (auto _ : state) {
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            emu::Transaction tr = d.transaction();
            d.beginDocument(3);
            tr.commit();
        });
        benchmark::DoNotOptimize(drv.FNSendTag());
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            emu::Transaction tr = d.transaction();
            d.closeDocument();
            tr.commit();
        });
    }
}
BENCHMARK(BM_AppendDocumentToLargeArchive);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QByteArray(dir.path().toLocal8Bit() + "/config"));
    Control::setDataFolder(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
