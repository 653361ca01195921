// The emulated register's network set-up: the administrator's password on tables 16, 21 and
// 22, the read-only DHCP state, the restart that moves the TCP endpoint, and the DHCP lease
// on an injected clock.

#include "support/EmulatorFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuNetSetup.h"

#include <QtTest>
#include <atomic>

using kestrel::emu::Control;
namespace net = kestrel::emu::netsetup;
namespace rc = kestrel::rc;

namespace {

// The time the emulator sees, in milliseconds. It moves only when a test adds to it, so lease
// delays pass without waiting. The lambda given to setClock() reads it on each call, so a later
// change takes effect without setting the clock again.
std::atomic<qint64> g_now{0};

int writeInt(TKestrel &drv, int table, int field, int value)
{
    drv.TableNumber = table;
    drv.RowNumber = 1;
    drv.FieldNumber = field;
    drv.ValueOfFieldInteger = value;
    return drv.WriteTable();
}

// A failed read gives -1 in place of the field's value.
int readInt(TKestrel &drv, int table, int field)
{
    drv.TableNumber = table;
    drv.RowNumber = 1;
    drv.FieldNumber = field;
    return drv.ReadTable() == 0 ? drv.ValueOfFieldInteger.value() : -1;
}

// Probes with a driver of its own, so neither the caller's connection nor its settings can answer
// for the endpoint. Any code but 0 counts as no answer, and the link is closed before returning so
// that it does not outlast the probe.
bool answersAt(const QString &host, int port)
{
    TKestrel drv;
    drv.ConnectionType = 6;
    drv.UseIPAddress = false;
    drv.ComputerName = host;
    drv.TCPPort = port;
    const int code = drv.GetECRStatus();
    drv.Disconnect();
    return code == 0;
}

} // namespace

// Tests write the set-up through the driver, where passwords and ranges are checked, or through
// Control, which takes no password. They then restart the register and look at the result from
// three sides: the tables, net::endpoint() and a real connection by answersAt().
class tst_EmuNetSetup : public QObject, public EmulatorFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        g_now = 1000;
        net::setClock([] { return g_now.load(); });
    }
    // The injected clock belongs to the emulator, not to this object, so it has to be taken out
    // after each test.
    void cleanup() { net::setClock(nullptr); }

    void writesNeedAdministrator_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("16 static flag") << 16 << 1 << 1;
        QTest::newRow("21 port") << 21 << 4 << 7781;
        QTest::newRow("22 static flag") << 22 << 1 << 1;
    }
    void writesNeedAdministrator()
    {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(int, value);
        TKestrel drv;
        drv.Password = 1;
        QCOMPARE(writeInt(drv, table, field, value), rc::WrongPassword);
        // Read past the driver, to show that the refused write left no trace. It tells something
        // only while each row's value differs from the one the table starts with.
        QVERIFY(Control::tableValue(table, 1, field).toInt() != value);
        drv.Password = 30;
        QCOMPARE(writeInt(drv, table, field, value), 0);
        QCOMPARE(Control::tableValue(table, 1, field).toInt(), value);
        // Other tables keep the operator's password.
        drv.Password = 1;
        QCOMPARE(writeInt(drv, 1, 1, 2), 0);
    }

    void dhcpStateAndPortZeroAreRefused()
    {
        TKestrel drv;
        drv.Password = 30;
        // Field 2 is the DHCP state, refused even with the administrator's password that lets the
        // other fields through.
        QCOMPARE(writeInt(drv, 16, 2, 10), rc::BadParams);
        QCOMPARE(writeInt(drv, 21, 4, 0), rc::BadParams);
        // The top of the port range is still accepted; only 0 is refused above.
        QCOMPARE(writeInt(drv, 21, 4, 65535), 0);
    }

    void staticAddressAnswersAfterReboot()
    {
        TKestrel drv;
        drv.Password = 30;
        QCOMPARE(writeInt(drv, 16, 1, 1), 0);
        const int ip[] = {10, 0, 0, 5};
        // The octets go to fields 3 to 6 in order: 10 into field 3, the final 5 into field 6.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(writeInt(drv, 16, 3 + i, ip[i]), 0);
        QCOMPARE(writeInt(drv, 21, 4, 7781), 0);
        drv.Disconnect();
        // Written, not yet applied.
        QVERIFY(!answersAt(QStringLiteral("10.0.0.5"), 7781));
        // The restart is what puts the written tables into effect; the same probe fails before it
        // and succeeds after it.
        QCOMPARE(drv.RebootKKT(), 0);
        QVERIFY(answersAt(QStringLiteral("10.0.0.5"), 7781));
        QCOMPARE(net::endpoint(), QStringLiteral("10.0.0.5:7781"));
        // The loopback link stays; a factory reset forgets the network endpoint.
        QVERIFY(answersAt(QStringLiteral("127.0.0.1"), kestrel::emu::MainTcpPort));
        Control::reset();
        QVERIFY(!answersAt(QStringLiteral("10.0.0.5"), 7781));
    }

    void dhcpLeaseComesAfterItsTime()
    {
        Control::setTableValue(16, 1, 1, 0);
        Control::setTableValue(21, 1, 4, 7782);
        // The lease delay and the tables must be in place before the reboot, which starts the
        // wait. With the clock at 1000 the lease is due at 4000.
        net::setDhcp(3000, QStringLiteral("192.168.1.77"));
        net::reboot();
        TKestrel drv;
        const int before = readInt(drv, 16, 2);
        QVERIFY(before != net::DhcpLeased);
        QVERIFY(net::endpoint().isEmpty());
        // The clock is now at 2600, past half of the 3000 wait: the state has changed from the
        // first one but is not yet leased.
        g_now += 1600;
        const int halfway = readInt(drv, 16, 2);
        QVERIFY(halfway != net::DhcpLeased);
        QVERIFY(halfway != before);
        // 1600 + 1400 = 3000, exactly the delay, so the lease counts as given at its due time and
        // not only after it.
        g_now += 1400;
        QCOMPARE(readInt(drv, 16, 2), net::DhcpLeased);
        // The leased address is written back into the same fields a static one uses: first octet
        // in field 3, last in field 6.
        QCOMPARE(readInt(drv, 16, 3), 192);
        QCOMPARE(readInt(drv, 16, 6), 77);
        drv.Disconnect();
        QVERIFY(answersAt(QStringLiteral("192.168.1.77"), 7782));
    }

    void dhcpThatNeverLeases()
    {
        Control::setTableValue(16, 1, 1, 0);
        // A delay of -1 means that no lease ever comes; an hour on the clock changes nothing.
        net::setDhcp(-1);
        net::reboot();
        g_now += 3600 * 1000;
        TKestrel drv;
        QVERIFY(readInt(drv, 16, 2) != net::DhcpLeased);
        QVERIFY(net::endpoint().isEmpty());
    }

    void wifiPasswordNeverInFrames()
    {
        TKestrel drv;
        drv.Password = 30;
        drv.TableNumber = 21;
        drv.RowNumber = 1;
        drv.FieldNumber = 8;
        drv.ValueOfFieldString = QStringLiteral("sekret-42");
        QCOMPARE(drv.WriteTable(), 0);
        // The search text is the first three bytes in spaced hex, "73 65 6B", so even a piece of
        // the password would be found. Both sides are put in upper case because contains() minds
        // the case.
        const QString hex = QString::fromLatin1(QByteArray("sekret-42").toHex(' ')).toUpper();
        QVERIFY(!drv.ECRInput.value().toUpper().contains(hex.left(8)));
        // Reads back the same cell: table, row and field are still those of the write.
        QCOMPARE(drv.ReadTable(), 0);
        QVERIFY(!drv.ECROutput.value().toUpper().contains(hex.left(8)));
        for (const auto &call : Control::calls())
            QVERIFY(!call.detail.contains(QStringLiteral("sekret")));
    }
};

QTEST_GUILESS_MAIN(tst_EmuNetSetup)
#include "tst_EmuNetSetup.moc"
