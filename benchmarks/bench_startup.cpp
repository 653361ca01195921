// Start-up: from starting the program to its main window's first paint, for Tarvik (the steps
// of its entry: every page created, initialised and restored, the three dialogs, the first
// show) and, in the same run, for a bare widget in a program that links Qt Widgets only.
// Each iteration starts a fresh process; a first run of each, not counted, creates the
// emulated register's state and warms the file cache. Run it on the display to measure
// (under Xvfb: xvfb-run -s "-screen 0 1280x1024x24" bench_startup). The counter RSS_MiB is
// the resident size at the first paint.

#include "StartupProbe.h"

#include "shell/main/TarvikEntry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const char *const TarvikChild = "--first-show-of-tarvik";

QString g_self;
QString g_bare;
QProcessEnvironment g_env;

// Milliseconds from the start of the program to its "shown" line; false when it never came.
bool FirstShow(const QString &Program, const QStringList &Arguments, double &Ms, double &MiB)
{
    QProcess child;
    child.setProcessEnvironment(g_env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(Program, Arguments);
    while (child.waitForReadyRead(30000)) {
        if (!child.canReadLine())
            continue;
        Ms = double(clock.nsecsElapsed()) / 1e6;
        const QByteArray line = child.readLine().trimmed();
        MiB = line.startsWith("shown ") ? line.mid(6).toDouble() / 1024.0 : 0;
        child.waitForFinished(30000);
        return line.startsWith("shown ");
    }
    child.kill();
    child.waitForFinished();
    return false;
}

void Measure(benchmark::State &State, const QString &Program, const QStringList &Arguments)
{
    double ms = 0, mib = 0, total = 0;
    if (!FirstShow(Program, Arguments, ms, mib)) {
        State.SkipWithError("the program showed no window");
        return;
    }
    for (auto _ : State) {
        if (!FirstShow(Program, Arguments, ms, mib)) {
            State.SkipWithError("the program showed no window");
            return;
        }
        State.SetIterationTime(ms / 1000.0);
        total += mib;
    }
    State.counters["RSS_MiB"] = total / double(State.iterations());
}

void BM_FirstShowBareWidget(benchmark::State &State) { Measure(State, g_bare, {}); }
BENCHMARK(BM_FirstShowBareWidget)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_FirstShowTarvik(benchmark::State &State) { Measure(State, g_self, {QString::fromLatin1(TarvikChild)}); }
BENCHMARK(BM_FirstShowTarvik)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], TarvikChild) == 0)
        return RunTarvik(argc, argv, ReportFirstShow);

    QCoreApplication app(argc, argv);
    // Both programs start with no stored settings, in a folder of their own.
    QTemporaryDir home;
    g_self = QCoreApplication::applicationFilePath();
    g_bare = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_bare");
    g_env = QProcessEnvironment::systemEnvironment();
    g_env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        g_env.remove(QString::fromLatin1(name));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
