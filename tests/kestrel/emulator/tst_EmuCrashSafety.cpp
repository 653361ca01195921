// The register's state file after a crash: a checkpoint cut short at any of its steps opens with
// every document and nothing moved aside, and a second process on the same register leaves the
// first one's write-ahead log alone, so a kill of the first loses nothing it reported done. A
// file moved aside or copied for a reset, cut short at any step, leaves every document in the
// file the next start opens or in a whole kept file, and its notice told once. Two programs on
// one register: one keeps the file aside, the other follows to the new file. The crashing work
// runs in a child process of this test (--child), which kills itself at a chosen step of the
// storage engine or of a move (support/CrashVfs.h) or is killed by the test.

#include "support/CrashVfs.h"
#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"
#include "support/ReceiptDbFixture.h"

#include "support/KeptAside.h"

#include "kestrel/DriverDialogs.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include <sys/resource.h>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

const QString kStateFile = QStringLiteral("emulator.sqlite");

int lastDocument()
{
    int last = -1;
    Control::withDevice(emu::MainDevice, [&last](emu::Device &d) { last = int(fiscal::FiscalStore(d).state().lastDocNumber); });
    return last;
}

// A registered register with an open shift and two receipts, its last document number printed.
int fillRegister(TKestrel &drv)
{
    if (registerFn(drv) != 0 || drv.OpenSession() != 0)
        return 2;
    for (int i = 1; i <= 2; ++i)
        if (closeReceipt(drv, 0, Currency::fromUnits(10000 * i)) != 0)
            return 3;
    std::cout << lastDocument() << std::endl;
    return 0;
}

// The child's notice box: one line a box.
void printBoxes()
{
    kestrel::setNoticeHook([](const QString &text) { std::cout << "box\t" << text.toStdString() << std::endl; });
}

// A result on one line: the code, the document number and the description.
void printResult(int code, TKestrel &drv)
{
    std::cout << code << '\t' << drv.DocumentNumber.value() << '\t' << QString(drv.ResultCodeDescription).toStdString()
              << std::endl;
}

// One counter for the engine's steps and the steps of a move or copy aside.
void countFileSteps()
{
    emu::setFileStepHook([] {
        crashvfs::step(true);
        std::cout << "file step " << crashvfs::steps() << std::endl;
    });
}

// The child's work, by its first argument, on the register in the folder of the second.
int childMain(const QStringList &args)
{
    const QString mode = args.value(0);
    const QString folder = args.value(1);
    if (mode == QLatin1String("load")) {
        // A load test: a receipt on every line read, its result printed.
        Control::setDataFolder(folder);
        printBoxes();
        TKestrel drv;
        if (drv.FNGetStatus() != 0)
            return 2;
        std::cout << "ready" << std::endl;
        for (std::string line; std::getline(std::cin, line);)
            printResult(closeReceipt(drv, 0, Currency::fromUnits(50000)), drv);
        return 0;
    }
    if (mode == QLatin1String("start")) {
        // The first operation on a line read, so two programs start at one moment; one that
        // moves the file aside pauses before its first step, while the other opens the file.
        Control::setDataFolder(folder);
        printBoxes();
        emu::setFileStepHook([] {
            static bool paused = false;
            if (!std::exchange(paused, true))
                QThread::msleep(300);
        });
        TKestrel drv;
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        printResult(drv.FNGetStatus(), drv);
        return 0;
    }
    if (mode == QLatin1String("meet") || mode == QLatin1String("reset")) {
        // The first operation meets a damaged file, or the operator's reset, killed at a step.
        crashvfs::install(kStateFile.toUtf8());
        countFileSteps();
        Control::setDataFolder(folder);
        printBoxes();
        crashvfs::arm(args.value(2).toInt());
        TKestrel drv;
        if (mode == QLatin1String("reset"))
            Control::reset(emu::MainDevice, emu::Device::KeepCopy::IfNotEmpty);
        printResult(drv.FNGetStatus(), drv);
        std::cout << "shown" << std::endl;
        Control::setDataFolder(folder);
        std::cout << crashvfs::steps() << std::endl;
        return 0;
    }
    if (mode == QLatin1String("full")) {
        // No room from the first operation on (files may not grow, as on a full disk), then room.
        Control::setDataFolder(folder);
        printBoxes();
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit none{0, limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        TKestrel drv;
        printResult(drv.FNGetStatus(), drv);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        printResult(drv.FNGetStatus(), drv);
        return 0;
    }
    if (mode == QLatin1String("prepare")) {
        // Everything stays in the write-ahead log: the process dies before any checkpoint.
        Control::setDataFolder(folder);
        TKestrel drv;
        if (const int r = fillRegister(drv))
            return r;
        ::kill(::getpid(), SIGKILL);
    }
    if (mode == QLatin1String("checkpoint")) {
        // The last connection's close checkpoints the log into the file, then removes the log.
        crashvfs::install(kStateFile.toUtf8());
        Control::setDataFolder(folder);
        lastDocument();
        crashvfs::arm(args.value(2).toInt());
        Control::setDataFolder(folder);
        std::cout << crashvfs::steps() << std::endl;
        return 0;
    }
    if (mode == QLatin1String("hold")) {
        // Keeps the register open and closes a receipt on every line read.
        Control::setDataFolder(folder);
        TKestrel drv;
        if (registerFn(drv) != 0 || drv.OpenSession() != 0)
            return 2;
        std::cout << "ready" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
            if (closeReceipt(drv, 0, Currency::fromUnits(50000)) != 0)
                return 3;
            std::cout << drv.DocumentNumber.value() << std::endl;
        }
        return 0;
    }
    if (mode == QLatin1String("touch")) {
        Control::setDataFolder(folder);
        TKestrel drv;
        return drv.FNGetStatus();
    }
    return 1;
}

} // namespace

class TestEmuCrashSafety : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

    // Runs a child to its end (or its death); its standard output's lines.
    static QStringList runChild(const QStringList &args, QProcess::ExitStatus expected, int expectedCode = 0)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
        if (!child.waitForFinished(120000))
            qFatal("child %s did not finish", qPrintable(args.join(QLatin1Char(' '))));
        const QString err = QString::fromUtf8(child.readAllStandardError());
        if (child.exitStatus() != expected || (expected == QProcess::NormalExit && child.exitCode() != expectedCode))
            qWarning("child %s: status %d code %d: %s", qPrintable(args.join(QLatin1Char(' '))), int(child.exitStatus()),
                     child.exitCode(), qPrintable(err));
        return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The state file and its log as a crash left them (no index of the log: the engine
    // rebuilds it); whether they were copied.
    static bool copyState(const QString &from, const QString &to)
    {
        QDir().mkpath(to);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")})
            if (QFileInfo::exists(from + QLatin1Char('/') + kStateFile + suffix)
                && !QFile::copy(from + QLatin1Char('/') + kStateFile + suffix, to + QLatin1Char('/') + kStateFile + suffix))
                return false;
        return true;
    }

    // Opens the register of Folder in this process: every document up to Last is there, the
    // FN still fiscal, and nothing was moved aside.
    void expectEveryDocument(const QString &folder, int last)
    {
        Control::setDataFolder(folder);
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), QStringLiteral("Ошибок нет"));
        QCOMPARE(int(drv.DocumentNumber), last);
        int found = 0;
        bool fiscalMode = false;
        Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            const fiscal::FiscalStore store(d);
            fiscalMode = store.state().life & fiscal::LifeFiscalOpen;
            for (int n = 1; n <= last; ++n)
                found += store.document(quint32(n)).has_value();
        });
        QVERIFY(fiscalMode);
        QCOMPARE(found, last);
        QCOMPARE(QDir(folder).entryList({kStateFile + QStringLiteral(".*-*")}), QStringList());
        Control::setDataFolder(m_fx->emulatorFolder());
    }

    static QString stateIn(const QString &folder) { return folder + QLatin1Char('/') + kStateFile; }

    // The next line a running child prints; boxes it shows on the way go to Boxes.
    static QString nextResult(QProcess &child, QStringList &boxes)
    {
        for (;;) {
            while (!child.canReadLine())
                if (!child.waitForReadyRead(120000))
                    return QString();
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("box\t")))
                return line;
            boxes << line;
        }
    }

    // The boxes among a child's lines that tell of the register's state file.
    static QStringList stateBoxes(const QStringList &lines)
    {
        QStringList boxes;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("box\t")) && line.contains(QStringLiteral("Файл состояния")))
                boxes << line;
        return boxes;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The notices a program left beside the state file for the next start.
    static QStringList recordsIn(const QString &folder)
    {
        return QDir(folder).entryList({kStateFile + QStringLiteral(".notice-*")}, QDir::Files);
    }

    // Crash points for a child's dry run: every step of a move or copy aside (the lines "file
    // step N"), the engine's steps next to them, and every Stride-th of the others.
    static QList<int> crashPoints(const QStringList &dryRun, int steps, int stride)
    {
        QSet<int> points{1, steps};
        for (const QString &line : dryRun)
            if (line.startsWith(QLatin1String("file step "))) {
                const int n = line.mid(10).toInt();
                for (int k : {n - 1, n, n + 1})
                    if (k >= 1 && k <= steps)
                        points.insert(k);
            }
        for (int k = stride; k < steps; k += stride)
            points.insert(k);
        QList<int> sorted(points.begin(), points.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // Runs the child's Mode on a folder Prepare fills: once to its end, counting the steps, then
    // killed before each crash point (crashPoints with Stride), each on a folder of its own.
    // Check then opens the register of each folder in this process, told whether the child had
    // shown its notice; a second operation has nothing more to tell, and no notice waits beside
    // the file.
    void killAtEachStep(const QString &mode, int stride, const std::function<bool(const QString &)> &prepare,
                        const std::function<void(const QString &, bool)> &check)
    {
        const auto runAt = [&](int crashAt) {
            const QString folder = m_fx->path() + QStringLiteral("/%1-%2").arg(mode).arg(crashAt);
            if (!prepare(folder))
                return QStringList{QStringLiteral("not prepared")};
            const QStringList lines = runChild({mode, folder, QString::number(crashAt)},
                                               crashAt ? QProcess::CrashExit : QProcess::NormalExit);
            Control::setDataFolder(folder);
            check(folder, lines.contains(QStringLiteral("shown")));
            TKestrel drv;
            if (!QTest::currentTestFailed()
                && (drv.FNGetStatus() != 0 || QString(drv.ResultCodeDescription) != rc::text(0) || !recordsIn(folder).isEmpty()))
                QTest::qFail(qPrintable(QStringLiteral("told again: %1").arg(QString(drv.ResultCodeDescription))), __FILE__, __LINE__);
            Control::setDataFolder(m_fx->emulatorFolder());
            return lines;
        };
        const QStringList dryRun = runAt(0);
        QVERIFY2(dryRun.contains(QStringLiteral("shown")), qPrintable(dryRun.join(QLatin1Char('|'))));
        const int steps = dryRun.last().toInt();
        QVERIFY2(steps > 4, qPrintable(dryRun.join(QLatin1Char('|'))));
        for (const int crashAt : crashPoints(dryRun, steps, stride)) {
            runAt(crashAt);
            if (QTest::currentTestFailed()) {
                qWarning("killed before step %d of %d", crashAt, steps);
                return;
            }
        }
    }

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }

    // The close of the last connection checkpoints the log: syncs it, writes the file's pages
    // (the first page, with the new size in its header, before the file has grown), syncs and
    // truncates the file, removes the log. A kill before each of these steps, and the close
    // that runs to its end, all reopen with every document.
    void checkpointCutShortAtEveryStep()
    {
        const QString base = m_fx->path() + QStringLiteral("/base");
        const QStringList prepared = runChild({QStringLiteral("prepare"), base}, QProcess::CrashExit);
        QCOMPARE(prepared.size(), 1);
        const int last = prepared.first().toInt();
        QVERIFY(last >= 4);
        QVERIFY(QFileInfo(base + QLatin1Char('/') + kStateFile + QStringLiteral("-wal")).size() > 0);

        const QString whole = m_fx->path() + QStringLiteral("/whole");
        QVERIFY(copyState(base, whole));
        const QStringList counted = runChild({QStringLiteral("checkpoint"), whole, QStringLiteral("0")}, QProcess::NormalExit);
        QCOMPARE(counted.size(), 1);
        const int steps = counted.first().toInt();
        QVERIFY2(steps > 4, qPrintable(counted.first()));
        QVERIFY(!QFileInfo::exists(whole + QLatin1Char('/') + kStateFile + QStringLiteral("-wal")));
        expectEveryDocument(whole, last);

        for (int crashAt = 1; crashAt <= steps; ++crashAt) {
            const QString folder = m_fx->path() + QStringLiteral("/cut-%1").arg(crashAt);
            QVERIFY(copyState(base, folder));
            runChild({QStringLiteral("checkpoint"), folder, QString::number(crashAt)}, QProcess::CrashExit);
            expectEveryDocument(folder, last);
            if (QTest::currentTestFailed()) {
                qWarning("crash before step %d of %d", crashAt, steps);
                return;
            }
        }
    }

    // Two processes on one register: the second one's exit leaves the first one's log in
    // place (the first still holds its locks), and a receipt the first reported closed is
    // there after the first is killed.
    void secondProcessLeavesTheFirstsLog()
    {
        const QString folder = m_fx->path() + QStringLiteral("/shared");
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("hold"), folder});
        QVERIFY(holder.waitForStarted());
        while (!holder.canReadLine())
            QVERIFY2(holder.waitForReadyRead(120000), holder.readAllStandardError().constData());
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        runChild({QStringLiteral("touch"), folder}, QProcess::NormalExit);
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + kStateFile + QStringLiteral("-wal")));

        holder.write("receipt\n");
        while (!holder.canReadLine())
            QVERIFY2(holder.waitForReadyRead(120000), holder.readAllStandardError().constData());
        const int closed = holder.readLine().trimmed().toInt();
        QVERIFY(closed >= 3);
        holder.kill(); // SIGKILL
        QVERIFY(holder.waitForFinished());
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        expectEveryDocument(folder, closed);
    }
    // A load test in one program beside another that meets a bad page inside the file (reading
    // the archive) and keeps the file aside: the load test's next receipts go to the new file,
    // never into the kept one, and each program tells once where the old file is.
    void loadBesideAMove()
    {
        const QString folder = m_fx->path() + QStringLiteral("/load");
        Control::setDataFolder(folder);
        {
            TKestrel drv;
            QCOMPARE(registerFn(drv), 0);
            QCOMPARE(drv.OpenSession(), 0);
            for (int i = 0; i < 300; ++i) {
                fiscal::Document d;
                d.type = fiscal::DocReceipt;
                fiscal::seedDocument(d);
            }
        }
        {
            // A new link takes the archive into the receipt database: no program reads it again.
            TKestrel drv;
            QCOMPARE(drv.GetShortECRStatus(), 0);
        }
        Control::setDataFolder(m_fx->emulatorFolder());
        QVERIFY(EmulatorFixture::spoilArchivePage(stateIn(folder)).first > 1);

        QProcess load;
        load.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("load"), folder});
        QVERIFY(load.waitForStarted());
        QStringList boxes;
        QCOMPARE(nextResult(load, boxes), QStringLiteral("ready"));
        QString result;
        for (int i = 0; i < 2; ++i) {
            load.write("receipt\n");
            result = nextResult(load, boxes);
            QVERIFY2(result.startsWith(QLatin1String("0\t")), qPrintable(result));
        }
        const int last = result.section(QLatin1Char('\t'), 1, 1).toInt();

        Control::setDataFolder(folder);
        TKestrel drv;
        int code = 0;
        for (int number = 1; number <= last && code == 0; ++number) {
            drv.DocumentNumber = number;
            code = drv.FNRequestFiscalDocumentTLV();
        }
        QCOMPARE(code, rc::StorageFailure);
        const QStringList kept = KeptAside(stateIn(folder));
        QCOMPARE(kept.size(), 1);
        const QString said = drv.ResultCodeDescription;
        QVERIFY2(said.count(kept.first()) == 1 && said.contains(QStringLiteral("повреждён")), qPrintable(said));
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCOMPARE(registerFn(drv), 0);
        QCOMPARE(drv.OpenSession(), 0);
        QCOMPARE(drv.FNGetStatus(), 0);
        const int opened = drv.DocumentNumber;

        for (int i = 1; i <= 2; ++i) {
            load.write("receipt\n");
            result = nextResult(load, boxes);
            QVERIFY2(result.startsWith(QStringLiteral("0\t%1\t").arg(opened + i)), qPrintable(result));
        }
        load.closeWriteChannel();
        QVERIFY(load.waitForFinished(120000));
        boxes = stateBoxes(boxes + QString::fromUtf8(load.readAllStandardOutput()).split(QLatin1Char('\n')));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().count(kept.first()) == 1, qPrintable(boxes.first()));

        Control::setDataFolder(m_fx->emulatorFolder());
        QCOMPARE(EmulatorFixture::lastDocumentIn(kept.first()), last);
        QCOMPARE(EmulatorFixture::lastDocumentIn(stateIn(folder)), opened + 2);
    }

    // Two programs starting on one damaged file: it is kept aside once, and a program that tells
    // of it names that file, never the other program's new one.
    void twoProgramsStartOnADamagedFile()
    {
        for (int round = 1; round <= 2; ++round) {
            const QString folder = m_fx->path() + QStringLiteral("/start-%1").arg(round);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(WriteDamagedFile(stateIn(folder)));
            QProcess programs[2];
            QStringList early[2]; // nothing is shown before the first operation
            for (QProcess &p : programs)
                p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("start"), folder});
            for (int i = 0; i < 2; ++i)
                QCOMPARE(nextResult(programs[i], early[i]), QStringLiteral("ready"));
            for (QProcess &p : programs) {
                p.write("go\n");
                QVERIFY(p.waitForBytesWritten());
            }
            for (QProcess &p : programs)
                QVERIFY(p.waitForFinished(120000));
            const QStringList kept = KeptAside(stateIn(folder));
            QCOMPARE(kept.size(), 1);
            QCOMPARE(readAll(kept.first()), NotADatabase());
            int told = 0;
            for (QProcess &p : programs) {
                const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                const QStringList boxes = stateBoxes(lines);
                QVERIFY2(boxes.size() <= 1, qPrintable(lines.join(QLatin1Char('|'))));
                if (boxes.isEmpty())
                    continue;
                QVERIFY2(boxes.first().count(kept.first()) == 1, qPrintable(boxes.first()));
                ++told;
            }
            QVERIFY(told >= 1);
        }
    }

    // A damaged file kept aside by the first operation, the process killed at each step of the
    // move, of the new file's making and of the notice's showing: the next start opens a working
    // register, the file kept whole beside it, and tells of it once unless the killed program
    // had shown it.
    void moveAsideCutShortAtEveryStep()
    {
        killAtEachStep(QStringLiteral("meet"), 10,
                       [](const QString &folder) { return QDir().mkpath(folder) && WriteDamagedFile(stateIn(folder)); },
                       [](const QString &folder, bool shown) {
                           TKestrel drv;
                           QCOMPARE(drv.FNGetStatus(), 0);
                           const QString said = drv.ResultCodeDescription;
                           const QStringList kept = KeptAside(stateIn(folder));
                           QCOMPARE(kept.size(), 1);
                           QCOMPARE(readAll(kept.first()), NotADatabase());
                           if (shown)
                               QCOMPARE(said, rc::text(0));
                           else
                               QVERIFY2(said.count(kept.first()) == 1, qPrintable(said));
                       });
    }

    // The operator's reset of a register with documents, killed at each step: either the reset
    // did not happen (every document in the file, nothing told) or it did (a factory register, a
    // whole copy kept and told once unless the killed program had shown it); a copy cut short
    // is never left under a kept copy's name.
    void resetCutShortAtEveryStep()
    {
        const QString base = m_fx->path() + QStringLiteral("/reset-base");
        Control::setDataFolder(base);
        int last = 0;
        {
            TKestrel drv;
            QCOMPARE(registerFn(drv), 0);
            QCOMPARE(drv.OpenSession(), 0);
            QCOMPARE(closeReceipt(drv, 0, Currency::fromUnits(10000)), 0);
            last = drv.DocumentNumber;
        }
        Control::setDataFolder(m_fx->emulatorFolder());
        killAtEachStep(QStringLiteral("reset"), 40, [&base](const QString &folder) { return copyState(base, folder); },
                       [last](const QString &folder, bool shown) {
                           const QStringList copies = KeptAside(stateIn(folder), QStringLiteral("reset"));
                           QVERIFY(copies.size() <= 1);
                           for (const QString &copy : copies)
                               QCOMPARE(EmulatorFixture::lastDocumentIn(copy), last);
                           QCOMPARE(KeptAside(stateIn(folder), QStringLiteral("*")), copies);
                           TKestrel drv;
                           QCOMPARE(drv.FNGetStatus(), 0);
                           const QString said = drv.ResultCodeDescription;
                           if (drv.FNLifeState.value() == 1) {
                               QCOMPARE(copies.size(), 1);
                               if (shown)
                                   QCOMPARE(said, rc::text(0));
                               else
                                   QVERIFY2(said.count(copies.first()) == 1, qPrintable(said));
                           } else {
                               QCOMPARE(int(drv.DocumentNumber), last);
                               QCOMPARE(said, rc::text(0));
                           }
                           QVERIFY(!QFileInfo::exists(stateIn(folder) + QStringLiteral(".copying")));
                       });
    }

    // No room on the disk right after a damaged file was moved aside: the operation fails, but
    // says where the file is (in its result and once in a box); once there is room the register
    // works from factory state with nothing more to tell, at once and at the next start.
    void fullDiskAfterTheMove()
    {
        const QString folder = m_fx->path() + QStringLiteral("/full");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteDamagedFile(stateIn(folder)));
        const QStringList lines = runChild({QStringLiteral("full"), folder}, QProcess::NormalExit);
        const QStringList kept = KeptAside(stateIn(folder));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readAll(kept.first()), NotADatabase());
        const QStringList boxes = stateBoxes(lines);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(kept.first()), qPrintable(boxes.first()));
        QStringList results;
        for (const QString &line : lines)
            if (!line.startsWith(QLatin1String("box\t")))
                results << line;
        QCOMPARE(results.size(), 2);
        QVERIFY2(results.first().startsWith(QString::number(rc::StorageFailure) + QLatin1Char('\t'))
                     && results.first().contains(kept.first()) && results.first().contains(QStringLiteral("повреждён")),
                 qPrintable(results.first()));
        QCOMPARE(results.last().section(QLatin1Char('\t'), 2), rc::text(0));
        QVERIFY2(results.last().startsWith(QLatin1String("0\t")), qPrintable(results.last()));

        Control::setDataFolder(folder);
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        QCOMPARE(QString(drv.ResultCodeDescription), rc::text(0));
        QCOMPARE(drv.FNLifeState.value(), 1);
        QCOMPARE(recordsIn(folder), QStringList());
        Control::setDataFolder(m_fx->emulatorFolder());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--child"))
        return childMain(args.mid(2));
    TestEmuCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EmuCrashSafety.moc"
