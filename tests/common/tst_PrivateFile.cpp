// Files that hold passwords or device state are for their owner only, whatever the umask: each
// kind of file is made by the code that really writes it, then rewritten over a wider mode.

#include "support/EmulatorFixture.h"

#include "common/LogFile.h"
#include "common/PrivateFile.h"
#include "kestrel/dialogs/PropertiesDialog.h"
#include "kestrel/DriverSettings.h"
#include "shell/core/DriverTypes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using kestrel::emu::Control;
using kestrel::emu::Device;
using kestrel::emu::MainDevice;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

void setMode(const QString &path, int mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0, qPrintable(path));
}

QString modeText(int mode) { return QString::number(mode, 8); }

// One kind of file: how the programs write it, which files that makes, how to read it back.
struct Kind
{
    std::function<void()> write;
    std::function<QStringList()> files; // the first one's folder is checked
    std::function<bool()> readBack;
    bool ownFolder;                     // a folder the programs name for themselves
};

} // namespace

class tst_PrivateFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<EmulatorFixture> m_env;
    std::unique_ptr<TLogFile> m_log;
    sqlite3 *m_reader = nullptr;
    mode_t m_umask = 0;

    QString config() const { return m_env->path() + QStringLiteral("/config"); }
    QString data() const { return m_env->path() + QStringLiteral("/data"); }
    QString chosen() const { return m_env->path() + QStringLiteral("/chosen/state"); }
    QString logName() const { return m_env->path() + QStringLiteral("/logs/trace.log"); }

    static QStringList stateFiles(const QString &folder)
    {
        const QString db = folder + QStringLiteral("/emulator.sqlite");
        return {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")};
    }

    Kind kind(const QString &name)
    {
        const auto writeState = [] {
            Control::withDevice(MainDevice, [](Device &d) { d.setValue(QStringLiteral("serial"), QStringLiteral("0012345678")); });
        };
        const auto readState = [] { return EmulatorFixture::serialOf(MainDevice) == QLatin1String("0012345678"); };
        if (name == QLatin1String("driver settings"))
            return {[] {
                        kestrel::DriverSettings s;
                        s.password = 4321;
                        s.sysAdminPassword = 8765;
                        kestrel::saveSettings(s);
                    },
                    [] { return QStringList{kestrel::settingsFileName()}; },
                    [] { return kestrel::loadSettings().password == 4321 && kestrel::loadSettings().sysAdminPassword == 8765; },
                    true};
        if (name == QLatin1String("emulator binding in driver settings"))
            return {[] {
                        kestrel::EmulatorBinding b;
                        b.tcpPort = 7790;
                        kestrel::saveEmulatorBinding(b);
                    },
                    [] { return QStringList{kestrel::settingsFileName()}; },
                    [] { return kestrel::loadEmulatorBinding().tcpPort == 7790; },
                    true};
        if (name == QLatin1String("Tarvik settings"))
            return {[] {
                        auto key = OpenParamsKey(true);
                        QVERIFY(key);
                        key->setValue(QStringLiteral("fmMain.edtPassword"), QStringLiteral("30"));
                    },
                    [] { return QStringList{OpenParamsKey(false)->fileName()}; },
                    [] {
                        auto key = OpenParamsKey(false);
                        return key && key->value(QStringLiteral("fmMain.edtPassword")).toString() == QLatin1String("30");
                    },
                    true};
        if (name == QLatin1String("locale.ini"))
            return {[] { SetLanguage(QStringLiteral("EN")); },
                    [] { return QStringList{GetLanguageParamsFileName()}; },
                    [] {
                        ResetLanguageCache();
                        return GetLanguage() == QLatin1String("EN");
                    },
                    true};
        if (name == QLatin1String("emulator state, own folder"))
            return {[writeState] {
                        Control::setDataFolder(QString());
                        writeState();
                    },
                    [this] { return stateFiles(data() + QStringLiteral("/Orvella/Kestrel")); }, readState, true};
        if (name == QLatin1String("emulator state, chosen folder"))
            return {[this, writeState] {
                        Control::setDataFolder(chosen());
                        writeState();
                    },
                    [this] { return stateFiles(chosen()); }, readState, false};
        if (name == QLatin1String("log file"))
            return {[this] {
                        if (!m_log) {
                            m_log = std::make_unique<TLogFile>();
                            m_log->setFileName(logName());
                        }
                        m_log->setEnabled(true);
                        m_log->Info(QStringLiteral("-> 01 02"));
                    },
                    [this] { return QStringList{logName()}; },
                    [this] {
                        QFile f(logName());
                        return f.open(QIODevice::ReadOnly) && f.readAll().contains("-> 01 02");
                    },
                    false};
        return {};
    }

    // Closes what holds the files open, as a program end would. The emulator's side files are
    // kept alive by a second connection, as when another program still has the register open.
    void release(const QStringList &files)
    {
        if (m_log)
            m_log->setEnabled(false);
        if (files.first().endsWith(QLatin1String(".sqlite"))) {
            if (!m_reader)
                QCOMPARE(sqlite3_open(QFile::encodeName(files.first()).constData(), &m_reader), SQLITE_OK);
            QCOMPARE(sqlite3_exec(m_reader, "SELECT count(*) FROM kv", nullptr, nullptr, nullptr), SQLITE_OK);
            Control::setDataFolder(Control::dataFolder()); // drops the open registers
        }
    }

    void addRows()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"driver settings", "emulator binding in driver settings", "Tarvik settings", "locale.ini",
                                 "emulator state, own folder", "emulator state, chosen folder", "log file"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<EmulatorFixture>();
        m_umask = ::umask(0);
    }
    void cleanupTestCase()
    {
        ::umask(m_umask);
        m_env.reset();
    }
    void init()
    {
        // Every row starts with no folder at all, so the code under test creates each level.
        m_log.reset();
        Control::setDataFolder(m_env->emulatorFolder());
        for (const QString &folder : {config(), data(), m_env->path() + QStringLiteral("/chosen"), QFileInfo(logName()).path()})
            QDir(folder).removeRecursively();
    }
    void cleanup()
    {
        if (m_reader)
            sqlite3_close(m_reader);
        m_reader = nullptr;
        m_log.reset();
        Control::setDataFolder(m_env->emulatorFolder());
    }

    void createdOwnerOnly_data() { addRows(); }
    void createdOwnerOnly()
    {
        QFETCH(QString, name);
        const Kind k = kind(name);
        // The second write replaces the file atomically; the mode must survive it.
        k.write();
        k.write();
        const QStringList files = k.files();
        for (const QString &file : files)
            QVERIFY2(modeOf(file) == 0600, qPrintable(file + QStringLiteral(": ") + modeText(modeOf(file))));
        QCOMPARE(modeText(modeOf(QFileInfo(files.first()).path())), modeText(0700));
        QVERIFY(k.readBack());
    }

    void existingWiderNarrowed_data() { addRows(); }
    void existingWiderNarrowed()
    {
        QFETCH(QString, name);
        const Kind k = kind(name);
        k.write();
        const QStringList files = k.files();
        release(files);
        for (const QString &file : files)
            setMode(file, 0644);
        const QString folder = QFileInfo(files.first()).path();
        setMode(folder, 0755);

        k.write();
        for (const QString &file : files)
            QVERIFY2(modeOf(file) == 0600, qPrintable(file + QStringLiteral(": ") + modeText(modeOf(file))));
        // A folder the user chose is left as it stands; the programs' own are narrowed.
        QCOMPARE(modeText(modeOf(folder)), modeText(k.ownFolder ? 0700 : 0755));
        QVERIFY(k.readBack());
    }

    // Rolled logs hold the same exchanges: one left wider by an earlier version is narrowed
    // when the rollover moves it on.
    void rolledLogsOwnerOnly()
    {
        const QString older = logName() + QStringLiteral(".1.log");
        QVERIFY(QDir().mkpath(QFileInfo(logName()).path()));
        QFile f(older);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        setMode(older, 0644);
        TLogFile log;
        log.setFileName(logName());
        log.setMaxFileSize(1);
        log.setMaxFileCount(2);
        log.setEnabled(true);
        log.Info(QString(1048576, QLatin1Char('x')));
        for (const QString &file : {logName(), older, logName() + QStringLiteral(".2.log")})
            QVERIFY2(modeOf(file) == 0600, qPrintable(file + QStringLiteral(": ") + modeText(modeOf(file))));
    }

    // The helper alone: limits on new levels, and a level that is a file.
    void folderLevels()
    {
        const QString base = m_env->path() + QStringLiteral("/levels");
        QVERIFY(!MakePrivateFolder(base + QStringLiteral("/a/b"), 0, 1));
        QVERIFY(!QFileInfo::exists(base));
        QVERIFY(MakePrivateFolder(base + QStringLiteral("/a/b")));
        for (const QString &level : {base, base + QStringLiteral("/a"), base + QStringLiteral("/a/b")})
            QCOMPARE(modeText(modeOf(level)), modeText(0700));
        setMode(base, 0755);
        setMode(base + QStringLiteral("/a"), 0755);
        setMode(base + QStringLiteral("/a/b"), 0755);
        QVERIFY(MakePrivateFolder(base + QStringLiteral("/a/b"), 2));
        QCOMPARE(modeText(modeOf(base)), modeText(0755));
        QCOMPARE(modeText(modeOf(base + QStringLiteral("/a"))), modeText(0700));
        QCOMPARE(modeText(modeOf(base + QStringLiteral("/a/b"))), modeText(0700));

        QFile blocker(base + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!MakePrivateFolder(base + QStringLiteral("/file/c")));
        QVERIFY(!PreparePrivateFile(base + QStringLiteral("/file/c/x.ini")));
    }

    // What stands at an owner-only file's path and is no regular file of ours is refused and
    // left as it is, through either entry: a link is not followed (a device node of the user's,
    // a file elsewhere), and a FIFO or a folder at the path itself is not narrowed.
    void otherThanARegularFileIsLeft_data()
    {
        QTest::addColumn<QString>("node");   // what the path leads to: "file", "fifo", "folder"
        QTest::addColumn<bool>("link");      // the path is a link to it
        QTest::newRow("link to a file") << "file" << true;
        QTest::newRow("link to a FIFO") << "fifo" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to nothing") << QString() << true;
    }
    void otherThanARegularFileIsLeft()
    {
        QFETCH(QString, node);
        QFETCH(bool, link);
        const QString base = m_env->path() + QStringLiteral("/nodes");
        QDir(base).removeRecursively();
        QVERIFY(QDir().mkpath(base));
        const QString target = base + (link ? QStringLiteral("/elsewhere") : QStringLiteral("/state.ini"));
        const QByteArray targetName = QFile::encodeName(target);
        if (node == QLatin1String("file")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        } else if (node == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(targetName.constData(), 0666), 0);
        } else if (node == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(target));
        }
        if (!node.isEmpty())
            setMode(target, node == QLatin1String("folder") ? 0777 : 0666);
        const QString path = base + QStringLiteral("/state.ini");
        if (link)
            QCOMPARE(::symlink(targetName.constData(), QFile::encodeName(path).constData()), 0);

        const bool prepared = PreparePrivateFile(path);
        NarrowToOwner(path);
        if (!node.isEmpty())
            QCOMPARE(modeText(modeOf(target)), modeText(node == QLatin1String("folder") ? 0777 : 0666));
        else
            QVERIFY(!QFileInfo::exists(path)); // nothing made at the link's target
        QCOMPARE(QFileInfo(path).isSymLink(), link);
        QVERIFY(!prepared);
    }

    // A file opened by the storage engine of this process keeps its locks when another caller
    // narrows it: the engine's shared lock still keeps a second process from an exclusive one.
    void narrowingKeepsTheEnginesLocks()
    {
        const QString file = m_env->path() + QStringLiteral("/locked.sqlite");
        QFile::remove(file);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE t (x); BEGIN; SELECT * FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
        // The probe's descriptor stays open until the engine is done: closing it would drop the
        // engine's locks itself.
        const int probe = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(probe >= 0);
        const auto closeProbe = qScopeGuard([probe] { ::close(probe); });
        const auto locked = [probe] {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            return ::fcntl(probe, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        };
        QVERIFY(locked());
        setMode(file, 0644);
        QVERIFY(PreparePrivateFile(file));
        QCOMPARE(modeText(modeOf(file)), modeText(0600));
        QVERIFY2(locked(), "the engine's read lock was dropped");
        QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // An existing file keeps what it holds; only the mode changes.
    void existingContentKept()
    {
        const QString file = m_env->path() + QStringLiteral("/kept.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Locale]\nLang=EN\n");
        f.close();
        setMode(file, 0664);
        QVERIFY(PreparePrivateFile(file));
        QCOMPARE(modeText(modeOf(file)), modeText(0600));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Locale]\nLang=EN\n"));
    }
};

QTEST_MAIN(tst_PrivateFile)
#include "tst_PrivateFile.moc"
