// The print-server, cash-drawer, Kelvory and requisite-print pages against the emulated
// register.

#include "support/PageFixture.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDrawer.h"
#include "kestrel/emulator/EmuPorts.h"
#include "kestrel/emulator/EmuStatus.h"
#include "pages/service/fmuCashDrawer.h"
#include "pages/service/fmuConnectionTest.h"
#include "pages/service/fmuDeviceStatus.h"
#include "pages/service/fmuKelvory.h"
#include "pages/service/fmuPrintCheckAttributeParams.h"
#include "pages/service/fmuPrintServer.h"
#include "shell/core/LongLoop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using namespace kestrel;
using emu::Control;

// Each test builds a page, clicks its buttons and reads the outcome from two places: the driver
// object that the pages share through Driver(), with its ResultCode, and the state of the emulated
// register. Port locks are held by driver objects, so started() releases them all to keep one test
// from blocking another. Message boxes are collected in the fixture, and tests check that they
// appear just where expected.
class tst_PrintServerPages : public PageTest
{
    Q_OBJECT

    void started() override { emu::releaseAllPorts(); }

    // Collects the numbers of the ticked boxes in ascending order, so the result compares directly
    // with a written list. BoxOfBit gives null for a bit without a box, and such bits are skipped.
    static QList<int> ticked(const TfmPrintCheckAttributeParams &page)
    {
        QList<int> bits;
        for (int bit = 0; bit < 32; ++bit)
            if (QCheckBox *box = page.BoxOfBit(bit); box && box->isChecked())
                bits << bit;
        return bits;
    }

private Q_SLOTS:
    void showingCreatesNoDriver()
    {
        // A driver left by an earlier test would hide one created by the page, so it is freed
        // first.
        FreeDriver();
        TfmPrintServer page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!DriverExists());
        QCOMPARE(page.cbCOMNumber->count(), 256);
        // The list starts at COM1, so an index is the port number less one and 255 is COM256.
        QCOMPARE(page.cbCOMNumber->itemText(255), QStringLiteral("COM256"));
    }

    void showingTakesTheDriverValues_data()
    {
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("index");
        QTest::newRow("COM5") << 5 << 4;
        // Number 0 means that no port is chosen, and the box then has no current item.
        QTest::newRow("none") << 0 << -1;
    }
    void showingTakesTheDriverValues()
    {
        QFETCH(int, com);
        QFETCH(int, index);
        // The values are set before the page exists, since it takes them over when it is shown.
        Driver().ComNumber = com;
        Driver().ComputerName = QStringLiteral("kassa-1");
        TfmPrintServer page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.cbCOMNumber->currentIndex(), index);
        QCOMPARE(page.edtComputerName->text(), QStringLiteral("kassa-1"));
        page.btnLockPort->click();
        // The number must survive the trip through the box: index 4 is COM5 again, and no
        // selection is 0.
        QCOMPARE(int(Driver().ComNumber), com);
        // Without a port the lock is refused as a bad parameter; COM5 gets as far as the port and
        // finds no link.
        QCOMPARE(int(Driver().ResultCode), com == 0 ? rc::BadParams : rc::NoLink);
    }

    void serverConnectAndDisconnect()
    {
        TfmPrintServer page;
        // The .invalid domain is reserved and never resolves, so this failure does not depend on
        // the network.
        page.edtComputerName->setText(QStringLiteral("no-such-host.invalid"));
        page.btnServerConnect->click();
        QCOMPARE(int(Driver().ResultCode), rc::NoLink);
        // A failed connect leaves the connection type as it was.
        QCOMPARE(int(Driver().ConnectionType), 0);
        page.edtComputerName->setText(QStringLiteral("localhost"));
        page.btnServerConnect->click();
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(int(Driver().ConnectionType), 1);
        page.btnServerDisconnect->click();
        QCOMPARE(int(Driver().ConnectionType), 0);
        // The page reports a failure through the result code alone, without a message box.
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // A second driver object holds COM1: the page's object is refused until the
    // administrator's unlock.
    void adminUnlockBreaksAnotherObjectsLock()
    {
        TKestrel other;
        other.ComNumber = 1;
        QCOMPARE(other.LockPort(), 0);
        TfmPrintServer page;
        // Index 0 is COM1, the port the other object has just locked.
        page.cbCOMNumber->setCurrentIndex(0);
        page.btnLockPort->click();
        QCOMPARE(int(Driver().ResultCode), rc::PortBusy);
        page.btnAdminUnlockPort->click();
        QCOMPARE(int(Driver().ResultCode), 0);
        page.btnLockPort->click();
        QCOMPARE(int(Driver().ResultCode), 0);
        // The roles are now swapped: the page's driver holds the port and the first owner is
        // refused.
        QCOMPARE(other.LockPort(), rc::PortBusy);
        page.btnUnlockPort->click();
        // The ordinary unlock gives the port back to the other object, which locks it again and so
        // sets up the check of the button that unlocks all ports.
        QCOMPARE(other.LockPort(), 0);
        page.btnAdminUnlockPorts->click();
        QCOMPARE(int(Driver().ResultCode), 0);
        page.btnLockPort->click();
        QCOMPARE(int(Driver().ResultCode), 0);
    }

    // "Удалить драйвер", then another page: a new object on the same register.
    void freeDriverThenAnotherPage()
    {
        TfmPrintServer page;
        page.btnCreateDriver->click();
        QVERIFY(DriverExists());
        // This text marks the old object; finding it empty later proves that a new object was made
        // and the old one not reused.
        Driver().StringForPrinting = QStringLiteral("old object");
        page.btnFreeDriver->click();
        QVERIFY(!DriverExists());
        TfmCashDrawer drawer;
        // No driver exists at this point, so the click has to create one before it can open the
        // drawer.
        drawer.btnOpenDrawer->click();
        QVERIFY(DriverExists());
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(QString(Driver().StringForPrinting).isEmpty());
        QVERIFY(emu::drawer::isOpen());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void createDriverWithoutInterface()
    {
        FreeDriver();
        TKestrel::setInterfaceMissing(true);
        TfmPrintServer page;
        page.btnCreateDriver->click();
        // The switch is static and outlives this test. It is turned back before the checks because
        // a failed check returns at once and would leave it set for the tests that follow.
        TKestrel::setInterfaceMissing(false);
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.first().text.contains(QStringLiteral("Интерфейс не поддерживается")));
    }

    // Freeing the driver under a running worker or a page's long loop is refused.
    void freeDriverRefusedWhileInUse()
    {
        TfmPrintServer page;
        {
            TfmConnectionTest test;
            test.btnStart->click();
            // The worker starts on its own time; a recorded call proves that it is really using
            // the driver before the button is tried.
            QVERIFY(QTest::qWaitFor([] { return !Control::calls(Op::GetDeviceMetrics).isEmpty(); }, 10000));
            page.btnFreeDriver->click();
            QVERIFY(DriverExists());
            QCOMPARE(m_env->boxes->shown.size(), 1);
            test.btnStop->click();
            // Stopping is not immediate. The start button coming back marks the end of the run,
            // and only then may the page be destroyed and the next case begin.
            QVERIFY(QTest::qWaitFor([&] { return test.btnStart->isEnabled(); }, 10000));
        }
        {
            bool stop = false;
            // The long loop counts as running for as long as this object lives; the end of the
            // block ends it.
            TLongLoop loop(&stop);
            page.btnFreeDriver->click();
            QVERIFY(DriverExists());
            QCOMPARE(m_env->boxes->shown.size(), 2);
            QVERIFY(m_env->boxes->shown.last().text.contains(QStringLiteral("длительной операцией")));
        }
        // With the worker stopped and the loop gone, the same button frees the driver.
        page.btnFreeDriver->click();
        QVERIFY(!DriverExists());
    }

    void drawerShowsOpenOnTheStatusPage()
    {
        TfmDeviceStatus status;
        // Reads the status afresh on each call and returns the line about the drawer, or a null
        // string if there is none.
        auto drawerLine = [&] {
            status.btnEcrStatus->click();
            for (const QString &line : memoLines(status.Memo))
                if (line.contains(QStringLiteral("Денежный ящик открыт")))
                    return line;
            return QString();
        };
        const QString closed = drawerLine();
        // Without this check a missing line would equal another missing line, and the comparisons
        // below would prove nothing.
        QVERIFY(!closed.isEmpty());
        TfmCashDrawer page;
        page.seDrawer->setValue(2);
        page.btnOpenDrawer->click();
        QCOMPARE(int(Driver().DrawerNumber), 2);
        // Drawer 2 is passed to the driver but refused by the register, and the status line must
        // not change.
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        QCOMPARE(drawerLine(), closed);
        page.seDrawer->setValue(1);
        page.btnOpenDrawer->click();
        QCOMPARE(int(Driver().ResultCode), 0);
        const QString open = drawerLine();
        QVERIFY(open != closed);
        emu::drawer::closeDrawer();
        QCOMPARE(drawerLine(), closed);
    }

    void kelvoryKeepsTheTextOnFailure()
    {
        TfmKelvory page;
        page.edtErrorCode->setValue(80);
        page.btnReadErrorDescription->click();
        QCOMPARE(page.edtErrorDescription->text(), emu::status::errorDescription(80));
        QVERIFY(!page.edtErrorDescription->text().isEmpty());
        page.edtErrorCode->setValue(300);
        page.btnReadErrorDescription->click();
        // Code 300 is refused as a bad parameter, and the description read for code 80 stays in
        // the field.
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        QCOMPARE(page.edtErrorDescription->text(), emu::status::errorDescription(80));
        // A second kind of failure: the register itself is made to answer with error 55, so the
        // text must survive this one too.
        Control::injectResult(Op::ReadErrorDescription, 55);
        page.edtErrorCode->setValue(0);
        page.btnReadErrorDescription->click();
        QCOMPARE(page.edtErrorDescription->text(), emu::status::errorDescription(80));
    }

    void attributesRead_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<qint64>("written");
        QTest::newRow("5") << qint64(5) << "5" << QList<int>{0, 2} << qint64(5);
        // Bits above 18 show, have no box, and are not written back.
        QTest::newRow("2^19 + 1") << qint64(524289) << "524289" << QList<int>{0} << qint64(1);
        // 7FFFFh is 2^19 - 1, that is bits 0 to 18, one for each box; the lambda is called on the
        // spot to build that list.
        QTest::newRow("all") << qint64(0x7FFFF) << "524287" << [] {
            QList<int> all;
            for (int i = 0; i <= 18; ++i)
                all << i;
            return all;
        }() << qint64(0x7FFFF);
        // 80000000h needs the 64-bit type: in a signed 32-bit number it would show as negative.
        QTest::newRow("bit 31") << qint64(0x80000000LL) << "2147483648" << QList<int>{} << qint64(0);
    }
    void attributesRead()
    {
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        QFETCH(QList<int>, bits);
        QFETCH(qint64, written);
        Control::setTableValue(17, 1, 12, stored);
        TfmPrintCheckAttributeParams page;
        // Ticks left from before are cleared by the read.
        page.BoxOfBit(18)->setChecked(true);
        page.btnRead->click();
        // The value shown is the one read: a box handler run while setting would show its sum.
        QCOMPARE(page.edtValue->text(), shown);
        QCOMPARE(ticked(page), bits);
        // The value written is summed from the ticks and not taken from the field: after reading
        // 524289 only box 0 is ticked, so 1 is written.
        page.btnWrite->click();
        QCOMPARE(Control::tableValue(17, 1, 12).toLongLong(), written);
    }

    void attributesWriteTheTicks()
    {
        Control::setTableValue(17, 1, 12, 12345);
        TfmPrintCheckAttributeParams page;
        // A new page does not read the register by itself: it shows 0 although 12345 is stored,
        // and writing at once replaces that with 0.
        QCOMPARE(page.edtValue->text(), QStringLiteral("0"));
        QVERIFY(ticked(page).isEmpty());
        page.btnWrite->click();
        QCOMPARE(Control::tableValue(17, 1, 12).toLongLong(), 0);
        page.BoxOfBit(3)->click();
        QCOMPARE(page.edtValue->text(), QStringLiteral("8"));
        page.BoxOfBit(14)->click();
        // Each click adds the weight of its bit: 2^3 = 8, and with 2^14 = 16384 the sum is 16392.
        QCOMPARE(page.edtValue->text(), QStringLiteral("16392"));
        page.btnWrite->click();
        QCOMPARE(Control::tableValue(17, 1, 12).toLongLong(), 16392);
        QCOMPARE(page.BoxOfBit(6)->text(), QStringLiteral("(1060) Не печатать сайт ФНС"));
        QCOMPARE(page.BoxOfBit(0)->toolTip(), page.BoxOfBit(2)->toolTip());
    }
};

QTEST_MAIN(tst_PrintServerPages)
#include "tst_PrintServerPages.moc"
