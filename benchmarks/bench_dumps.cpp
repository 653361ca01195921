// A dump block read costs the same whatever the size of the memory dumped: GetData of program
// memory holding 64 KiB and 8 MiB of firmware.

#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFirmware.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrel;
using emu::Control;

namespace {

void BM_GetDataOfProgramMemory(benchmark::State &state)
{
    Control::reset();
    // range(0) counts KiB, so the arguments 64 and 8192 store 65,536 and 8,388,608 bytes.
    const QByteArray image(qsizetype(state.range(0)) * 1024, '\x5A');
    Control::withDevice(emu::MainDevice, [&image](emu::Device &d) { emu::firmware::storeProgramMemory(d, image); });
    TKestrel drv;
    drv.DeviceCode = 6;
    if (drv.DampRequest() != 0) {
        state.SkipWithError("DampRequest failed");
        return;
    }
    const int blocks = drv.DataBlockNumber;
    int read = 0;
    for (auto _ : state) {
        // A dump gives blocks - 1 timed reads before it is requested anew with the clock stopped.
        // With 4 blocks, read is 3 at the fourth iteration, so DampRequest starts over and read
        // becomes 1, counting the GetData that follows.
        if (read++ == blocks - 1) {
            state.PauseTiming();
            drv.DampRequest();
            read = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(drv.GetData());
    }
}
BENCHMARK(BM_GetDataOfProgramMemory)->Arg(64)->Arg(8 * 1024);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before a driver object exists, so that settings looked up under this variable stay in
    // the temporary folder, which goes when dir is destroyed.
    qputenv("XDG_CONFIG_HOME", QByteArray(dir.path().toLocal8Bit() + "/config"));
    Control::setDataFolder(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
