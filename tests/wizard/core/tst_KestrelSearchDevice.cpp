// The serial probe against the emulated registers: the order of rates, the found line, a
// cancelled search, busy ports and registers that answer with an error.

#include "support/EmulatorFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuPorts.h"
#include "wizard/core/KestrelSearchDevice.h"

#include <QElapsedTimer>
#include <QTest>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;

namespace {

const QString kDevice = QStringLiteral("probe");
constexpr int kPort = 5;
// Driver rate codes: 2 = 9600, 4 = 38400, 0 = 2400 (not among the probe's rates).
constexpr int kCode9600 = 2, kCode38400 = 4, kCode2400 = 0;

std::unique_ptr<TKestrelSearchDevice> NewProbe(int port)
{
    auto probe = std::make_unique<TKestrelSearchDevice>();
    TSearchParamsRec params;
    params.PortNumber = port;
    params.Timeout = 300;
    probe->SetParams(params);
    return probe;
}

bool WaitFinished(const ISearchDevice &probe, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!probe.GetState().Finished) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(1);
    }
    return true;
}

int LockPortCalls(int port)
{
    int n = 0;
    for (const kestrel::emu::CallRecord &c : Control::calls(Op::LockPort))
        if (c.device == QStringLiteral("COM%1").arg(port))
            ++n;
    return n;
}

} // namespace

class TestKestrelSearchDevice : public QObject
{
    Q_OBJECT

private:
    EmulatorFixture m_emu;

private Q_SLOTS:
    void initTestCase() { Control::addDevice(kDevice); }

    void init()
    {
        EmulatorFixture::reset();
        Control::unbindAll(kDevice);
        kestrel::emu::releaseAllPorts();
    }

    void newProbe()
    {
        TKestrelSearchDevice probe;
        QCOMPARE(probe.GetBaudrates(), (QList<int>{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400}));
        QCOMPARE(probe.Params().Timeout, 600);
        QVERIFY(!probe.State().Finished);
        QVERIFY(probe.GetName().isEmpty());
    }

    // A port whose register never answers at the probe's rates is tried nine times.
    void nothingAnswers()
    {
        Control::bindSerial(kDevice, kPort, kCode2400);
        auto probe = NewProbe(kPort);
        probe->Search();
        QVERIFY(WaitFinished(*probe));
        const TSearchState s = probe->State();
        QVERIFY(!s.Succeded);
        QCOMPARE(s.Text, QStringLiteral("Не найдено"));
        QCOMPARE(LockPortCalls(kPort), 9);
        QVERIFY(Control::calls(Op::GetDeviceMetrics).isEmpty());
    }

    // A port without any register: no link at once, and the same end.
    void noPort()
    {
        auto probe = NewProbe(9);
        probe->Search();
        QVERIFY(WaitFinished(*probe));
        QCOMPARE(probe->State().Text, QStringLiteral("Не найдено"));
    }

    void foundAt9600()
    {
        Control::bindSerial(kDevice, kPort, kCode9600);
        auto probe = NewProbe(kPort);
        probe->Search();
        QVERIFY(WaitFinished(*probe));
        const TSearchState s = probe->State();
        QVERIFY(s.Succeded);
        QCOMPARE(LockPortCalls(kPort), 8);
        QCOMPARE(probe->Params().Baudrate, 9600);
        const QString serial = EmulatorFixture::serialOf(kDevice);
        QVERIFY(!serial.isEmpty());
        QCOMPARE(s.Text, QStringLiteral("%1, COM%2, 9600, ЗН: %3").arg(EmulatorFixture::nameOf(kDevice)).arg(kPort).arg(serial));
        QCOMPARE(probe->GetName(), EmulatorFixture::nameOf(kDevice));
        QCOMPARE(probe->GetSerial(), serial.trimmed());
        QVERIFY(s.DeviceID != 0);
        QVERIFY(!s.Added);
        probe->Added();
        QVERIFY(probe->State().Added);
        // The port is free again for the program's own driver object.
        TKestrel other;
        other.ComNumber = kPort;
        QCOMPARE(other.LockPort(), 0);
        other.UnlockPort();
    }

    // A register answering with its own error, or failing the serial read, is still found.
    void foundWithErrors_data()
    {
        QTest::addColumn<int>("metricsCode");
        QTest::addColumn<int>("serialCode");
        QTest::newRow("metrics error") << int(kestrel::rc::Busy) << 0;
        QTest::newRow("serial read fails") << 0 << int(kestrel::rc::WrongPassword);
    }
    void foundWithErrors()
    {
        QFETCH(int, metricsCode);
        QFETCH(int, serialCode);
        Control::bindSerial(kDevice, kPort, kCode38400);
        if (metricsCode)
            Control::injectResult(Op::GetDeviceMetrics, metricsCode);
        if (serialCode)
            Control::injectResult(Op::ReadSerialNumber, serialCode);
        auto probe = NewProbe(kPort);
        probe->Search();
        QVERIFY(WaitFinished(*probe));
        const TSearchState s = probe->State();
        QVERIFY(s.Succeded);
        QCOMPARE(probe->Params().Baudrate, 38400);
        const QString head = QStringLiteral("%1, COM%2, 38400, ЗН: ").arg(EmulatorFixture::nameOf(kDevice)).arg(kPort);
        if (metricsCode)
            QCOMPARE(s.Text, head + EmulatorFixture::serialOf(kDevice) + QStringLiteral(": %1, %2").arg(metricsCode).arg(kestrel::rc::text(metricsCode)));
        else
            QCOMPARE(s.Text, head + kestrel::rc::text(serialCode));
    }

    // Stopped while the third rate is tried: no port is opened again, and the register that
    // would have answered at the last rate is never reached.
    void cancelInThirdAttempt()
    {
        Control::bindSerial(kDevice, kPort, kCode38400);
        Control::setLatency(40);
        auto probe = NewProbe(kPort);
        probe->Search();
        QElapsedTimer t;
        t.start();
        while (probe->State().Text != QStringLiteral("Поиск: 230400")) {
            QVERIFY2(t.elapsed() < 20000, qPrintable(probe->State().Text));
            QVERIFY(!probe->State().Finished);
            QThread::usleep(200);
        }
        probe->Stop();
        QVERIFY(WaitFinished(*probe));
        const TSearchState s = probe->State();
        QVERIFY(!s.Succeded);
        QCOMPARE(s.Text, QStringLiteral("Поиск отменен"));
        QCOMPARE(LockPortCalls(kPort), 3);
        QVERIFY(Control::calls(Op::GetDeviceMetrics).isEmpty());
    }

    // A port another driver object holds answers busy at every rate.
    void busyPort()
    {
        Control::bindSerial(kDevice, kPort, kCode9600);
        TKestrel holder;
        holder.ComNumber = kPort;
        QCOMPARE(holder.LockPort(), 0);
        auto probe = NewProbe(kPort);
        probe->Search();
        QVERIFY(WaitFinished(*probe));
        QCOMPARE(probe->State().Text, QStringLiteral("Не найдено"));
        QVERIFY(Control::calls(Op::GetDeviceMetrics).isEmpty());
        for (const kestrel::emu::CallRecord &c : Control::calls(Op::LockPort))
            if (c.code != 0)
                QCOMPARE(c.code, int(kestrel::rc::PortBusy));

        // Disconnect frees it; a second search finds the register.
        holder.Disconnect();
        probe->Search();
        QVERIFY(WaitFinished(*probe));
        QVERIFY(probe->State().Succeded);
    }

    // Several probes on several ports at once, and a probe dropped while it still runs.
    void concurrentProbes()
    {
        Control::bindSerial(kDevice, kPort, kCode9600);
        Control::setLatency(2);
        auto onMain = NewProbe(kestrel::emu::MainComNumber);
        auto onDevice = NewProbe(kPort);
        auto dropped = NewProbe(kPort + 1);
        onMain->Search();
        onDevice->Search();
        dropped->Search();
        dropped.reset();
        QVERIFY(WaitFinished(*onMain));
        QVERIFY(WaitFinished(*onDevice));
        QVERIFY(onMain->State().Succeded);
        QVERIFY(onDevice->State().Succeded);
        QCOMPARE(onMain->Params().Baudrate, 115200);
        QVERIFY(onMain->State().Text.contains(QStringLiteral("COM1, 115200")));
    }
};

QTEST_GUILESS_MAIN(TestKestrelSearchDevice)
#include "tst_KestrelSearchDevice.moc"
