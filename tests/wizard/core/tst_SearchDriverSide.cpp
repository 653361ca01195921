// Morwen's search reaches the emulated registers only through the driver: their ports come
// from a driver-level query and the emulated register announces itself on the network when a
// driver object is made, so nothing in the wizard knows of the emulator. Threads that call the
// driver are driver workers.

#include "support/EmulatorFixture.h"
#include "support/DriverThreads.h"
#include "support/FreeUdpPort.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/SerialPortNames.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuPorts.h"
#include "wizard/core/TCPDeviceSearch.h"
#include "wizard/core/untDriver.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

using namespace morwen;
using kestrel::emu::Control;

class TestSearchDriverSide : public QObject
{
    Q_OBJECT
    EmulatorFixture m_emu;

private Q_SLOTS:
    void noEmulatorHeaderUnderWizard()
    {
        const QString root = QStringLiteral(TESSEL_SOURCE_DIR "/wizard");
        QVERIFY2(QFileInfo(root).isDir(), "the wizard sources are not found");
        QStringList offenders;
        int files = 0;
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            if (f.readAll().contains("#include \"kestrel/emulator/"))
                offenders << it.fileName();
        }
        QVERIFY(files > 10);
        QCOMPARE(offenders, QStringList());
    }

    void emulatedPortsComeFromTheDriver()
    {
        QCOMPARE(kestrel::emulatedComNumbers(), QList<int>{1});
        Control::addDevice(QStringLiteral("second"));
        Control::bindSerial(QStringLiteral("second"), 12, 6);
        Control::bindSerial(QStringLiteral("second"), 3, 2);
        QCOMPARE(kestrel::emulatedComNumbers(), (QList<int>{1, 3, 12}));
        Control::setPresent(QStringLiteral("second"), false);
        QCOMPARE(kestrel::emulatedComNumbers(), QList<int>{1});
        Control::unbindAll(QStringLiteral("second"));
        EmulatorFixture::reset();
    }

    // The listener alone starts nothing; a driver object starts the announcer when the driver
    // setting asks for it, and the search lists the register.
    void driverObjectStartsTheAnnouncer()
    {
        const quint16 port = FreeUdpPort();
        const auto s = kestrel::settingsStore();
        s->setValue(QStringLiteral("Emulator/AnnouncePort"), port);
        s->sync();
        TTCPDeviceSearch search;
        search.SetPort(port);
        QVERIFY2(search.Start(), qPrintable(search.ErrorString()));
        { TKestrel withoutSetting; }
        QCoreApplication::processEvents();
        QCOMPARE(kestrel::emu::announceSeconds(), 0);

        s->setValue(QStringLiteral("Emulator/AnnounceSeconds"), 3600);
        s->sync();
        TKestrel drv;
        QCOMPARE(kestrel::emu::announceSeconds(), 3600);
        QTRY_COMPARE(search.Items().Count(), 1);
        QCOMPARE(search.Items().Items(0)->Serial, EmulatorFixture::serialOf(kestrel::emu::MainDevice));
        QCOMPARE(search.Items().Items(0)->Port, kestrel::emu::MainTcpPort);
    }

    void sharedDriverServesGuiAndWorkersOnly()
    {
        CreateDriver();
        QVERIFY(!RefusalOnPlainThread([] { Driver(); }).isEmpty());
        int code = -100;
        QCOMPARE(ErrorOnDriverWorker([&] { code = Driver().GetShortECRStatus(); }), QString());
        QCOMPARE(code, 0);
        FreeDriver();
    }
};

QTEST_GUILESS_MAIN(TestSearchDriverSide)
#include "tst_SearchDriverSide.moc"
