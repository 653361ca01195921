#include "shell/core/ServiceManager.h"

#include <QTemporaryDir>
#include <QTest>

// With no system bus to reach, every service reads as stopped and not installed.
class TestServiceManager : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must be set before the first use of the system bus in this process.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                QByteArray("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")).toLocal8Bit());
    }

    void noBus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("outside service") << QStringLiteral("Ravelin");
        QTest::newRow("no such name") << QStringLiteral("no-such-service-4f1c");
        QTest::newRow("empty") << QString();
        QTest::newRow("not a unit name") << QStringLiteral("../x y");
    }
    void noBus()
    {
        QFETCH(QString, name);
        QCOMPARE(ServiceGetStatus(name), int(SERVICE_STOPPED));
        QCOMPARE(ServiceInstalled(name), false);
        QCOMPARE(ServiceRunning(name), false);
    }
};

QTEST_GUILESS_MAIN(TestServiceManager)
#include "tst_ServiceManager.moc"
