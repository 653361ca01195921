/*
 * Checks how service states are read over D-Bus by starting a private dbus-daemon and publishing a
 * small imitation of systemd on it. The daemon's address is put into the environment variable for
 * the system bus, so the functions under test connect to it by themselves. They ask the manager
 * object for a unit's path and read the state from the unit object found there. The fakes live in
 * a thread of their own, because the test thread is blocked while it waits for an answer. The
 * units are set up first and the service name is claimed last, after which the unit table is only
 * read.
 */
#include "shell/core/ServiceManager.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A stand-in for systemd on a private message bus that the program takes for the system bus.

class FakeUnit : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString LoadState READ loadState)
    Q_PROPERTY(QString ActiveState READ activeState)
public:
    FakeUnit(const QString &load, const QString &active) : m_load(load), m_active(active) {}
    QString loadState() const { return m_load; }
    QString activeState() const { return m_active; }

private:
    QString m_load;
    QString m_active;
};

class FakeManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    struct Unit
    {
        bool loaded = false; // known to GetUnit
        bool silent = false; // never answers
        // Object path handed out by GetUnit() and LoadUnit(). It stays empty for a silent unit,
        // which returns before the path is used.
        QString path;
    };
    // Keyed by the real unit name, such as "running.service". The test thread fills it while the
    // slots run in another thread, with no lock, so entries must be added before the service name
    // is registered.
    QMap<QString, Unit> units;

public Q_SLOTS:
    QDBusObjectPath GetUnit(const QString &name)
    {
        const auto it = units.constFind(name);
        if (it != units.constEnd() && it->silent) {
            // Tells Qt that the reply will come later, so the returned value isn't sent. As
            // nothing sends one afterwards, the caller waits until its timeout.
            setDelayedReply(true);
            return {};
        }
        if (it == units.constEnd() || !it->loaded) {
            // The error is the whole answer; the empty path returned after it isn't sent.
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                           QStringLiteral("Unit %1 not loaded.").arg(name));
            return {};
        }
        return QDBusObjectPath(it->path);
    }
    // Doesn't look at `loaded`: a unit that GetUnit() refuses, such as idle.service, still gets
    // its path here.
    QDBusObjectPath LoadUnit(const QString &name)
    {
        const auto it = units.constFind(name);
        if (it != units.constEnd() && it->silent) {
            setDelayedReply(true);
            return {};
        }
        // Like systemd: a missing unit still gets an object, whose LoadState says so.
        return QDBusObjectPath(it == units.constEnd() ? QStringLiteral("/org/freedesktop/systemd1/unit/missing")
                                                     : it->path);
    }
};

class TestServiceManagerBus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QThread m_thread;
    FakeManager *m_manager = nullptr;
    QList<FakeUnit *> m_units;

    // Takes the name as it is escaped in an object path, where "_2e" stands for a dot:
    // "running_2eservice" is published under that path but entered in the table as
    // "running.service".
    void addUnit(const QString &name, bool loaded, const QString &load, const QString &active,
                 QDBusConnection &bus)
    {
        const QString path = QStringLiteral("/org/freedesktop/systemd1/unit/") + name;
        auto *unit = new FakeUnit(load, active);
        // Moved before it is registered, so that its properties are read in the fakes' thread from
        // the first call on.
        unit->moveToThread(&m_thread);
        m_units.append(unit);
        QVERIFY(bus.registerObject(path, unit, QDBusConnection::ExportAllProperties));
        // The "missing" object is published but kept out of the table, so it is reached only
        // through LoadUnit()'s fallback for unknown names.
        if (name != QLatin1String("missing"))
            m_manager->units.insert(QString(name).replace(QStringLiteral("_2e"), QStringLiteral(".")),
                                    {loaded, false, path});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_dir.isValid());
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
        QVERIFY(m_daemon.waitForStarted());
        QVERIFY(m_daemon.waitForReadyRead(10000));
        // The daemon prints its address as one line; waiting for it also shows that the daemon is
        // up before anything connects.
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Must come before the first use of the system bus in this process, since that connection
        // is opened once and then reused.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

        m_thread.start();
        // A named connection of its own keeps the fake service apart from the system bus
        // connection that the code under test opens.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-systemd"));
        QVERIFY(bus.isConnected());
        m_manager = new FakeManager;
        m_manager->moveToThread(&m_thread);
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), m_manager,
                                   QDBusConnection::ExportAllSlots));
        addUnit(QStringLiteral("running_2eservice"), true, QStringLiteral("loaded"), QStringLiteral("active"), bus);
        addUnit(QStringLiteral("idle_2eservice"), false, QStringLiteral("loaded"), QStringLiteral("inactive"), bus);
        addUnit(QStringLiteral("failed_2eservice"), true, QStringLiteral("loaded"), QStringLiteral("failed"), bus);
        addUnit(QStringLiteral("starting_2eservice"), true, QStringLiteral("loaded"), QStringLiteral("activating"), bus);
        addUnit(QStringLiteral("missing"), false, QStringLiteral("not-found"), QStringLiteral("inactive"), bus);
        m_manager->units.insert(QStringLiteral("silent.service"), {false, true, QString()});
        // Claimed last, so that no client can find the service before its objects and table are
        // complete.
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.systemd1")));
    }

    void cleanupTestCase()
    {
        // Order matters: no more calls may arrive, then the thread must have ended, and only then
        // can its objects be deleted from this thread. If the setup was skipped, the manager is
        // null and the list empty, and the daemon isn't running.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd"));
        m_thread.quit();
        m_thread.wait();
        delete m_manager;
        qDeleteAll(m_units);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    void states_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("installed");
        QTest::newRow("running") << QStringLiteral("running") << int(SERVICE_RUNNING) << true;
        // GetUnit() answers NoSuchUnit for this one, so "installed" can only come from the
        // LoadState of the object that LoadUnit() returns.
        QTest::newRow("installed, not loaded") << QStringLiteral("idle") << int(SERVICE_STOPPED) << true;
        QTest::newRow("failed") << QStringLiteral("failed") << int(SERVICE_STOPPED) << true;
        // Only "active" counts as running; "activating" reads as stopped.
        QTest::newRow("still starting") << QStringLiteral("starting") << int(SERVICE_STOPPED) << true;
        QTest::newRow("no such unit") << QStringLiteral("Ravelin") << int(SERVICE_STOPPED) << false;
        QTest::newRow("empty name") << QString() << int(SERVICE_STOPPED) << false;
    }
    void states()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(bool, installed);
        QCOMPARE(ServiceGetStatus(name), status);
        QCOMPARE(ServiceInstalled(name), installed);
        QCOMPARE(ServiceRunning(name), status == SERVICE_RUNNING);
    }

    // A bus that takes the call and never answers ends in the timeout, not in a hang.
    void noAnswer()
    {
        // The short name has to become "silent.service" to reach the entry that gives no reply.
        QCOMPARE(ServiceInstalled(QStringLiteral("silent")), false);
    }
};

QTEST_GUILESS_MAIN(TestServiceManagerBus)
#include "tst_ServiceManagerBus.moc"
