// Serial-port names and numbers: COM numbers in friendly names, vendor and product
// identifiers, the stable numbering of Linux ports and the list a search probes.

#include "support/EmulatorFixture.h"

#include "kestrel/SerialPortNames.h"
#include "kestrel/emulator/EmuControl.h"
#include "wizard/core/ComportUtils.h"

#include <QTest>

using namespace morwen;
using kestrel::emu::Control;

// Checks how a serial port gets its COM number and how that number reaches the list a search
// walks. The paired functions feed one table row at a time to the text parsers. The two
// enumeration tests put a made-up port source and the emulated registers behind TSerialPorts, call
// EnumPorts and read the merged list. The port source is set on the class rather than on an
// object, so a test must install it before EnumPorts, and cleanup has to take it away again.
class TestComportUtils : public QObject
{
    Q_OBJECT

private:
    EmulatorFixture m_emu;

private Q_SLOTS:
    void cleanup()
    {
        // Qt runs cleanup after each data row as well as after each plain test. A source left
        // installed would feed its made-up ports to the next enumeration.
        TSerialPorts::SetSystemPortsSource(nullptr);
        EmulatorFixture::reset();
        Control::unbindAll(QStringLiteral("second"));
    }

    void comNumber_data()
    {
        QTest::addColumn<QString>("friendly");
        QTest::addColumn<int>("com");
        QTest::newRow("(COM7)") << "USB Serial Port (COM7)" << 7;
        QTest::newRow("two digits") << "Prolific (COM12)" << 12;
        QTest::newRow("first of two") << "x (COM3) (COM4)" << 3;
        QTest::newRow("(LPT1)") << "Printer Port (LPT1)" << -1;
        // An LPT mark rules the name out even though a well-formed (COM2) follows it.
        QTest::newRow("LPT and COM") << "Odd (LPT1) (COM2)" << -1;
        QTest::newRow("no (COM") << "Modem COM5" << -1;
        QTest::newRow("(COMx)") << "Thing (COMx)" << -1;
        QTest::newRow("no closing") << "Thing (COM5" << -1;
        QTest::newRow("empty number") << "Thing (COM)" << -1;
    }
    void comNumber()
    {
        QFETCH(QString, friendly);
        QFETCH(int, com);
        QCOMPARE(ComNumberFromFriendlyName(friendly), com);
    }

    void vidPid_data()
    {
        QTest::addColumn<QString>("hw");
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::newRow("usb") << "USB\\VID_0E8D&PID_2000" << 0x0E8D << 0x2000;
        QTest::newRow("lower case") << "usb\\vid_067b&pid_2303&rev_0300" << 0x067B << 0x2303;
        // Without VID_ the product is not read either: 6001 stands in the text, yet both results
        // are 0.
        QTest::newRow("no vid") << "FTDIBUS\\PID_6001" << 0 << 0;
        QTest::newRow("vid only") << "USB\\VID_1A86" << 0x1A86 << 0;
        // A vendor that is present but not hex gives 0 and does not stop the product from being
        // read.
        QTest::newRow("not hex") << "USB\\VID_ZZZZ&PID_0001" << 0 << 0x0001;
        QTest::newRow("short") << "USB\\VID_12" << 0x12 << 0;
    }
    void vidPid()
    {
        QFETCH(QString, hw);
        QFETCH(int, vid);
        QFETCH(int, pid);
        // Both start at 1, so the rows that expect 0 also prove that ParseVidPid writes its
        // outputs when it finds nothing.
        quint16 v = 1, p = 1;
        ParseVidPid(hw, v, p);
        QCOMPARE(int(v), vid);
        QCOMPARE(int(p), pid);
    }

    void linuxNumbers_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("com");
        QTest::newRow("ttyS0") << "ttyS0" << 1;
        QTest::newRow("ttyS3 path") << "/dev/ttyS3" << 4;
        // Each family has its own range: ttyS counts from 1, ttyUSB from 101 and ttyACM from 201,
        // so ttyUSB12 becomes 101 + 12 = 113.
        QTest::newRow("ttyUSB0") << "ttyUSB0" << 101;
        QTest::newRow("ttyUSB12") << "ttyUSB12" << 113;
        QTest::newRow("ttyACM1") << "ttyACM1" << 202;
        QTest::newRow("ttyAMA0") << "ttyAMA0" << -1;
        QTest::newRow("ttySAC0") << "ttySAC0" << -1;
        QTest::newRow("ttyUSB") << "ttyUSB" << -1;
        // Index 100 would give 101 + 100 = 201, the number of ttyACM0, so it gets no number at
        // all.
        QTest::newRow("ttyUSB100") << "ttyUSB100" << -1;
    }
    void linuxNumbers()
    {
        QFETCH(QString, port);
        QFETCH(int, com);
        QCOMPARE(kestrel::comNumberOfPortName(port), com);
        // Only a port that has a number can make the way back; the -1 rows stop at the first
        // comparison.
        if (com > 0)
            QCOMPARE(kestrel::comNumberOfPortName(kestrel::portNameOfComNumber(com)), com);
    }

    // The emulated registers' ports are listed under their numbers; a machine port with a
    // number a register has is left out, LPT-like and unnumbered ports are never listed.
    void enumPorts()
    {
        Control::addDevice(QStringLiteral("second"));
        Control::bindSerial(QStringLiteral("second"), 3, 2);
        // The same port is bound a second time with another rate code. The list must still show
        // COM3 once, and the 4 must not turn up as a port.
        Control::bindSerial(QStringLiteral("second"), 3, 4);
        TSerialPorts::SetSystemPortsSource([] {
            return QList<TSystemPort>{{QStringLiteral("ttyUSB0"), QStringLiteral("CP2102 USB to UART  \r"), QStringLiteral("USB\\VID_10C4&PID_EA60")},
                                      {QStringLiteral("ttyS0"), QString(), QStringLiteral("/dev/ttyS0")},
                                      {QStringLiteral("ttyS1"), QStringLiteral("16550A"), QStringLiteral("/dev/ttyS1")},
                                      {QStringLiteral("rfcomm0"), QStringLiteral("Bluetooth"), QString()}};
        });
        TSerialPorts ports;
        ports.EnumPorts();
        QStringList names;
        for (const TSerialPortRec &p : ports.Items())
            names << p.FriendlyName;
        // The order is by number, not by source: ttyUSB0 is supplied first and comes last. ttyS0
        // maps to COM1, which a register holds, so it gives way. The blanks and carriage return
        // after the CP2102 description are trimmed before the number is added.
        QCOMPARE(names, (QStringList{QStringLiteral("Эмулятор ККТ (COM1)"), QStringLiteral("16550A (COM2)"),
                                     QStringLiteral("Эмулятор ККТ (COM3)"), QStringLiteral("CP2102 USB to UART (COM101)")}));
        QCOMPARE(ports[3].Name, QStringLiteral("COM101"));
        QCOMPARE(ports[3].HWStr, QStringLiteral("USB\\VID_10C4&PID_EA60"));
        QCOMPARE(ports.IndexOfComNumber(3), 2);
        QCOMPARE(ports.IndexOfComNumber(4), -1);

        // A register no longer present leaves its port.
        Control::setPresent(QStringLiteral("second"), false);
        // The same object is filled again, so the count of 3 also proves that EnumPorts rebuilds
        // the list instead of appending to it.
        ports.EnumPorts();
        QCOMPARE(ports.IndexOfComNumber(3), -1);
        QCOMPARE(ports.Count(), 3);
    }

    // The system's description is taken as it stands, whatever it holds.
    void enumPortsDescriptionAsText()
    {
        // Placeholders in a description would be hit if the name were built by chained arg()
        // calls: the 101 would replace the %1 inside "Adapter %1 %2" instead of the one meant for
        // it.
        TSerialPorts::SetSystemPortsSource([] {
            return QList<TSystemPort>{{QStringLiteral("ttyUSB0"), QStringLiteral("Adapter %1 %2"), QString()}};
        });
        TSerialPorts ports;
        ports.EnumPorts();
        // Looked up by number because registers' ports can stand before it in the list; the check
        // that follows keeps a -1 from being used as an index.
        const int at = ports.IndexOfComNumber(101);
        QVERIFY(at >= 0);
        QCOMPARE(ports[at].FriendlyName, QStringLiteral("Adapter %1 %2 (COM101)"));
    }
};

QTEST_GUILESS_MAIN(TestComportUtils)
#include "tst_ComportUtils.moc"
