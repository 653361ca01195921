// The connection page against the emulated register: the interface rule, the TCP port code,
// the COM item, connecting and disconnecting, the exchange parameters and the waits.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/service/fmuConnection.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

// Checks that the connection page and the driver agree in both directions. Driver values set
// beforehand must appear in the fields once the page is shown, and pressing a button must carry
// the fields back into `Driver()`, whose `ResultCode` then tells how the operation ended. Failures
// are arranged through `Control`, by taking the register away or injecting a result, and must show
// in that code and in the fields, not in an error box.
class tst_fmuConnection : public PageTest
{
    Q_OBJECT

    static std::unique_ptr<TfmConnection> newPage()
    {
        // A page built without `TfmMain` has to be initialized by hand. It is returned hidden, so
        // tests that compare fields with driver values call `show()` first.
        auto page = std::make_unique<TfmConnection>();
        page->Initialize();
        return page;
    }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(10));
        QVERIFY(group);
        auto *page = fm.Pages()->PageByClass<TfmConnection>();
        QVERIFY(page);
        QVERIFY(group->isAncestorOf(page));
        QCOMPARE(page->windowTitle(), QStringLiteral("Связь"));
        QCOMPARE(page->cbCOMNumber->count(), 256);
        // The list starts at COM1, so an item's index is the port number less one: index 255 is
        // COM256.
        QCOMPARE(page->cbCOMNumber->itemText(255), QStringLiteral("COM256"));
        // The box reflects the driver's current connection, so its state is not a setting to
        // restore.
        QCOMPARE(GetTag(page->chkConnected), TagNotStored);
    }

    // Only "TCP socket" (128) enables the port fields.
    void interfaceRule_data()
    {
        QTest::addColumn<int>("index");
        // The code is the data of the combo item. It equals the index for the first four items
        // only; index 4 carries 128, so the two must not be swapped.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("RS-232") << 0 << 0 << false;
        QTest::newRow("Bluetooth") << 1 << 1 << false;
        QTest::newRow("USB") << 2 << 2 << false;
        QTest::newRow("WiFi") << 3 << 3 << false;
        QTest::newRow("TCP socket") << 4 << 128 << true;
    }
    void interfaceRule()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(bool, enabled);
        auto page = newPage();
        QCOMPARE(page->cbPortNumber->currentIndex(), 0);
        QVERIFY(!page->seTCPPortCode->isEnabled());
        // Going through the TCP item first enables the fields, so the other rows see them being
        // disabled again. It also makes the RS-232 row a real change, as `QComboBox` reports no
        // change when the current index is set again.
        page->cbPortNumber->setCurrentIndex(4);
        page->cbPortNumber->setCurrentIndex(index);
        QCOMPARE(page->cbPortNumber->currentData().toInt(), code);
        QCOMPARE(page->seTCPPortCode->isEnabled(), enabled);
        QCOMPARE(page->edtTCPPortReal->isEnabled(), enabled);
        QCOMPARE(page->lblTCPPortCode->isEnabled(), enabled);
        QCOMPARE(page->lblTCPPortReal->isEnabled(), enabled);
    }

    // A register on 7778 shows code 18; connecting unchanged keeps 7778, a changed code sends
    // the port it stands for (18: 4146 = 0x1032).
    void tcpPortCode_data()
    {
        QTest::addColumn<int>("driverPort");
        QTest::addColumn<int>("shownCode");
        // -1 means that the user leaves the code alone.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("port");
        // 7778 does not follow the pattern of the other ports, so turning the shown 18 back into a
        // port would give 4146. That is why an unchanged code must leave the driver's port as it
        // is.
        QTest::newRow("7778 unchanged") << 7778 << 18 << -1 << 7778;
        // Setting a spin box to the value it already has changes nothing, so this counts as
        // unchanged.
        QTest::newRow("18 typed again") << 7778 << 18 << 18 << 7778;
        // The code's high hex digit becomes the first digit of the port and its low digit the
        // last, with 03 between them: 0x13 gives 0x1033, and 0x25 gives 0x2035.
        QTest::newRow("7778 changed to 0x13") << 7778 << 18 << 0x13 << 0x1033;
        // Here 18 is a real change from 0x25, so it gives 4146 and not 7778.
        QTest::newRow("0x2035 changed to 18") << 0x2035 << 0x25 << 18 << 4146;
        // 0x112 cut to its low byte is 0x12, which is 18, so the port is the same as in the row
        // above.
        QTest::newRow("only the low 8 bits") << 0x2035 << 0x25 << 0x112 << 4146;
    }
    void tcpPortCode()
    {
        QFETCH(int, driverPort);
        QFETCH(int, shownCode);
        QFETCH(int, code);
        QFETCH(int, port);
        // The port must be in the driver before the page is shown, because both port fields are
        // filled from it.
        Driver().TCPPort = driverPort;
        auto page = newPage();
        page->show();
        QCOMPARE(page->edtTCPPortReal->text(), QString::number(driverPort));
        QCOMPARE(page->seTCPPortCode->value(), shownCode);
        if (code >= 0)
            page->seTCPPortCode->setValue(code);
        clickButton(*page, "btnConnect");
        QCOMPARE(int(Driver().TCPPort), port);
    }

    void comNumberSelectsTheItemAndConnectSendsIndexPlusOne()
    {
        // COM1 is where the emulated register answers, so the first connection succeeds.
        Driver().ComNumber = 1;
        auto page = newPage();
        page->show();
        QCOMPARE(page->cbCOMNumber->currentText(), QStringLiteral("COM1"));
        QCOMPARE(page->cbBaudRate->currentText(), QStringLiteral("115200"));
        clickButton(*page, "btnConnect");
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(page->chkConnected->isChecked());
        // Index 4 is COM5, where nothing answers: the driver receives 5, the attempt ends with
        // `NoLink`, and the box loses the tick left by the first connection.
        page->cbCOMNumber->setCurrentIndex(4);
        clickButton(*page, "btnConnect");
        QCOMPARE(int(Driver().ComNumber), 5);
        QCOMPARE(int(Driver().ResultCode), rc::NoLink);
        QVERIFY(!page->chkConnected->isChecked());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void disconnectAndTheCheckBox()
    {
        auto page = newPage();
        page->show();
        clickButton(*page, "btnConnect");
        QVERIFY(page->chkConnected->isChecked());
        clickButton(*page, "btnDisconnect");
        QVERIFY(!bool(Driver().Connected));
        QVERIFY(!page->chkConnected->isChecked());
        // The user's click connects; UpdatePage setting the box does not.
        page->chkConnected->click();
        QVERIFY(bool(Driver().Connected));
        // One connection from the button and one from the box.
        QCOMPARE(Control::calls(Op::Connect).size(), 2);
        // The link is dropped behind the page's back, so the box stays ticked until `UpdatePage`
        // reads the driver.
        Driver().Disconnect();
        page->UpdatePage();
        QVERIFY(!page->chkConnected->isChecked());
        QVERIFY(!bool(Driver().Connected));
        // Still two: clearing the box from code must not run the user's handler, or refreshing the
        // page could change the connection it is meant to show.
        QCOMPARE(Control::calls(Op::Connect).size(), 2);
        // The first click connects and the second disconnects, so the pair ends with no link.
        page->chkConnected->click();
        page->chkConnected->click();
        QVERIFY(!bool(Driver().Connected));
    }

    // The box toggled without a click (a screen reader's toggle) connects and disconnects too.
    void boxToggledWithoutAClick()
    {
        auto page = newPage();
        page->show();
        QVERIFY(!page->chkConnected->isChecked());
        // The page has to act on the change of state, not on the click alone, and still ignore the
        // changes that `UpdatePage` makes.
        toggleAsAssistiveTechnology(page->chkConnected);
        QVERIFY(bool(Driver().Connected));
        // Exactly one: a single toggle must not be handled twice.
        QCOMPARE(Control::calls(Op::Connect).size(), 1);
        toggleAsAssistiveTechnology(page->chkConnected);
        QVERIFY(!bool(Driver().Connected));
        QVERIFY(!page->chkConnected->isChecked());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // The register keeps its parameters per interface; a failed read leaves the fields.
    void exchangeParameters()
    {
        auto page = newPage();
        // The selected interface decides which set of parameters is written, so it is chosen
        // before the button is pressed.
        page->cbPortNumber->setCurrentIndex(4);
        page->seTimeout->setValue(150);
        // The driver's link runs at the rate written: the register's own one keeps it.
        page->cbBaudRate->setCurrentIndex(6);
        page->seTCPPortCode->setValue(0x25);
        clickButton(*page, "btnSetExchangeParam");
        QCOMPARE(int(Driver().ResultCode), 0);
        // The driver gets the port that belongs to the code, not the code itself: 0x25 becomes
        // 0x2035.
        QCOMPARE(int(Driver().TCPPort), 0x2035);

        page->cbPortNumber->setCurrentIndex(0);
        // Moved away from 6 so that the read below visibly puts it back.
        page->cbBaudRate->setCurrentIndex(2);
        clickButton(*page, "btnGetExchangeParam");
        // The RS-232 set still has its own 100 and code 18; the 150 and 0x25 went to the TCP set
        // alone.
        QCOMPARE(page->seTimeout->value(), 100);
        QCOMPARE(page->cbBaudRate->currentIndex(), 6);
        QCOMPARE(page->seTCPPortCode->value(), 18);

        page->cbPortNumber->setCurrentIndex(4);
        clickButton(*page, "btnGetExchangeParam");
        // Back on TCP, the values written at the start are read again, which proves that they were
        // kept in the register and not just on the page.
        QCOMPARE(page->seTimeout->value(), 150);
        QCOMPARE(page->cbBaudRate->currentIndex(), 6);
        QCOMPARE(page->seTCPPortCode->value(), 0x25);

        // Neither 7 nor 3 is stored in the register, so a field overwritten by the failed read
        // would be noticed.
        page->seTimeout->setValue(7);
        page->seTCPPortCode->setValue(3);
        Control::injectResult(Op::GetExchangeParam, rc::NoLink);
        clickButton(*page, "btnGetExchangeParam");
        QCOMPARE(int(Driver().ResultCode), rc::NoLink);
        QCOMPARE(page->seTimeout->value(), 7);
        QCOMPARE(page->seTCPPortCode->value(), 3);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void unknownInterfaceIsRefused()
    {
        TDriver &drv = Driver();
        // 4 is the index of the TCP item, not an interface code; the page's codes are 0 to 3 and
        // 128. The page cannot send it, so the driver is called directly.
        drv.PortNumber = 4;
        QCOMPARE(drv.GetExchangeParam(), rc::BadParams);
        QCOMPARE(drv.SetExchangeParam(), rc::BadParams);
    }

    void waits()
    {
        auto page = newPage();
        page->seConnectionTimeout->setValue(2500);
        clickButton(*page, "btnWaitConnection");
        // The page's value has to reach the driver, since the wait takes its limit from there.
        QCOMPARE(int(Driver().ConnectionTimeout), 2500);
        QCOMPARE(int(Driver().ResultCode), 0);
        // No document is open on the register, so this wait and the next have nothing to wait for
        // and end with 0.
        clickButton(*page, "btnWaitForPrinting");
        QCOMPARE(int(Driver().ResultCode), 0);
        clickButton(*page, "btnWaitForCheckClose");
        QCOMPARE(int(Driver().ResultCode), 0);

        // Opens a document directly in the emulated device. Nothing closes it, so the same button
        // that just succeeded now runs out of time.
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &dev) { dev.beginDocument(1); });
        clickButton(*page, "btnWaitForCheckClose");
        QCOMPARE(int(Driver().ResultCode), rc::Timeout);

        Control::setPresent(kestrel::emu::MainDevice, false);
        clickButton(*page, "btnWaitConnection");
        // An absent register gives `Timeout` here, where a plain connect gives `NoLink`.
        QCOMPARE(int(Driver().ResultCode), rc::Timeout);
        QVERIFY(!page->chkConnected->isChecked());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // Without a driver object the stored values stay and none is created.
    void showingWithoutADriverKeepsTheStoredValues()
    {
        // Has to come before the page is built, so that construction and `Initialize` are also
        // tested without a driver.
        FreeDriver();
        auto page = newPage();
        page->cbCOMNumber->setCurrentIndex(7);
        page->seTimeout->setValue(1234);
        page->show();
        page->UpdatePage();
        // The test asks `DriverExists()` and does not touch `Driver()` itself, so a driver found
        // here would have been created by the page.
        QVERIFY(!DriverExists());
        QCOMPARE(page->cbCOMNumber->currentIndex(), 7);
        QCOMPARE(page->seTimeout->value(), 1234);
    }
};

// Must stay below the class together with the moc include, which needs the full definition of the
// class.
QTEST_MAIN(tst_fmuConnection)
#include "tst_fmuConnection.moc"
