// Register announcements on the local network: the datagram rules, which announcements are
// listed, and datagrams received through a real socket.

#include "support/EmulatorFixture.h"
#include "support/FreeUdpPort.h"

#include "kestrel/emulator/EmuPorts.h"
#include "wizard/core/TCPDeviceSearch.h"

#include <QTest>
#include <QUdpSocket>

using namespace morwen;

namespace {

const QHostAddress kSender(QStringLiteral("192.168.1.5"));

} // namespace

class TestTCPDeviceSearch : public QObject
{
    Q_OBJECT

private:
    EmulatorFixture m_emu;

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::newRow("example") << QByteArray("SN=0012345678; IP=192.168.1.5; port=7778") << true
                                 << "0012345678" << "192.168.1.5" << 7778;
        // Without blanks the port is still read: the rules skip one character more than there is.
        QTest::newRow("compact") << QByteArray("SN=1;IP=10.0.0.2;port=7778") << true << "1" << "10.0.0.2" << 7778;
        QTest::newRow("port with blanks") << QByteArray("SN=7; IP=1.2.3.4; port= 80 ") << true << "7" << "1.2.3.4" << 80;
        QTest::newRow("no port key") << QByteArray("SN=1; IP=1.2.3.4; prt=7778") << false << "" << "" << 0;
        QTest::newRow("no SN key") << QByteArray("sn=1; IP=1.2.3.4; port=7778") << false << "" << "" << 0;
        QTest::newRow("port not a number") << QByteArray("SN=1;IP=2;port=x") << false << "" << "" << 0;
        QTest::newRow("empty port") << QByteArray("SN=1; IP=1.2.3.4; port=") << false << "" << "" << 0;
        // The keys are expected in this order; another order gives wrong fields.
        QTest::newRow("out of order") << QByteArray("IP=1.2.3.4; SN=5; port=6") << true << "5" << "N=5" << 6;
        QTest::newRow("no semicolons") << QByteArray("SN=9 IP=1.1.1.1 port=2") << true
                                       << "9 IP=1.1.1.1 port=2" << "1.1.1.1 port=2" << 2;
        QTest::newRow("high bytes") << QByteArray("SN=\xC0\xFF; IP=1.2.3.4; port=1") << true
                                    << QString::fromLatin1("\xC0\xFF") << "1.2.3.4" << 1;
    }
    void parse()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, valid);
        const std::optional<TAnnouncement> a = ParseAnnouncement(datagram);
        QCOMPARE(a.has_value(), valid);
        if (!valid)
            return;
        QTEST(a->Serial, "serial");
        QTEST(a->IP, "ip");
        QTEST(a->Port, "port");
    }

    // Only a register speaking for itself is listed; a known serial is listed once and takes
    // the newer address and port.
    void listing()
    {
        TTCPDeviceSearch search;
        QList<TTCPSearchItem *> found, changed;
        search.OnFound = [&found](TTCPSearchItem *i) { found << i; };
        search.OnChanged = [&changed](TTCPSearchItem *i) { changed << i; };

        search.HandleDatagram("SN=0012345678; IP=192.168.1.5; port=7778", kSender);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->Serial, QStringLiteral("0012345678"));
        QCOMPARE(found[0]->IP, QStringLiteral("192.168.1.5"));
        QCOMPARE(found[0]->Port, 7778);

        // The same announcement again changes nothing.
        search.HandleDatagram("SN=0012345678; IP=192.168.1.5; port=7778", kSender);
        QCOMPARE(found.size(), 1);
        QVERIFY(changed.isEmpty());

        // Another host naming a different address for the serial is not believed.
        search.HandleDatagram("SN=0012345678; IP=192.168.1.9; port=7778", kSender);
        search.HandleDatagram("SN=0012345678; IP=192.168.1.9; port=7778", QHostAddress(QStringLiteral("192.168.1.77")));
        QCOMPARE(search.Items().Count(), 1);
        QCOMPARE(search.Items().Items(0)->IP, QStringLiteral("192.168.1.5"));

        // The register itself, now at another address and port, replaces its entry.
        search.HandleDatagram("SN=0012345678; IP=192.168.1.9; port=7779", QHostAddress(QStringLiteral("192.168.1.9")));
        QCOMPARE(search.Items().Count(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0]->IP, QStringLiteral("192.168.1.9"));
        QCOMPARE(changed[0]->Port, 7779);

        // An address that is no address, and an IPv4 sender seen as IPv6-mapped.
        search.HandleDatagram("SN=2; IP=host; port=1", kSender);
        QCOMPARE(search.Items().Count(), 1);
        search.HandleDatagram("SN=3; IP=192.168.1.5; port=1", QHostAddress(QStringLiteral("::ffff:192.168.1.5")));
        QCOMPARE(search.Items().Count(), 2);
        QVERIFY(search.Items().FindBySerial(QStringLiteral("3")));
        QVERIFY(!search.Items().FindBySerial(QStringLiteral("0012345678 ")));

        // A port no connection can use lists nothing and moves no listed register.
        for (const char *port : {"0", "-1", "65536", "2147483647"}) {
            search.HandleDatagram(QByteArray("SN=4; IP=192.168.1.5; port=") + port, kSender);
            search.HandleDatagram(QByteArray("SN=3; IP=192.168.1.5; port=") + port, kSender);
        }
        QCOMPARE(search.Items().Count(), 2);
        QCOMPARE(search.Items().FindBySerial(QStringLiteral("3"))->Port, 1);
        search.HandleDatagram("SN=4; IP=192.168.1.5; port=65535", kSender);
        QCOMPARE(search.Items().FindBySerial(QStringLiteral("4"))->Port, 65535);
    }

    void capped()
    {
        TTCPDeviceSearch search;
        for (int i = 0; i < TTCPDeviceSearch::MaxItems + 10; ++i)
            search.HandleDatagram(QStringLiteral("SN=%1; IP=192.168.1.5; port=1").arg(i).toLatin1(), kSender);
        QCOMPARE(search.Items().Count(), TTCPDeviceSearch::MaxItems);
        // A listed register still moves.
        search.HandleDatagram("SN=0; IP=192.168.1.5; port=2", kSender);
        QCOMPARE(search.Items().FindBySerial(QStringLiteral("0"))->Port, 2);
    }

    void items()
    {
        TTCPSearchItems list;
        auto *a = list.Add();
        a->Serial = QStringLiteral("A");
        auto *b = new TTCPSearchItem(&list);
        b->Serial = QStringLiteral("a");
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.FindBySerial(QStringLiteral("a")), b);
        delete a;
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Items(0), b);
        QVERIFY(!list.FindBySerial(QStringLiteral("A")));
        list.Clear();
        QCOMPARE(list.Count(), 0);
    }

    // The emulated register's own announcement arrives through the socket on this thread;
    // Stop empties the list and a new Start listens again.
    void throughSocket()
    {
        const quint16 port = FreeUdpPort();
        TTCPDeviceSearch search;
        search.SetPort(port);
        QList<TTCPSearchItem *> found;
        search.OnFound = [&found](TTCPSearchItem *i) { found << i; };
        QVERIFY2(search.Start(), qPrintable(search.ErrorString()));
        QVERIFY(search.Active());
        QVERIFY(kestrel::emu::announceMainDevice(port));
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found[0]->IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(found[0]->Port, kestrel::emu::MainTcpPort);
        QVERIFY(!found[0]->Serial.isEmpty());

        search.Stop();
        QVERIFY(!search.Active());
        QCOMPARE(search.Items().Count(), 0);
        QVERIFY(search.Start());
        QVERIFY(kestrel::emu::announce(QStringLiteral("77"), QStringLiteral("127.0.0.1"), 9000, port));
        QTRY_COMPARE(found.size(), 2);
        QCOMPARE(search.Items().Count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTCPDeviceSearch)
#include "tst_TCPDeviceSearch.moc"
