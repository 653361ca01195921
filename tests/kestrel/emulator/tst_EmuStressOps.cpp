// What the stress, print-server, drawer and requisite pages need of the register: the receipt
// opened and cancelled, the FN query on a register without one, the link check on connecting,
// the print server's names and the administrator's port unlock, the drawer, error texts, the
// bounded roll and the requisite mask on printed receipts.

#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDrawer.h"
#include "kestrel/emulator/EmuPorts.h"
#include "kestrel/emulator/EmuStatus.h"

#include <QHostInfo>
#include <QLockFile>
#include <QSettings>
#include <QtTest>

using namespace kestrel;
using emu::Control;

// Drives a TKestrel object against the emulated register and compares its return codes and
// properties with what the emulator reports. A test sets properties, makes a call, then often
// looks at the other side through Control, the port functions or the drawer functions, so that a
// result is also seen from outside the driver. The emulator, the port locks and the settings store
// outlive a single driver object, which is why init() puts them back first.
class tst_EmuStressOps : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

    static int countOf(Op op) { return int(Control::calls(op).size()); }

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    void init()
    {
        // QtTest runs this before each data row too. Ports and settings are cleared as separate
        // steps, since a lock or a stored server name left by one test could change the result of
        // the next.
        EmulatorFixture::reset();
        emu::releaseAllPorts();
        settingsStore()->clear();
    }

    void openAndCancelReceipt()
    {
        TKestrel drv;
        registerAndOpenShift(drv);
        QCOMPARE(drv.CancelCheck(), rc::Unsupported); // none open
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QVERIFY(drv.OpenCheck() != 0); // one open already
        QCOMPARE(drv.CancelCheck(), 0);
        QCOMPARE(Control::printedLines().last(), QStringLiteral("ЧЕК АННУЛИРОВАН"));
        QCOMPARE(drv.CancelCheck(), rc::Unsupported);
        QCOMPARE(drv.OpenCheck(), 0); // the cancelled receipt is gone
    }

    // One driver object is used under both profiles. After the switch the FN query fails while the
    // short status still answers, so the refusal concerns the query and not the link.
    void fnStatusNeedsAnFn()
    {
        TKestrel drv;
        QCOMPARE(drv.FNGetStatus(), 0);
        Control::setProfile(QStringLiteral("fm"));
        QVERIFY(drv.FNGetStatus() != 0);
        QCOMPARE(drv.GetShortECRStatus(), 0);
    }

    // Each row names a query that Connect must send and the outcome. With checkFn set under "fm"
    // the query is still sent, and its failure makes Connect fail; the same profile connects when
    // checkFn is false.
    void connectChecksTheLink_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("statusCommand");
        QTest::addColumn<bool>("checkFn");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("connected");
        QTest::newRow("short") << "standard" << 1 << false << "GetShortECRStatus" << true;
        QTest::newRow("full") << "standard" << 2 << false << "GetECRStatus" << true;
        QTest::newRow("with FN") << "standard" << 2 << true << "FNGetStatus" << true;
        QTest::newRow("no FN to ask") << "fm" << 1 << true << "FNGetStatus" << false;
        QTest::newRow("no FN, not asked") << "fm" << 1 << false << "GetShortECRStatus" << true;
    }
    void connectChecksTheLink()
    {
        QFETCH(QString, profile);
        QFETCH(int, statusCommand);
        QFETCH(bool, checkFn);
        QFETCH(QString, query);
        QFETCH(bool, connected);
        Control::setProfile(profile);
        TKestrel drv;
        drv.StatusCommand = statusCommand;
        drv.CheckFMConnection = checkFn;
        // Emptied right before Connect, so that the operations collected below come from
        // connecting alone.
        Control::clearCalls();
        QCOMPARE(drv.Connect() == 0, connected);
        QCOMPARE(bool(drv.Connected), connected);
        QStringList ops;
        for (const emu::CallRecord &c : Control::calls())
            ops << c.op;
        QVERIFY2(ops.contains(query), qPrintable(ops.join(u' ')));
        QCOMPARE(ops.contains(QStringLiteral("FNGetStatus")), checkFn);
    }

    void printServerNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reached");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("this computer") << QHostInfo::localHostName() << true;
        QTest::newRow("from the settings") << "kassa-server" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unknown") << "no-such-host.invalid" << false;
    }
    void printServerNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, reached);
        // Has to follow init(), which clears the store. All rows run with this list, so
        // "no-such-host.invalid" also shows that a name outside it is refused.
        settingsStore()->setValue(QStringLiteral("PrintServer/Names"), QStringList{QStringLiteral("kassa-server")});
        TKestrel drv;
        drv.ComputerName = name;
        QCOMPARE(drv.ServerConnect() == 0, reached);
        QCOMPARE(int(drv.ConnectionType), reached ? 1 : 0);
        if (reached) {
            QCOMPARE(drv.GetShortECRStatus(), 0); // the server's port leads to the register
            QCOMPARE(drv.ServerDisconnect(), 0);
            QCOMPARE(int(drv.ConnectionType), 0);
        }
    }

    void adminUnlockBreaksAnyLock()
    {
        // Two driver objects compete for one port. After the unlock by the one that did not hold
        // it the roles swap: other owns COM1 and holder finds it busy.
        TKestrel holder, other;
        holder.ComNumber = 1;
        other.ComNumber = 1;
        QCOMPARE(holder.LockPort(), 0);
        QCOMPARE(other.LockPort(), rc::PortBusy);
        QCOMPARE(other.AdminUnlockPort(), 0);
        QCOMPARE(other.LockPort(), 0);
        QCOMPARE(holder.LockPort(), rc::PortBusy);

        // Another process's lock file of this user.
        const QString name = emu::portLockFileName(2);
        QVERIFY(!name.isEmpty());
        // The lock is the file itself, so a separate QLockFile on the same name blocks the driver
        // as another process would; tryLock(0) does not wait.
        QLockFile foreign(name);
        QVERIFY(foreign.tryLock(0));
        other.ComNumber = 2;
        Control::bindSerial(emu::MainDevice, 2, 6);
        QCOMPARE(other.LockPort(), rc::PortBusy);
        // The plural call has to clear COM2, locked through the foreign file, as well as COM1, so
        // that each object can then take one port.
        QCOMPARE(other.AdminUnlockPorts(), 0);
        QCOMPARE(holder.LockPort(), 0); // COM1 was freed as well
        QCOMPARE(other.LockPort(), 0);
    }

    void comNumberOutOfRange_data()
    {
        QTest::addColumn<int>("com");
        QTest::newRow("0") << 0;
        QTest::newRow("257") << 257;
        QTest::newRow("-1") << -1;
    }
    void comNumberOutOfRange()
    {
        QFETCH(int, com);
        TKestrel drv;
        drv.ComNumber = com;
        // Lock and unlock are tried with the same numbers: the administrator's call accepts no
        // wider range.
        QCOMPARE(drv.LockPort(), rc::BadParams);
        QCOMPARE(drv.AdminUnlockPort(), rc::BadParams);
    }

    void drawer()
    {
        TKestrel drv;
        for (int number : {-1, 2}) {
            drv.DrawerNumber = number;
            QCOMPARE(drv.OpenDrawer(), rc::BadParams);
        }
        QVERIFY(!emu::drawer::isOpen());
        drv.DrawerNumber = 1;
        QCOMPARE(drv.OpenDrawer(), 0);
        QCOMPARE(drv.GetECRStatus(), 0);
        QVERIFY(drv.IsDrawerOpen);
        // The drawer is shut on the emulator's side, so the status is asked for again before the
        // property is read.
        emu::drawer::closeDrawer();
        QCOMPARE(drv.GetECRStatus(), 0);
        QVERIFY(!drv.IsDrawerOpen);
    }

    void errorDescriptions_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("known");
        // The known codes fit in one byte; 256 and -1 are the nearest values outside that range.
        QTest::newRow("0") << 0 << true;
        QTest::newRow("80") << 80 << true;
        QTest::newRow("255") << 255 << true;
        QTest::newRow("256") << 256 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void errorDescriptions()
    {
        QFETCH(int, code);
        QFETCH(bool, known);
        TKestrel drv;
        drv.ErrorCode = code;
        // A marker text: an unknown code must fail and leave the property as it was, not blank it.
        drv.ErrorDescription = QStringLiteral("before");
        QCOMPARE(drv.ReadErrorDescription() == 0, known);
        QCOMPARE(QString(drv.ErrorDescription), known ? emu::status::errorDescription(code) : QStringLiteral("before"));
    }

    // An endless print run keeps the roll at its tail; the newest lines stay.
    void paperKeepsItsTail()
    {
        // 20100 lines against a limit of 20000 drop the oldest 100, so the roll starts at 101. The
        // run alone exceeds the limit, so lines printed earlier cannot affect the result.
        Control::withDevice(emu::MainDevice, [](emu::Device &dev) {
            for (int i = 1; i <= 20100; ++i)
                dev.print(QString::number(i), 1);
        });
        const QStringList lines = Control::printedLines();
        QCOMPARE(lines.size(), 20000);
        QCOMPARE(lines.first(), QStringLiteral("101"));
        QCOMPARE(lines.last(), QStringLiteral("20100"));
    }

    void requisiteMaskOnReceipts_data()
    {
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("site");
        // The rows separate two bits: bit 14 turns the number line on, bit 6 turns the site line
        // off. 0x7FFFF covers bits 0 to 18 and so does both; 0 prints no numbers but keeps the
        // site line, and bit 31 alone gives the same as 0.
        QTest::newRow("all bits") << qint64(0x7FFFF) << true << false;
        QTest::newRow("none") << qint64(0) << false << true;
        QTest::newRow("bit 14") << qint64(1 << 14) << true << true;
        QTest::newRow("bit 6") << qint64(1 << 6) << false << false;
        QTest::newRow("bit 31 only") << qint64(0x80000000LL) << false << true;
    }
    void requisiteMaskOnReceipts()
    {
        QFETCH(qint64, mask);
        QFETCH(bool, numbers);
        QFETCH(bool, site);
        TKestrel drv;
        registerAndOpenShift(drv);
        drv.TableNumber = 17;
        drv.RowNumber = 1;
        drv.FieldNumber = 12;
        // The property takes a signed int, but the field is unsigned: 0x80000000 goes in as
        // -2147483648 and must be stored as 2147483648.
        drv.ValueOfFieldInteger = int(quint32(mask));
        QCOMPARE(drv.WriteTable(), 0);
        QCOMPARE(Control::tableValue(17, 1, 12).toLongLong(), mask);
        QCOMPARE(openSaleWithItem(drv, 10), 0);
        drv.Summ1 = Currency::fromDouble(10);
        QCOMPARE(drv.FNCloseCheckEx(), 0);
        const QStringList lines = Control::printedLines();
        // The roll may hold earlier printouts, so the search takes the last receipt header and
        // looks only from there on.
        const int start = int(lines.lastIndexOf(QStringLiteral("КАССОВЫЙ ЧЕК")));
        QVERIFY(start >= 0);
        const QStringList receipt = lines.mid(start);
        bool hasNumbers = false, hasSite = false;
        for (const QString &l : receipt) {
            hasNumbers |= l.startsWith(QStringLiteral("ЧЕК: "));
            hasSite |= l == QStringLiteral("САЙТ ФНС: www.nalog.gov.ru");
        }
        QCOMPARE(hasNumbers, numbers);
        QCOMPARE(hasSite, site);
    }
};

QTEST_GUILESS_MAIN(tst_EmuStressOps)
#include "tst_EmuStressOps.moc"
