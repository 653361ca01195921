// Driver and emulated register costs: a property write, an operation round trip, the
// operations whose cost must not grow with the FN archive, timed at 0, 10,000 and 100,000
// archived documents, and a document-appending operation and a whole receipt with and without
// the driver's receipt database, beside two baselines of the same run (a mutex and a virtual
// call; an empty storage transaction), and the open of a link to a register whose receipt
// database holds 250,000 documents.

#include "kestrel/ReceiptDb.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFirmware.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// A working FN with count receipts in its archive, none acknowledged yet; with openShift, all
// of them in one shift opened by the first document.
void seedArchive(int count, bool openShift = false)
{
    Control::reset();
    Control::withDevice(emu::MainDevice, [count, openShift](emu::Device &d) {
        fiscal::FiscalStore store(d);
        fiscal::FnState s = store.state();
        s.life = fiscal::LifeConfigured | fiscal::LifeFiscalOpen;
        s.sessionState = openShift ? 1 : 0;
        const QByteArray body(180, 'x');
        for (int i = 0; i < count; ++i) {
            fiscal::Document doc;
            doc.type = openShift && i == 0 ? fiscal::DocOpenSession : fiscal::DocReceipt;
            doc.when = TDateTime(TDateTime::fromDate(QDate(2026, 1, 1)).value() + i / 1000.0);
            doc.sum = Currency::fromUnits(10000);
            doc.tlv = body;
            store.appendDocument(s, doc);
        }
        store.saveState(s);
    });
}

// The first operation of a driver object opens the link, where the receipt database catches up
// once with a seeded archive: outside the timing.
void openLink(TKestrel &drv) { drv.GetShortECRStatus(); }

// A registered FN with an open shift, reached through the driver.
bool registerAndOpenShift(TKestrel &drv)
{
    Control::reset();
    Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.setValue(QStringLiteral("serial"), QStringLiteral("12345")); });
    drv.INN = QStringLiteral("123456789012");
    drv.KKTRegistrationNumber = QStringLiteral("0000000001008250");
    drv.TaxType = 1;
    drv.WorkMode = 0;
    return drv.FNBuildRegistrationReport() == 0 && drv.OpenSession() == 0;
}

struct Callee
{
    virtual ~Callee() = default;
    virtual int call(int v) = 0;
};

struct Impl : Callee
{
    int call(int v) override { return v + 1; }
};

// Baseline: what any driver operation pays at least, a lock and an indirect call.
void BM_Baseline_MutexAndVirtualCall(benchmark::State &state)
{
    QMutex mutex;
    std::unique_ptr<Callee> callee = std::make_unique<Impl>();
    benchmark::DoNotOptimize(callee.get());
    int v = 0;
    for (auto _ : state) {
        QMutexLocker lock(&mutex);
        v = callee->call(v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Baseline_MutexAndVirtualCall);

// Baseline: an empty transaction on the register's state file, what every state change pays.
void BM_Baseline_EmptyStorageTransaction(benchmark::State &state)
{
    Control::reset();
    const std::shared_ptr<emu::Device> dev = Control::device();
    for (auto _ : state) {
        QMutexLocker lock(&dev->mutex());
        emu::Transaction tr = dev->transaction();
        tr.commit();
    }
}
BENCHMARK(BM_Baseline_EmptyStorageTransaction);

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

// A driver operation that appends one document: the shift is opened and closed in turn, each
// a document.
void appendShiftDocuments(benchmark::State &state, TKestrel &drv)
{
    bool open = false;
    for (auto _ : state) {
        const int rc = open ? drv.PrintReportWithCleaning() : drv.OpenSession();
        if (rc != 0) {
            state.SkipWithError("the register refused the shift document");
            break;
        }
        open = !open;
    }
}

// A document appended to an archive of range(0) documents.
void BM_AppendArchiveDocument(benchmark::State &state)
{
    seedArchive(int(state.range(0)));
    TKestrel drv;
    openLink(drv);
    appendShiftDocuments(state, drv);
}
BENCHMARK(BM_AppendArchiveDocument)->Arg(0)->Arg(10000)->Arg(100000);

// The calculation-state report: counts the unconfirmed documents of range(0) and appends itself.
void BM_CalculationStateReport(benchmark::State &state)
{
    seedArchive(int(state.range(0)));
    TKestrel drv;
    openLink(drv);
    for (auto _ : state) {
        if (drv.FNBuildCalculationStateReport() != 0) {
            state.SkipWithError("the register refused the report");
            break;
        }
    }
    state.counters["unconfirmed"] = double(fiscal::state().unconfirmedCount);
}
BENCHMARK(BM_CalculationStateReport)->Arg(0)->Arg(10000)->Arg(100000);

// The short status in a shift of range(0) documents (its mode depends on the shift's age).
void BM_ShortStatusInLongShift(benchmark::State &state)
{
    seedArchive(qMax(1, int(state.range(0))), true);
    TKestrel drv;
    openLink(drv);
    for (auto _ : state)
        benchmark::DoNotOptimize(drv.GetShortECRStatus());
}
BENCHMARK(BM_ShortStatusInLongShift)->Arg(0)->Arg(10000)->Arg(100000);

// A document-appending operation without (0) and with (1) the receipt database.
void BM_AppendDocumentReceiptDb(benchmark::State &state)
{
    receiptdb::setEnabled(state.range(0) != 0);
    const auto enabledAgain = qScopeGuard([] { receiptdb::setEnabled(true); });
    seedArchive(0);
    TKestrel drv;
    openLink(drv);
    appendShiftDocuments(state, drv);
}
BENCHMARK(BM_AppendDocumentReceiptDb)->Arg(0)->Arg(1);

// A whole receipt: open, one item, close (one document), without (0) and with (1) the receipt
// database.
void BM_WholeReceiptReceiptDb(benchmark::State &state)
{
    receiptdb::setEnabled(state.range(0) != 0);
    // On again for the benchmarks after it, also when the register refuses.
    const auto enabledAgain = qScopeGuard([] { receiptdb::setEnabled(true); });
    TKestrel drv;
    if (!registerAndOpenShift(drv)) {
        state.SkipWithError("the register was not registered");
        return;
    }
    for (auto _ : state) {
        drv.CheckType = 0;
        int rc = drv.OpenCheck();
        drv.CheckType = 1;
        drv.Price = Currency::fromUnits(10000);
        drv.Quantity = 1.0;
        drv.Tax1 = 1;
        drv.PaymentTypeSign = 4;
        drv.PaymentItemSign = 1;
        drv.Department = 1;
        drv.StringForPrinting = QStringLiteral("Товар");
        if (rc == 0)
            rc = drv.FNOperation();
        drv.Summ1 = Currency::fromUnits(10000);
        drv.TaxType = 1;
        drv.StringForPrinting = QString();
        if (rc == 0)
            rc = drv.FNCloseCheckEx();
        if (rc != 0) {
            state.SkipWithError(QByteArray("the register refused the receipt: " + QByteArray::number(rc)).constData());
            break;
        }
    }
}
BENCHMARK(BM_WholeReceiptReceiptDb)->Arg(0)->Arg(1);

// Opening the state file (SQLite's check of its pages and the schema steps) once per program
// and register: the one cost that follows the size of the file.
void BM_OpenStateFile(benchmark::State &state)
{
    seedArchive(int(state.range(0)));
    TKestrel drv;
    openLink(drv);
    for (auto _ : state) {
        Control::setDataFolder(Control::dataFolder()); // closes the register
        benchmark::DoNotOptimize(drv.FNGetStatus());
    }
}
BENCHMARK(BM_OpenStateFile)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening the link to a register whose FN holds range(0) documents, every one of them already
// in the receipt database: the link's check and the catch-up that follows it, with the
// database's file opened anew each time (the driver keeps one file open, and the folder
// setting alternates between two complete copies).
void BM_OpenReceiptDb(benchmark::State &state)
{
    seedArchive(int(state.range(0)));
    const QString home = Control::dataFolder();
    const QStringList folders = {home + QStringLiteral("/receipts-a"), home + QStringLiteral("/receipts-b")};
    const auto settingBack = qScopeGuard([] { receiptdb::setFolderSetting(QString()); });
    TKestrel drv;
    for (const QString &folder : folders) {
        QDir().mkpath(folder);
        receiptdb::setFolderSetting(folder);
        if (drv.Connect() != 0) {
            state.SkipWithError("the register was not reached");
            return;
        }
    }
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        receiptdb::setFolderSetting(folders[next]);
        next = 1 - next;
        state.ResumeTiming();
        if (drv.Connect() != 0) {
            state.SkipWithError("the register was not reached");
            break;
        }
    }
}
BENCHMARK(BM_OpenReceiptDb)->Arg(1000)->Arg(250000)->Unit(benchmark::kMillisecond);

// A dump block read costs the same whatever the size of the memory dumped: GetData of program
// memory holding 64 KiB and 8 MiB of firmware.
void BM_GetDataOfProgramMemory(benchmark::State &state)
{
    Control::reset();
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
    qputenv("XDG_CONFIG_HOME", QByteArray(dir.path().toLocal8Bit() + "/config"));
    qputenv("XDG_DATA_HOME", QByteArray(dir.path().toLocal8Bit() + "/data")); // the receipt database
    Control::setDataFolder(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
