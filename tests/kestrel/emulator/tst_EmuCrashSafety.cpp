// The register's state file after a crash: a checkpoint cut short at any of its steps opens with
// every document and nothing moved aside, and a second process on the same register leaves the
// first one's write-ahead log alone, so a kill of the first loses nothing it reported done. The
// crashing work runs in a child process of this test (--child), which kills itself at a chosen
// step of the storage engine (support/CrashVfs.h) or is killed by the test.

#include "support/CrashVfs.h"
#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"
#include "support/ReceiptDbFixture.h"

#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>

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

// The child's work, by its first argument, on the register in the folder of the second.
int childMain(const QStringList &args)
{
    const QString mode = args.value(0);
    const QString folder = args.value(1);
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
    // rebuilds it).
    static void copyState(const QString &from, const QString &to)
    {
        QDir().mkpath(to);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")})
            if (QFileInfo::exists(from + QLatin1Char('/') + kStateFile + suffix))
                QVERIFY(QFile::copy(from + QLatin1Char('/') + kStateFile + suffix, to + QLatin1Char('/') + kStateFile + suffix));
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
        copyState(base, whole);
        const QStringList counted = runChild({QStringLiteral("checkpoint"), whole, QStringLiteral("0")}, QProcess::NormalExit);
        QCOMPARE(counted.size(), 1);
        const int steps = counted.first().toInt();
        QVERIFY2(steps > 4, qPrintable(counted.first()));
        QVERIFY(!QFileInfo::exists(whole + QLatin1Char('/') + kStateFile + QStringLiteral("-wal")));
        expectEveryDocument(whole, last);

        for (int crashAt = 1; crashAt <= steps; ++crashAt) {
            const QString folder = m_fx->path() + QStringLiteral("/cut-%1").arg(crashAt);
            copyState(base, folder);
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
