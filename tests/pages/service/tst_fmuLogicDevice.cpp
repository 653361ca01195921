// The device search and logical-device pages: the lines of a search that finds the register
// and of one that does not; the logical devices' road Add, Count, Enum, SetActive, Delete;
// the computer dialog.

#include "support/PageFixture.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/service/fmuFindDevice.h"
#include "pages/service/fmuLogicDevice.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::MainDevice;
namespace rc = kestrel::rc;

class tst_fmuLogicDevice : public PageTest
{
    Q_OBJECT

    static std::unique_ptr<TfmLogicDevice> newPage()
    {
        // Initialize runs before the page is handed out, so the values a test enters afterwards
        // are not overwritten by it.
        auto page = std::make_unique<TfmLogicDevice>();
        page->Initialize();
        return page;
    }

    void started() override
    {
        // Logical devices are kept in the settings store and outlive a driver object. Leftovers
        // would shift the numbering, and the road below expects its first device to get number 1.
        // Removing the group key drops everything stored under it.
        kestrel::settingsStore()->remove(QStringLiteral("LogicalDevices"));
    }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(10));
        auto *find = fm.Pages()->PageByClass<TfmFindDevice>();
        auto *ld = fm.Pages()->PageByClass<TfmLogicDevice>();
        // Checked before the pointers are used: qobject_cast gives null when group 10 is not a
        // tabbed page.
        QVERIFY(group && find && ld);
        // True at any depth, so the page may sit inside further containers of the group.
        QVERIFY(group->isAncestorOf(find));
        QVERIFY(group->isAncestorOf(ld));
        QCOMPARE(find->windowTitle(), QStringLiteral("Поиск устройства"));
        QCOMPARE(ld->windowTitle(), QStringLiteral("ЛУ"));
        // Entry 0 is COM1 and entry 255 is COM256. The row is therefore one less than the port
        // number, which the logical-device test relies on.
        QCOMPARE(ld->cbComNumber->count(), 256);
    }

    void searchFindsTheRegister()
    {
        // A register on COM3 at 4800 only (the main one is away).
        Control::addDevice(QStringLiteral("found"));
        // Port 3 and speed code 1; the search reports this code as 4800.
        Control::bindSerial(QStringLiteral("found"), 3, 1);
        Control::setPresent(MainDevice, false);
        TfmFindDevice page;
        page.Memo->setPlainText(QStringLiteral("old"));
        // A port other than the right one, so the 3 read back later can only have been written by
        // the search. The old memo text serves the same end: it must be replaced, not added to.
        Driver().ComNumber = 7;
        clickButton(page, "btnFindDevice");
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("Устройство найдено.\nПорт: COM3, Скорость: 4800"));
        QCOMPARE(int(Driver().ComNumber), 3);
        QCOMPARE(int(Driver().BaudRate), 1);
        // The search leaves the link open on what it found, and the status query works with no
        // Connect in between.
        QVERIFY(bool(Driver().Connected));
        QCOMPARE(Driver().GetECRStatus(), 0);
    }

    void searchFindsNothing()
    {
        // Takes every emulated register away, not just the main one, so no port can answer.
        for (const QString &id : Control::devices())
            Control::setPresent(id, false);
        TfmFindDevice page;
        page.Memo->setPlainText(QStringLiteral("old"));
        clickButton(page, "btnFindDevice");
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("Устройство не найдено."));
        // Just a non-zero code is asked for. The failure is told in the memo, and no message box
        // may come on top of it.
        QVERIFY(int(Driver().ResultCode) != 0);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void logicalDeviceRoad()
    {
        auto page = newPage();
        page->edtLDName->setText(QStringLiteral("Касса 1"));
        // Row 0 stands for COM1. The speed list has no such shift: its row is the driver's speed
        // code.
        page->cbComNumber->setCurrentIndex(0);
        page->cbBaudRate->setCurrentIndex(6);
        page->edtComputerName->setText(QStringLiteral("host-a"));
        page->seTimeout->setValue(250);
        clickButton(*page, "btnAddLD");
        QCOMPARE(int(Driver().ResultCode), 0);
        // The page writes the number given by the driver into the field, and numbers start at 1.
        QCOMPARE(page->seLDNumber->value(), 1);

        // Computer name and timeout are not entered again, so the second device is added with
        // those of the first.
        page->edtLDName->setText(QStringLiteral("Касса 2"));
        page->cbComNumber->setCurrentIndex(4);
        page->cbBaudRate->setCurrentIndex(2);
        clickButton(*page, "btnAddLD");
        QCOMPARE(page->seLDNumber->value(), 2);

        // Emptied first, so the "2" can only come from the button.
        page->edtLDCount->clear();
        clickButton(*page, "btnGetCountLD");
        QCOMPARE(page->edtLDCount->text(), QStringLiteral("2"));

        // The index counts from 0 while the number counts from 1: index 0 brings back device
        // number 1. The fields still hold the second device, so the values read below are really
        // loaded.
        page->seLDIndex->setValue(0);
        clickButton(*page, "btnEnumLD");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса 1"));
        QCOMPARE(page->seLDNumber->value(), 1);
        QCOMPARE(page->edtComputerName->text(), QStringLiteral("host-a"));
        QCOMPARE(page->seTimeout->value(), 250);
        // With two devices the valid indexes are 0 and 1, so 2 is the first one past the end.
        page->seLDIndex->setValue(2);
        clickButton(*page, "btnEnumLD");
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);

        // The active device's parameters become the link's.
        QCOMPARE(Driver().Connect(), 0);
        // Drops what Connect recorded. From here on the log has to stay empty, which the last
        // check of the test relies on.
        Control::clearCalls();
        page->seLDNumber->setValue(2);
        clickButton(*page, "btnSetActiveLD");
        QCOMPARE(int(Driver().ResultCode), 0);
        // Row 4 of the port list became port 5, while row 2 of the speed list stayed 2.
        QCOMPARE(int(Driver().ComNumber), 5);
        QCOMPARE(int(Driver().BaudRate), 2);
        // The link follows: no register answers on COM5.
        QVERIFY(!bool(Driver().Connected));
        QCOMPARE(Driver().GetECRStatus(), rc::NoLink);
        page->edtLDName->clear();
        clickButton(*page, "btnGetActiveLD");
        QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса 2"));
        QCOMPARE(page->cbComNumber->currentText(), QStringLiteral("COM5"));

        // Kept by the driver: a new driver object finds them.
        FreeDriver();
        // Number 1 is asked for although number 2 is active: reading by number does not depend on
        // the active device.
        page->seLDNumber->setValue(1);
        clickButton(*page, "btnGetParamLD");
        QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса 1"));

        page->edtLDName->setText(QStringLiteral("Касса первая"));
        clickButton(*page, "btnSetParamLD");
        QCOMPARE(int(Driver().ResultCode), 0);
        // Cleared between writing and reading, so the new name must come from the driver and not
        // from what was typed.
        page->edtLDName->clear();
        clickButton(*page, "btnGetParamLD");
        QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса первая"));

        // Deletes number 1, still in the number field. The page refreshes the count by itself,
        // with no click on the count button.
        clickButton(*page, "btnDeleteLD");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(page->edtLDCount->text(), QStringLiteral("1"));
        clickButton(*page, "btnDeleteLD");
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        // One device is left, yet number 1 is refused: the remaining device is not renumbered to
        // fill the gap.
        page->seLDNumber->setValue(1);
        clickButton(*page, "btnGetParamLD");
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        QVERIFY(m_env->boxes->shown.isEmpty());
        // The register was never asked about logical devices.
        QVERIFY(Control::calls().isEmpty());
    }

    void computerDialog()
    {
        auto page = newPage();
        page->edtComputerName->setText(QStringLiteral("kept"));
        // A value the dialog is not expected to pass. When it turns into an empty string, the
        // dialog was called and got no name, although the field held one.
        QString start = QStringLiteral("x");
        page->ComputerDialog = [&start](QWidget *, QString &name) {
            start = name;
            // False means cancelled, and the field must keep its text. The second dialog returns
            // true, and then the name it wrote through the reference is taken.
            return false;
        };
        clickButton(*page, "btnBrowse");
        QCOMPARE(start, QString());
        QCOMPARE(page->edtComputerName->text(), QStringLiteral("kept"));
        page->ComputerDialog = [](QWidget *, QString &name) {
            name = QStringLiteral("host-b");
            return true;
        };
        clickButton(*page, "btnBrowse");
        QCOMPARE(page->edtComputerName->text(), QStringLiteral("host-b"));
        // Choosing a computer needs no register: either no driver object was made at all, or it
        // sent nothing.
        QVERIFY(!DriverExists() || Control::calls().isEmpty());
    }
};

QTEST_MAIN(tst_fmuLogicDevice)
#include "tst_fmuLogicDevice.moc"
