// The network announcer with a state file the register cannot use: its rounds are skipped
// without letting the storage error into the event loop (an error box every round), and the
// reason is logged once. The announcer starts once per process, so it has a program of its own.

#include "support/EmulatorFixture.h"

#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuPorts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "kestrel.announce") == 0)
        g_warnings << message;
}

} // namespace

class TestEmuAnnouncer : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

private Q_SLOTS:
    void initTestCase()
    {
        m_fx = std::make_unique<EmulatorFixture>();
        qputenv("KESTREL_EMULATOR_ANNOUNCE", "1");
    }

    void unusableStateFileSkipsTheRound()
    {
        // The register's folder lies under a file: its state cannot be opened.
        QFile blocker(m_fx->path() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        kestrel::emu::Control::setDataFolder(blocker.fileName() + QStringLiteral("/emulator"));

        const QtMessageHandler previous = qInstallMessageHandler(collect);
        TKestrel drv; // starts the announcer from the event loop
        QCoreApplication::processEvents(); // its first round
        auto *timer = QCoreApplication::instance()->findChild<QTimer *>(QStringLiteral("kestrelAnnouncer"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1000);
        // More rounds without waiting for them.
        for (int i = 0; i < 3; ++i)
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        qInstallMessageHandler(previous);

        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.first().contains(QStringLiteral("cannot create the folder")), qPrintable(g_warnings.first()));
        QVERIFY(timer->isActive());
    }
};

QTEST_GUILESS_MAIN(TestEmuAnnouncer)
#include "tst_EmuAnnouncer.moc"
