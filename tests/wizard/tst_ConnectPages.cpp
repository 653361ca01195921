// The four connection pages in the wizard frame, against the emulated registers: driver
// check, port type and password, the serial search with its firmware check, and the TCP page
// with its link test and the registers announced on the network.

#include "support/EmulatorFixture.h"
#include "support/FreeUdpPort.h"
#include "support/SpoiltSettings.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuPorts.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/SerialPortNames.h"
#include "wizard/core/KestrelSearchDevice.h"
#include "wizard/core/TCPDeviceSearch.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuConnectDevice.h"
#include "wizard/fmuMain.h"
#include "wizard/fmuSearchDevice.h"
#include "wizard/fmuSelectPortType.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/fmuTCPParams.h"
#include "wizard/ProgressPicture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <memory>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;

namespace {

// The name under which the extra register is added to the emulator. initTestCase adds it once, and
// a test that wants it on the line binds it to a port itself.
const QString kSecond = QStringLiteral("second");
constexpr int kSecondPort = 3;
// The driver's code for the rate, not the rate itself. Bound with code 2, the register is listed
// as "COM3, 9600", and Next has to leave the same 2 in the driver's BaudRate, so this constant and
// the expected list line change together.
constexpr int kCode9600 = 2;

} // namespace

// Each test builds its own frame with newFrame(), walks it with goTo() and the button methods, and
// reads the outcome from the pages, the shared Controller() and Driver(), the recorded message
// boxes and the emulator's call log. The driver object lives only as long as a frame does, so
// Driver() may be used only after newFrame(); init() and cleanup() bring the shared state back
// between tests.
class TestConnectPages : public QObject
{
    Q_OBJECT

private:
    // Declared before the folder and the frame, so it is constructed before them and destroyed
    // after them.
    EmulatorFixture m_emu;
    // One folder serves the whole run, not one test. What a test writes here is still there for
    // the next one, so damagedStateFileSaidOnTheSearchRoad works in a subfolder of its own.
    QTemporaryDir m_folder;
    std::unique_ptr<TfmMain> m_frame;
    // Installed through setMessageBoxes as a plain pointer while this member keeps ownership. It
    // therefore has to be uninstalled before it is destroyed, the order cleanup() follows.
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;

    template <class T> T *page() const
    {
        // The cast is unchecked and relies on PageByClass returning the page of the class asked
        // for. Ask only for pages that newFrame() put into the set-up; TfmSelectWorkType is among
        // them only after newFrame(true).
        return static_cast<T *>(m_frame->Pages()->PageByClass(PageClass<T>()));
    }
    // Read from the shared controller, not from the frame, so it means something only while a
    // frame made by newFrame() is alive.
    TParamPage *current() const { return Controller().CurrentPage; }

    // Called once per test, after init(). A second call would have two frames alive for a moment,
    // because make_unique builds the new one before the assignment destroys the old one.
    void newFrame(bool withWorkType = false)
    {
        TWizardSetup setup;
        // This order is not the order of the walk: from the first page the frame goes to the port
        // type, though the search page stands between them. The pages name their successor by
        // class.
        setup.Pages = {TPageEntry::Of<TfmConnectDevice>(), TPageEntry::Of<TfmSearchDevice>(),
                       TPageEntry::Of<TfmSelectPortType>(), TPageEntry::Of<TfmTCPParams>()};
        // The page that follows a successful connection. Tests that check where Next finally leads
        // need it; the others stop at the connection pages.
        if (withWorkType)
            setup.Pages.append(TPageEntry::Of<TfmSelectWorkType>());
        // QTemporaryDir::path() has no closing slash, so it is added here.
        setup.ProgramFolder = m_folder.path() + QLatin1Char('/');
        m_frame = std::make_unique<TfmMain>(setup);
        m_frame->show();
    }

    // From the first page through the port-type page to the search or TCP page.
    void goTo(int portTypeRow)
    {
        // A failed QCOMPARE returns from this helper only and the calling test runs on, so tests
        // that depend on the page reached compare current() again themselves.
        QCOMPARE(current(), page<TfmConnectDevice>());
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmSelectPortType>());
        // Row 0 leads to the serial search, row 1 to the TCP page. The row is set before the click
        // because Next reads the selection.
        page<TfmSelectPortType>()->listBox->setCurrentRow(portTypeRow);
        m_frame->btnNextClick();
    }

    // The QTRY macro keeps the event loop running while it waits, which the page's timer needs to
    // follow the probes. The wait is for the status text alone, so callers that expect registers
    // wait for the line count separately. A timeout here leaves this helper, not the test.
    void searchUntilDone()
    {
        QTRY_COMPARE_WITH_TIMEOUT(page<TfmSearchDevice>()->lblStatus->text(), QStringLiteral("Поиск завершен"), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the run, since init() only takes the bindings away and leaves the register
        // itself in the emulator.
        Control::addDevice(kSecond);
        // An empty list in place of the machine's real serial ports, so the number of probes does
        // not depend on what is plugged in where the tests run. A test that installs its own
        // source has to put this one back.
        TSerialPorts::SetSystemPortsSource([] { return QList<TSystemPort>(); });
    }

    void init()
    {
        EmulatorFixture::reset();
        // The second register stays known but sits on no port. Tests that expect exactly one line
        // in the list count on this.
        Control::unbindAll(kSecond);
        kestrel::emu::releaseAllPorts();
        // The controller outlives the frames. Cleared here, the name and serial number a test
        // finds later can only come from its own run.
        Controller().KKTName.clear();
        Controller().KKTSN.clear();
        Controller().IsComConnection = false;
        // A fresh object for each test, so the counts of shown boxes start from zero. It has to be
        // installed before newFrame(), as the start of the wizard may already show a box.
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        setMessageBoxes(m_boxes.get());
    }

    void cleanup()
    {
        // The frame goes first, while the boxes are still installed, so anything shown during its
        // closing is still caught. Then the pointer is withdrawn, and only after that is the
        // object behind it deleted.
        m_frame.reset();
        setMessageBoxes(nullptr);
        m_boxes.reset();
        // Done after every test, though only driverMissing sets a failure: the setting is static
        // and would otherwise meet the next frame.
        TKestrel::setCreateFailure(QString());
        // Closing the frame must take the driver object with it. One left over would carry its
        // property values, such as passwords and port, into the next test.
        QVERIFY(!DriverExists());
    }

    void driverMissing()
    {
        // Set before newFrame(), because the driver is created while the frame starts and the
        // first page has judged the result by the time newFrame() returns.
        TKestrel::setCreateFailure(QStringLiteral("Класс не зарегистрирован"));
        newFrame();
        auto *pg = page<TfmConnectDevice>();
        QVERIFY(pg->lblInfo->isVisibleTo(pg));
        QCOMPARE(pg->lblInfo->text(),
                 QStringLiteral("Внимание! Не установлен Kestrel\r\nДля корректной работы установите драйвер версии не ниже "
                                "4.13.0.594 и перезапустите приложение"));
        QVERIFY(!m_frame->IsNextEnabled());
        QVERIFY(!m_frame->findChild<QToolButton *>(QStringLiteral("btnMenu"))->isEnabled());
        // A missing driver is reported on the page itself, with Next and the menu disabled, and
        // not in a box.
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // A driver's settings file that must not be read: the wizard comes up, says which file it
    // skipped and why, goes on with the driver's defaults, and leaves the file as it was.
    void skippedDriverSettings_data()
    {
        QTest::addColumn<Spoilt>("how");
        QTest::addColumn<QString>("reason");
        // The reason is only a fragment of the message. The test looks for it and for the quoted
        // file path separately, so the wording around them is free to change.
        QTest::newRow("FIFO") << Spoilt::Fifo << QStringLiteral("канал или сокет, а не файл");
        QTest::newRow("over the limit") << Spoilt::OverLimit << QStringLiteral("слишком велик");
    }
    void skippedDriverSettings()
    {
        QFETCH(Spoilt, how);
        QFETCH(QString, reason);
        kestrel::DriverSettings stored;
        // A value that differs from the driver's default of 1. If the skipped file were read after
        // all, the check of Password below would find 5.
        stored.password = 5;
        QCOMPARE(kestrel::saveSettings(stored), QString());
        // Made after saveSettings(), so that the spoilt file is what the start finds under the
        // settings name. Its content is taken right away, for the comparison at the end.
        const SpoiltSettingsFile file(how, kestrel::settingsFileName());
        const QString before = file.onDisk();
        newFrame();
        // Opening a FIFO for reading normally waits until somebody opens it for writing, so a
        // start that simply opened the file would hang. This is checked before anything else is
        // looked at.
        QVERIFY2(!file.blocked(), "the start waited on the FIFO");
        QTRY_COMPARE(m_boxes->shown.size(), 1);
        const QString text = m_boxes->shown.first().text;
        QVERIFY2(text.contains(u'"' + file.path() + u'"'), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QCOMPARE(Driver().Password.value(), 1);
        QVERIFY(m_frame->IsNextEnabled());
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmSelectPortType>());
        // Closed here and not left to cleanup(), so that the comparison below also covers a write
        // on the way out: neither the start, nor Next, nor the closing may touch the file.
        m_frame.reset();
        QVERIFY(!file.blocked());
        QCOMPARE(file.onDisk(), before);
    }

    void driverVersion_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("4.13.0.593") << 4 << 13 << 0 << 593 << false;
        QTest::newRow("4.13.0.594") << 4 << 13 << 0 << 594 << true;
        QTest::newRow("4.14.0.1") << 4 << 14 << 0 << 1 << true;
        QTest::newRow("3.99.9.9999") << 3 << 99 << 9 << 9999 << false;
    }
    void driverVersion()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, release);
        QFETCH(int, build);
        QFETCH(bool, accepted);
        newFrame();
        // The emulated driver is newer: this object reports the version of an installed one.
        TKestrel &drv = Driver();
        drv.DriverMajorVersion = major;
        drv.DriverMinorVersion = minor;
        drv.DriverRelease = release;
        drv.DriverBuild = build;
        auto *pg = page<TfmConnectDevice>();
        // The page has already judged the emulated driver when the frame came up. Showing it again
        // makes it read the four numbers set above.
        pg->FormShow();
        QCOMPARE(m_frame->IsNextEnabled(), accepted);
        QCOMPARE(pg->lblInfo->isVisibleTo(pg), !accepted);
        if (!accepted)
            QCOMPARE(pg->lblInfo->text(), QStringLiteral("Внимание! Установленная версия Kestrel меньше минимальной\r\n"
                                                         "Для корректной работы необходима версия не ниже 4.13.0.594"));
    }

    void portType_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("isCom");
        QTest::newRow("COM-порт") << 0 << true;
        QTest::newRow("TCP") << 1 << false;
    }
    void portType()
    {
        QFETCH(int, row);
        QFETCH(bool, isCom);
        newFrame();
        m_frame->btnNextClick();
        auto *pg = page<TfmSelectPortType>();
        QCOMPARE(current(), pg);
        // The defaults of a fresh page: the COM port selected, and 30 as the administrator's
        // password, hidden as it is typed.
        QCOMPARE(pg->listBox->currentRow(), 0);
        QCOMPARE(pg->listBox->item(1)->text(), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)"));
        QCOMPARE(pg->edtSysAdminPassword->text(), QStringLiteral("30"));
        QCOMPARE(pg->edtSysAdminPassword->echoMode(), QLineEdit::Password);

        // An empty password is refused with a message naming the field.
        pg->edtSysAdminPassword->clear();
        m_frame->btnNextClick();
        QCOMPARE(current(), pg);
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->shown[0].text.contains(QStringLiteral("пароль системного администратора")));

        Control::setLatency(20); // keeps a search from ending before it is checked below
        // Different from the default 30, so the 29 expected below can only come from this edit.
        pg->edtSysAdminPassword->setText(QStringLiteral("29"));
        pg->listBox->setCurrentRow(row);
        m_frame->btnNextClick();
        const int sysAdmin = Driver().SysAdminPassword;
        const int password = Driver().Password;
        // The one entry goes into both of the driver's passwords, the administrator's and the one
        // used for ordinary calls.
        QCOMPARE(sysAdmin, 29);
        QCOMPARE(password, 29);
        QCOMPARE(Controller().IsComConnection, isCom);
        if (isCom) {
            QCOMPARE(current(), page<TfmSearchDevice>());
        } else {
            QCOMPARE(current(), page<TfmTCPParams>());
            auto *tcp = page<TfmTCPParams>();
            // The TCP page takes its first port number from the driver. Next stays disabled there
            // until a link test has succeeded, whereas the search page is already looking on its
            // own.
            QCOMPARE(tcp->edtTCPPort->text(), QString::number(int(Driver().TCPPort)));
            QVERIFY(!m_frame->IsNextEnabled());
        }
        // Still the one box from the empty password; the second Next added none.
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    // Both registers are listed, the last one found is selected; the list line is the probe's.
    void searchFindsRegisters()
    {
        // Bound before goTo(), because the search starts as soon as its page is shown and covers
        // the ports that exist then.
        Control::bindSerial(kSecond, kSecondPort, kCode9600);
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        QCOMPARE(current(), pg);
        searchUntilDone();
        // Waited for separately from the status text, so the test does not assume that the last
        // line is in the list at the moment the label changes.
        QTRY_COMPARE(pg->lvDevices->topLevelItemCount(), 2);
        QVERIFY(!pg->gifProgress->isVisibleTo(pg));
        QVERIFY(!pg->gifProgress->Animate());
        QVERIFY(pg->btnStart->isEnabled());
        QVERIFY(!pg->btnStop->isEnabled());
        QStringList lines;
        for (int i = 0; i < 2; ++i)
            lines << pg->lvDevices->topLevelItem(i)->text(0);
        const QString mainLine = QStringLiteral("%1, COM1, 115200, ЗН: %2").arg(EmulatorFixture::nameOf(kestrel::emu::MainDevice), EmulatorFixture::serialOf(kestrel::emu::MainDevice));
        const QString secondLine = QStringLiteral("%1, COM3, 9600, ЗН: %2").arg(EmulatorFixture::nameOf(kSecond), EmulatorFixture::serialOf(kSecond));
        // Looked up with contains(), since either probe may finish first and so the order of the
        // lines is not fixed.
        QVERIFY2(lines.contains(mainLine), qPrintable(lines.join(" | ")));
        QVERIFY2(lines.contains(secondLine), qPrintable(lines.join(" | ")));
        const QList<QTreeWidgetItem *> selected = pg->lvDevices->selectedItems();
        QCOMPARE(selected.size(), 1);
        // Lines are appended as registers are found, so index 1 is the one found last, whichever
        // of the two that was.
        QCOMPARE(selected[0], pg->lvDevices->topLevelItem(1));
        QVERIFY(m_frame->IsNextEnabled());

        // Next with the second register: the shared object is set up for its port and rate.
        pg->lvDevices->setCurrentItem(pg->lvDevices->topLevelItem(lines.indexOf(secondLine)));
        m_frame->btnNextClick();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->shown.value(0).text));
        TKestrel &drv = Driver();
        QCOMPARE(int(drv.ComNumber), kSecondPort);
        QCOMPARE(int(drv.BaudRate), kCode9600);
        QCOMPARE(int(drv.Timeout), 1000);
        QCOMPARE(int(drv.ConnectionType), 0);
        // The serial number is expected without the blanks around it, while the name is compared
        // exactly as the register gives it.
        QCOMPARE(Controller().KKTSN, EmulatorFixture::serialOf(kSecond).trimmed());
        QCOMPARE(Controller().KKTName, EmulatorFixture::nameOf(kSecond));
        // A single status request in the whole log, and it went to the second register: it belongs
        // to Next, the probes themselves send none.
        QCOMPARE(Control::calls(Op::GetECRStatus).size(), 1);
        QCOMPARE(Control::calls(Op::GetECRStatus)[0].device, kSecond);
    }

    void firmwareDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("accepted");
        // 24.10.2018 is the first date accepted; the day before it is refused.
        QTest::newRow("23.10.2018") << QDate(2018, 10, 23) << false;
        QTest::newRow("24.10.2018") << QDate(2018, 10, 24) << true;
    }
    void firmwareDate()
    {
        QFETCH(QDate, date);
        QFETCH(bool, accepted);
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        searchUntilDone();
        QTRY_COMPARE(pg->lvDevices->topLevelItemCount(), 1);
        // The status answers with the firmware date of an older register.
        Driver().ECRSoftDate = TDateTime::fromDate(date);
        // The injected 0 answers the status request as a success. The refusal in the first row
        // depends on the date set above still being in the shared driver when the page reads it,
        // so both lines have to come after the search and before Next.
        Control::injectResult(Op::GetECRStatus, 0);
        m_frame->btnNextClick();
        if (accepted) {
            // Only the absence of a box is checked here, because this frame has no work-type page
            // to go on to. foundRegisterListedOnce covers the step itself.
            QVERIFY(m_boxes->shown.isEmpty());
        } else {
            QCOMPARE(m_boxes->shown.size(), 1);
            const QString text = m_boxes->shown[0].text;
            QVERIFY2(text.startsWith(QStringLiteral("Прошивка ККТ устарела (")), qPrintable(text));
            QVERIFY(text.endsWith(QStringLiteral(").\r\n Требуется обновить прошивку")));
            // A refusal keeps both the page and its list, so the operator can choose another
            // register without searching again.
            QCOMPARE(current(), pg);
            QCOMPARE(pg->lvDevices->topLevelItemCount(), 1);
        }
    }

    // A damaged state file met by the search's first call (the probe's own driver object, on
    // its worker): the operator gets one box naming the file kept aside, and goes on with the
    // register at its factory state without another.
    void damagedStateFileSaidOnTheSearchRoad()
    {
        const QString folder = m_folder.path() + QStringLiteral("/damaged");
        QVERIFY(QDir().mkpath(folder));
        {
            // The inner block closes the file, and so flushes it, before the emulator gets to open
            // it. Its 8192 bytes of 'x' lack the header a SQLite database begins with, so it
            // cannot be taken for an empty or valid one.
            QFile f(folder + QStringLiteral("/emulator.sqlite"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        const QString previous = Control::dataFolder();
        Control::setDataFolder(folder);
        kestrel::installDialogs();
        // A guard and not plain lines at the end, because a failed check returns from the test at
        // once. The hooks and the data folder are global and would stay in force for the tests
        // that follow.
        const auto back = qScopeGuard([&previous] {
            kestrel::setNoticeHook({});
            kestrel::setPropertiesDialog({});
            kestrel::setTablesDialog({});
            Control::setDataFolder(previous);
        });
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        searchUntilDone();
        QTRY_COMPARE(pg->lvDevices->topLevelItemCount(), 1);
        // The file is kept under its old name plus a suffix that is not known beforehand, hence
        // the pattern. Exactly one match means it was set aside once, and it makes first() below
        // valid.
        const QStringList aside = QDir(folder).entryList({QStringLiteral("emulator.sqlite.damaged-*")});
        QCOMPARE(aside.size(), 1);
        // The notice starts on the probe's worker and reaches the box through the event loop, so
        // it may come later than the line in the list.
        QTRY_COMPARE(m_boxes->shown.size(), 1);
        const MessageRequest box = m_boxes->shown.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY2(box.text.contains(folder + QLatin1Char('/') + aside.first())
                     && box.text.contains(QStringLiteral("ККТ начала работу с заводского состояния")),
                 qPrintable(box.text));

        m_frame->btnNextClick();
        QCOMPARE(Controller().KKTSN, EmulatorFixture::serialOf(kestrel::emu::MainDevice).trimmed());
        // Gives a second notice, if one were queued by Next, the chance to show before the boxes
        // are counted again.
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    void searchNextFailingStatus()
    {
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        searchUntilDone();
        QTRY_COMPARE(pg->lvDevices->topLevelItemCount(), 1);
        Control::injectResult(Op::GetECRStatus, kestrel::rc::Busy);
        m_frame->btnNextClick();
        QCOMPARE(m_boxes->shown.size(), 1);
        // The number is written out while the text comes from the driver's own table, so a changed
        // value of kestrel::rc::Busy would be noticed here.
        QCOMPARE(m_boxes->shown[0].text, QStringLiteral("Ошибка 80, %1").arg(kestrel::rc::text(kestrel::rc::Busy)));
        QCOMPARE(current(), pg);
    }

    // No ports at all: the search ends at once, and Next is refused rather than going on
    // with whatever register the driver reached before.
    void searchWithoutPorts()
    {
        // The main register is taken away, init() has unbound the second one and the system source
        // is empty, which leaves nothing to probe. It must happen before goTo() starts the search.
        Control::setPresent(kestrel::emu::MainDevice, false);
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        searchUntilDone();
        QCOMPARE(pg->lvDevices->topLevelItemCount(), 0);
        QVERIFY(pg->SearchDevices().isEmpty());
        QVERIFY(!m_frame->IsNextEnabled());
        // Called directly, so it gets past the disabled button and reaches the page's own check of
        // the selection. That check must refuse before any status request is sent.
        m_frame->btnNextClick();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, QStringLiteral("Выберите устройство в списке"));
        QCOMPARE(current(), pg);
        QVERIFY(Control::calls(Op::GetECRStatus).isEmpty());
    }

    // Stop ends every probe at its next rate; a repeated search starts afresh; Back stops too.
    void stopAndRepeat()
    {
        Control::bindSerial(kSecond, kSecondPort, 0); // never answers at the probe's rates
        Control::setPresent(kestrel::emu::MainDevice, false);
        // Slows the answers down so that the probe is still running when Stop and Back come.
        Control::setLatency(30);
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        QCOMPARE(pg->SearchDevices().size(), 1);
        QCOMPARE(pg->lblStatus->text(), QStringLiteral("Поиск устройств..."));
        QVERIFY(pg->gifProgress->Animate());
        // The label goes from three dots to two while the search runs, which shows that the page's
        // timer is updating it.
        QTRY_COMPARE(pg->lblStatus->text(), QStringLiteral("Поиск устройств.."));
        QVERIFY(!pg->btnStart->isEnabled());
        QTest::mouseClick(pg->btnStop, Qt::LeftButton);
        searchUntilDone();
        QCOMPARE(pg->SearchDevices()[0]->GetState().Text, QStringLiteral("Поиск отменен"));
        QVERIFY(Control::calls(Op::LockPort).size() < 9);

        // Emptied so that the LockPort awaited below belongs to the repeated search. Waiting for
        // it makes sure a probe is really at work when Back is pressed.
        Control::clearCalls();
        QTest::mouseClick(pg->btnStart, Qt::LeftButton);
        QVERIFY(!pg->btnStart->isEnabled());
        QTRY_VERIFY(!Control::calls(Op::LockPort).isEmpty());
        m_frame->btnPrevClick();
        QCOMPARE(current(), page<TfmSelectPortType>());
        QVERIFY(m_frame->IsNextEnabled());
        // Back does not wait for the probe, which finishes in its own time. Its state can still be
        // read because the page and its list of probes live as long as the frame.
        QTRY_VERIFY_WITH_TIMEOUT(pg->SearchDevices()[0]->GetState().Finished, 20000);
        QCOMPARE(pg->SearchDevices()[0]->GetState().Text, QStringLiteral("Поиск отменен"));
    }

    void tcpCheck()
    {
        newFrame();
        goTo(1);
        auto *pg = page<TfmTCPParams>();
        QCOMPARE(current(), pg);
        QVERIFY(!m_frame->IsNextEnabled());

        // Nothing listens at this port.
        pg->edtIP->setText(QStringLiteral("127.0.0.1"));
        pg->edtTCPPort->setText(QStringLiteral("7790"));
        QTest::mouseClick(pg->btnCheckConnection, Qt::LeftButton);
        // Compared without waiting: the link test has run to its end by the time the click
        // returns.
        QCOMPARE(pg->lblInfo->text(), QStringLiteral("Нет связи с устройством"));
        QVERIFY(!m_frame->IsNextEnabled());
        QVERIFY(!Driver().Connected.value());
        QVERIFY(m_boxes->shown.isEmpty());

        // The emulated register's own address.
        pg->edtTCPPort->setText(QString::number(kestrel::emu::MainTcpPort));
        QTest::mouseClick(pg->btnCheckConnection, Qt::LeftButton);
        const QString name = EmulatorFixture::nameOf(kestrel::emu::MainDevice).trimmed();
        const QString serial = EmulatorFixture::serialOf(kestrel::emu::MainDevice).trimmed();
        QCOMPARE(pg->lblInfo->text(), QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                                          .arg(name, serial));
        QVERIFY(!name.isEmpty());
        QVERIFY(m_frame->IsNextEnabled());
        // The test closes its link on success as well as on failure. What stays in the shared
        // driver is the set-up of the connection, checked below.
        QVERIFY(!Driver().Connected.value());
        QCOMPARE(Controller().KKTName, name);
        QCOMPARE(Controller().KKTSN, serial);
        TKestrel &drv = Driver();
        QCOMPARE(int(drv.ConnectionType), 6);
        QCOMPARE(drv.ComputerName.value(), QStringLiteral("127.0.0.1"));
        QCOMPARE(drv.UseIPAddress.value(), false);
        QCOMPARE(int(drv.TCPConnectionTimeout), 2000);

        // A failing serial read raises the driver's error, and the link is closed all the same.
        Control::injectResult(Op::ReadSerialNumber, kestrel::rc::WrongPassword);
        QTest::mouseClick(pg->btnCheckConnection, Qt::LeftButton);
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, QStringLiteral("Ошибка 79, %1").arg(kestrel::rc::text(kestrel::rc::WrongPassword)));
        QVERIFY(!Driver().Connected.value());
    }

    void tcpFieldErrors_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // Each row spoils one field and leaves the other valid, so the message shows which check
        // refused and nothing is said about their order. "127.0.1" has three parts where an
        // address needs four.
        QTest::newRow("empty port") << "127.0.0.1" << "" << "Введите порт ККТ (число от 1 до 65535)";
        QTest::newRow("port 0") << "127.0.0.1" << "0" << "Введите порт ККТ (число от 1 до 65535)";
        QTest::newRow("short address") << "127.0.1" << "7778" << "Введите IP адрес ККТ";
        QTest::newRow("empty address") << "" << "7778" << "Введите IP адрес ККТ";
    }
    void tcpFieldErrors()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, message);
        newFrame();
        goTo(1);
        auto *pg = page<TfmTCPParams>();
        pg->edtIP->setText(ip);
        pg->edtTCPPort->setText(port);
        // Drops the calls made while getting to this page, so the empty log below proves that both
        // fields are checked before the driver is asked for anything.
        Control::clearCalls();
        QTest::mouseClick(pg->btnCheckConnection, Qt::LeftButton);
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, message);
        QVERIFY(Control::calls().isEmpty());
    }

    // Announced registers are listed once; a click takes their address; the list is fresh
    // at every show, also after Home.
    void tcpAnnouncements()
    {
        newFrame();
        const quint16 udp = FreeUdpPort();
        // Set while the page is still hidden, because listening starts when it is shown. A free
        // port keeps the test apart from other listeners on the machine.
        page<TfmTCPParams>()->Search()->SetPort(udp);
        goTo(1);
        auto *pg = page<TfmTCPParams>();
        QVERIFY(pg->Search()->Active());
        QVERIFY(pg->gifProgress->Animate());
        QVERIFY(kestrel::emu::announceMainDevice(udp));
        QVERIFY(kestrel::emu::announceMainDevice(udp));
        QTRY_COMPARE(pg->ListView->topLevelItemCount(), 1);
        // The wait above may end after the first of the two announcements. These 50 ms give the
        // second one time to arrive and, wrongly, to add a line.
        QTest::qWait(50);
        QCOMPARE(pg->ListView->topLevelItemCount(), 1);
        QTreeWidgetItem *row = pg->ListView->topLevelItem(0);
        QCOMPARE(row->text(0), EmulatorFixture::serialOf(kestrel::emu::MainDevice));
        QCOMPARE(row->text(1), QStringLiteral("127.0.0.1"));
        QCOMPARE(row->text(2), QString::number(kestrel::emu::MainTcpPort));

        // Emptied so that the address and port checked below can only come from the click.
        pg->edtIP->clear();
        pg->edtTCPPort->clear();
        // The rectangle is in the coordinates of the viewport, so the click has to go to the
        // viewport and not to the list widget around it.
        const QRect rect = pg->ListView->visualItemRect(row);
        QTest::mouseClick(pg->ListView->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(pg->edtIP->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(pg->edtTCPPort->text(), QString::number(kestrel::emu::MainTcpPort));

        m_frame->btnHomeClick();
        QCOMPARE(current(), page<TfmConnectDevice>());
        goTo(1);
        // The earlier item is gone with the old list, so row must not be used from here on. The
        // same announcement is then listed again, which shows that what was seen before the
        // restart is forgotten.
        QCOMPARE(pg->ListView->topLevelItemCount(), 0);
        QVERIFY(kestrel::emu::announceMainDevice(udp));
        QTRY_COMPARE(pg->ListView->topLevelItemCount(), 1);

        // Back stops listening.
        m_frame->btnPrevClick();
        QVERIFY(!pg->Search()->Active());
        QCOMPARE(pg->Search()->Items().Count(), 0);
    }

    // Next names the work-type page by class and the frame goes there; only then does the
    // page stop listening and empty its list. A Next the frame does not follow keeps it live.
    void tcpNextLeavesForTheWorkType()
    {
        newFrame(true);
        const quint16 udp = FreeUdpPort();
        page<TfmTCPParams>()->Search()->SetPort(udp);
        goTo(1);
        auto *pg = page<TfmTCPParams>();
        QVERIFY(kestrel::emu::announceMainDevice(udp));
        QTRY_COMPARE(pg->ListView->topLevelItemCount(), 1);

        // Called on the page and not through the frame: it names the next class but no page change
        // follows, so the search must stay active with its line.
        pg->Next();
        QCOMPARE(Controller().NextPageClass, PageClass<TfmSelectWorkType>());
        QVERIFY(pg->Search()->Active());
        QCOMPARE(pg->ListView->topLevelItemCount(), 1);

        pg->edtIP->setText(QStringLiteral("127.0.0.1"));
        pg->edtTCPPort->setText(QString::number(kestrel::emu::MainTcpPort));
        // Needed because the frame's Next is enabled only by a successful link test, not by an
        // announcement or by filled fields.
        QTest::mouseClick(pg->btnCheckConnection, Qt::LeftButton);
        QVERIFY2(m_frame->IsNextEnabled(), qPrintable(pg->lblInfo->text()));
        m_frame->btnNextClick();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->shown.value(0).text));
        QCOMPARE(current(), page<TfmSelectWorkType>());
        QVERIFY(!pg->Search()->Active());
        QCOMPARE(pg->ListView->topLevelItemCount(), 0);
        QCOMPARE(pg->Search()->Items().Count(), 0);
    }

    void tcpAnnouncementPortTaken()
    {
        QUdpSocket holder;
        // Port 0 lets the system choose a free one, and DontShareAddress keeps others from binding
        // it too. The holder lives to the end of the test, so the port is still taken when the
        // page is shown.
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
        newFrame();
        auto *pg = page<TfmTCPParams>();
        pg->Search()->SetPort(holder.localPort());
        goTo(1);
        QVERIFY(!pg->Search()->Active());
        QVERIFY2(pg->lblInfo->text().startsWith(QStringLiteral("Поиск по UDP недоступен: ")), qPrintable(pg->lblInfo->text()));
        // Something must follow the fixed words, namely the reason why the port could not be used.
        QVERIFY(pg->lblInfo->text().size() > QStringLiteral("Поиск по UDP недоступен: ").size());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // The list keeps one line per register however often the timer looks at the probes.
    void foundRegisterListedOnce()
    {
        newFrame(true);
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        searchUntilDone();
        QTRY_COMPARE(pg->lvDevices->topLevelItemCount(), 1);
        // Three looks by hand and then the time of three timer periods, each a chance to add the
        // same register again.
        for (int i = 0; i < 3; ++i)
            pg->UpdateView();
        QTest::qWait(3 * pg->Timer->interval());
        QCOMPARE(pg->lvDevices->topLevelItemCount(), 1);
        QVERIFY(pg->SearchDevices().first()->GetState().Added);

        m_frame->btnNextClick();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->shown.value(0).text));
        QCOMPARE(current(), page<TfmSelectWorkType>());
        // Back from the work type leads to the first page and not into the search again.
        QCOMPARE(current()->PrevPage, page<TfmConnectDevice>());
    }

    // Ports of the skipped vendor or product are never probed; others are.
    void skippedVendorAndProduct()
    {
        // The second and third ports share vendor 1A86, so there it is the product that decides:
        // 2012 is skipped and 7523 is probed. The first one is refused for vendor 0E8D.
        TSerialPorts::SetSystemPortsSource([] {
            return QList<TSystemPort>{{QStringLiteral("ttyUSB0"), QStringLiteral("Modem"), QStringLiteral("USB\\VID_0E8D&PID_0003")},
                                      {QStringLiteral("ttyUSB1"), QStringLiteral("Modem"), QStringLiteral("USB\\VID_1A86&PID_2012")},
                                      {QStringLiteral("ttyUSB2"), QStringLiteral("Adapter"), QStringLiteral("USB\\VID_1A86&PID_7523")}};
        });
        newFrame();
        goTo(0);
        auto *pg = page<TfmSearchDevice>();
        QList<int> probed;
        for (const ISearchDevicePtr &probe : pg->SearchDevices())
            probed << probe->GetParams().PortNumber;
        // Both lists are sorted, because only the set of probed ports matters and not the order in
        // which the probes were made.
        std::sort(probed.begin(), probed.end());
        QList<int> expected{kestrel::emu::MainComNumber, kestrel::comNumberOfPortName(QStringLiteral("ttyUSB2"))};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(probed, expected);
        // The emulated COM1 and all three system ports: skipping happens when the probes are made,
        // not when the ports are listed.
        QCOMPARE(pg->Ports().Count(), 4);
        searchUntilDone();
        TSerialPorts::SetSystemPortsSource([] { return QList<TSystemPort>(); });
    }
};

QTEST_MAIN(TestConnectPages)
#include "tst_ConnectPages.moc"
