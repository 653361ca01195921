// The boot-loader and firmware pages against the emulated register: the warnings before an
// update by link, FN and shift, declining each, and the timer following the driver's update.

#include "support/FirmwareFiles.h"
#include "support/FnShift.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDumps.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuStatus.h"
#include "pages/service/fmuFirmwareUpdate.h"
#include "pages/service/fmuLoader.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;
namespace status = kestrel::emu::status;

namespace {

// Expected when the register reports port 0. The texts are compared whole, line breaks included,
// so a change of wording in the page has to be repeated here.
const QString LinkRs232 = QStringLiteral("Данный тип подключения не поддерживает прошивку по dfu.\n"
                                         "Выберите xmodem или подключите аппарат по USB.\nВсе равно продолжить?");
// Expected on port 3 when table 14, row 1, field 1 holds 1, and also when reading that table is
// refused with `NoTable`.
const QString LinkBoard5 = QStringLiteral("Данный тип подключения не поддерживает прошивку по dfu.\n"
                                          "Следует подключиться к Тирвал напрямую по MicroUSB\n"
                                          "или установите карту памяти\n"
                                          "и прошейте через меню \"10. Сервис - SD-Карта\".\nВсе равно продолжить?");
// Expected on port 3 when the same table field holds 0.
const QString LinkBoard4 = QStringLiteral("Данный тип подключения не поддерживает прошивку по dfu.\n"
                                          "Прошейте через меню \"10. Сервис - SD-Карта\n"
                                          "или подключите напрямую к Тирвал кабель MicroUSB\nВсе равно продолжить?");
// Expected when the FN's version text contains neither `fn_v_1_2` nor `fn 1.2` in lower case.
const QString FnWarning = QStringLiteral("Установленная в ККТ версия ФН скорее всего\n"
                                         "несовместима c прошивкой для ФФД 1.2.\n"
                                         "Если вы пытаетесь установить прошивку \n"
                                         "для ФФД 1.2, то это может привести к \n"
                                         "блокировке ККТ.\nВы уверены, что хотите продолжить?");
// Comes last, after the link and FN warnings, when the shift is open.
const QString ShiftWarning = QStringLiteral("Смена не закрыта. Продолжить?");

// Changes the port number in the emulated device status, which decides the link warning: 0 is
// RS-232, 2 is TCP and raises none, 3 is the board.
void setPort(int port)
{
    status::update([port](status::DeviceStatus &s) { s.portNumber = port; });
}

// The FN's version text, as FNGetVersion answers it.
void setFnVersion(const QString &text)
{
    kestrel::emu::fiscal::updateState([&text](kestrel::emu::fiscal::FnState &s) { s.softVersion = text; });
}

} // namespace

// Presses the update button under chosen conditions and follows the page from its checks to the
// end of the update. The file is checked first, then come the warnings by link, FN and shift, and
// only then does the driver start updating while the page's timer polls it. Tests set the port, FN
// version and shift, queue answers for the message boxes, and then compare the boxes shown, the
// calls logged and the timer's state. The temporary folder for firmware files lasts as long as the
// test object.
class tst_fmuFirmwareUpdate : public PageTest
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the texts in the order shown and checks the form of each box on the way. A box with
    // another caption, icon, button set or default than the update warnings gets a prefix, so
    // comparing with the bare text fails for it. Cancel has to be the default button.
    QStringList shownTexts() const
    {
        QStringList r;
        for (const MessageRequest &m : m_env->boxes->shown) {
            if (m.caption != QStringLiteral("Внимание!") || m.icon != QMessageBox::Warning ||
                m.defaultButton != QMessageBox::Cancel || m.buttons != (QMessageBox::Ok | QMessageBox::Cancel))
                r << QStringLiteral("(not a warning) ") + m.text;
            else
                r << m.text;
        }
        return r;
    }

    // A firmware file of the register's model holding Image, or the bytes as they are.
    QString firmwareFile(const QByteArray &image, bool raw = false)
    {
        // `raw` skips `firmwareFileOf`, which is how the tests get an empty file or one without a
        // firmware header.
        const QByteArray data = raw ? image : firmwareFileOf(image);
        // The name is the same on each call, so a new file replaces the one before.
        const QString path = m_dir.filePath(QStringLiteral("fw.bin"));
        QFile f(path);
        // A short write counts as a failure too. The run is aborted, since the tests would
        // otherwise judge the page by a damaged file. `f` closes on return, so the data is written
        // out before the page opens the path.
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write the firmware");
        return path;
    }

    // Sets an FN version that raises no warning, so that tests about the link or the shift see
    // only their own texts. Tests about the FN override it with `setFnVersion`.
    void started() override { setFnVersion(QStringLiteral("fn_v_1_2 2.1")); }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *service = qobject_cast<TfmTabbedPage *>(fm.GroupPage(8));
        auto *params = qobject_cast<TfmTabbedPage *>(fm.GroupPage(7));
        auto *fw = fm.Pages()->PageByClass<TfmFirmwareUpdate>();
        auto *loader = fm.Pages()->PageByClass<TfmLoader>();
        QVERIFY(service && params && fw && loader);
        QVERIFY(service->isAncestorOf(fw));
        QVERIFY(params->isAncestorOf(loader));
        QCOMPARE(fw->windowTitle(), QStringLiteral("Прошивка"));
        QCOMPARE(loader->windowTitle(), QStringLiteral("Загрузчик"));
        // Polling must not run before an update is started; the button handler starts the timer.
        QVERIFY(!fw->Timer->isActive());
        QCOMPARE(fw->Timer->interval(), 300);
    }

    void loaderVersion()
    {
        TfmLoader page;
        clickButton(page, "btnReadLoaderVersion");
        QCOMPARE(page.edtLoaderVersion->text(), QStringLiteral("L.2 12.03.21"));
        Control::injectResult(Op::ReadLoaderVersion, rc::Unsupported);
        // A refused reading leaves the field as it was, and this text makes that visible. No box
        // is shown either.
        page.edtLoaderVersion->setText(QStringLiteral("kept"));
        clickButton(page, "btnReadLoaderVersion");
        QCOMPARE(page.edtLoaderVersion->text(), QStringLiteral("kept"));
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void warnings_data()
    {
        // `started` tells whether the update goes ahead once the warnings are accepted. A lost
        // link, on the status request or on the table, ends it without a box. Other refusals do
        // not: without a status the link warning is skipped, and with `NoTable` the board gets the
        // same text as for value 1.
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("statusResult");   // injected GetECRStatus result, 0: none
        QTest::addColumn<int>("tableValue");
        QTest::addColumn<int>("tableResult");    // injected ReadTable result, 0: none
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("started");
        QTest::newRow("RS-232") << 0 << 0 << 0 << 0 << QStringList{LinkRs232} << true;
        QTest::newRow("TCP") << 2 << 0 << 0 << 0 << QStringList{} << true;
        QTest::newRow("board, value 0") << 3 << 0 << 0 << 0 << QStringList{LinkBoard4} << true;
        QTest::newRow("board, value 1") << 3 << 0 << 1 << 0 << QStringList{LinkBoard5} << true;
        QTest::newRow("board, table refused") << 3 << 0 << 0 << rc::NoTable << QStringList{LinkBoard5} << true;
        QTest::newRow("board, no link to the table") << 3 << 0 << 0 << rc::NoLink << QStringList{} << false;
        QTest::newRow("status refused") << 0 << rc::Unsupported << 0 << 0 << QStringList{} << true;
        QTest::newRow("no link") << 0 << rc::NoLink << 0 << 0 << QStringList{} << false;
    }
    void warnings()
    {
        QFETCH(int, port);
        QFETCH(int, statusResult);
        QFETCH(int, tableValue);
        QFETCH(int, tableResult);
        QFETCH(QStringList, texts);
        QFETCH(bool, started);
        setPort(port);
        Control::setTableValue(14, 1, 1, tableValue);
        // 0 in the row means that nothing is injected, so the request gets the emulator's own
        // answer.
        if (statusResult)
            Control::injectResult(Op::GetECRStatus, statusResult);
        if (tableResult)
            Control::injectResult(Op::ReadTable, tableResult);
        TfmFirmwareUpdate page;
        page.cbUpdateMethod->setCurrentIndex(1); // XMODEM: the link warning comes all the same
        page.edtFileName->setText(firmwareFile(QByteArray(1000, 'f')));
        // No answer is queued here, yet the rows with a warning still expect a start, so the
        // fixture has to accept a box that has no queued answer.
        clickButton(page, "btnUpdateFirmware");
        QCOMPARE(shownTexts(), texts);
        // An update that goes ahead is started exactly once, and the timer must run in those same
        // rows only.
        QCOMPARE(Control::calls(Op::UpdateFirmware).size(), started ? 1 : 0);
        QCOMPARE(page.Timer->isActive(), started);
        // The button has to be enabled again on each way out, whether the update started or was
        // given up on a lost link.
        QVERIFY(page.btnUpdateFirmware->isEnabled());
    }

    void fnVersion_data()
    {
        // The match is case-sensitive and may lie anywhere in the text: `Ver fn 1.2` passes, while
        // `FN 1.2` is warned about.
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("warned");
        QTest::newRow("fn_v_1_2") << "fn_v_1_2 rev 3" << false;
        QTest::newRow("fn 1.2") << "Ver fn 1.2" << false;
        QTest::newRow("FN 1.2") << "FN 1.2" << true;
        QTest::newRow("1.1") << "fn_v_1_1" << true;
    }
    void fnVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, warned);
        // TCP raises no link warning, so the FN warning is the only one that can appear.
        setPort(2);
        setFnVersion(version);
        TfmFirmwareUpdate page;
        page.edtFileName->setText(firmwareFile(QByteArray(1000, 'f')));
        clickButton(page, "btnUpdateFirmware");
        QCOMPARE(shownTexts(), warned ? QStringList{FnWarning} : QStringList{});
        QVERIFY(page.Timer->isActive());
    }

    // With TCP and the accepted FN version from `started`, the open shift is the only reason left
    // to ask.
    void openShiftAsks()
    {
        setPort(2);
        openFnShift();
        TfmFirmwareUpdate page;
        page.edtFileName->setText(firmwareFile(QByteArray(1000, 'f')));
        clickButton(page, "btnUpdateFirmware");
        QCOMPARE(shownTexts(), QStringList{ShiftWarning});
    }

    // A file that cannot be used is refused before the register is asked anything and before
    // any warning, though every warning would come.
    void unusableFileRefusedFirst_data()
    {
        QTest::addColumn<QString>("file"); // in the test's folder
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("no name") << QString() << QStringLiteral("Файл не указан");
        QTest::newRow("missing") << QStringLiteral("none.bin") << QStringLiteral("Файл \"%1\" не найден");
        QTest::newRow("empty") << QStringLiteral("empty.bin") << QStringLiteral("Файл \"%1\" пуст");
        QTest::newRow("folder") << QStringLiteral(".") << QStringLiteral("\"%1\" - папка, а не файл");
    }
    // Port 0, an FN 1.1 and an open shift would bring all three warnings, so a single box proves
    // that the file check comes before them.
    void unusableFileRefusedFirst()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        setPort(0);
        setFnVersion(QStringLiteral("FN 1.1"));
        openFnShift();
        QString path;
        // The empty file has to be written raw, because an image wrapped by `firmwareFileOf` would
        // have content of its own. An empty `file` leaves `path` empty, which is the case of no
        // name given.
        if (file == QLatin1String("empty.bin"))
            path = firmwareFile(QByteArray(), true);
        else if (!file.isEmpty())
            path = QDir::cleanPath(m_dir.filePath(file));
        TfmFirmwareUpdate page;
        page.edtFileName->setText(path);
        // Forgets the calls logged during the setup and the page's construction, so that the check
        // below covers the button press alone.
        Control::clearCalls();
        clickButton(page, "btnUpdateFirmware");
        // The prefix is expected here: the refusal is a plain message, not an OK/Cancel warning.
        // `arg` is used only where `%1` is present, since Qt complains about an argument without a
        // place marker.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("(not a warning) ") + (message.contains(QLatin1String("%1")) ? message.arg(path) : message)});
        QVERIFY(Control::calls().isEmpty());
        QVERIFY(!page.Timer->isActive());
        QVERIFY(page.btnUpdateFirmware->isEnabled());
    }

    void cancelAtEachWarning_data()
    {
        // The warnings come in the order link, FN, shift. The last row raises all three, so it
        // needs two OKs before the Cancel falls on the shift warning, and three boxes are shown.
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("fn");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("answered"); // warnings answered OK before the Cancel
        QTest::newRow("link") << 0 << "fn 1.2" << false << 0;
        QTest::newRow("board") << 3 << "fn 1.2" << false << 0;
        QTest::newRow("FN") << 0 << "FN 1.1" << false << 1;
        QTest::newRow("shift") << 0 << "FN 1.1" << true << 2;
    }
    void cancelAtEachWarning()
    {
        QFETCH(int, port);
        QFETCH(QString, fn);
        QFETCH(bool, shift);
        QFETCH(int, answered);
        setPort(port);
        setFnVersion(fn);
        if (shift)
            openFnShift();
        // Answers are taken in the order they are queued, so the Cancel must be added after the
        // OKs.
        for (int i = 0; i < answered; ++i)
            m_env->boxes->answer(QMessageBox::Ok);
        m_env->boxes->answer(QMessageBox::Cancel);
        TfmFirmwareUpdate page;
        page.edtFileName->setText(firmwareFile(QByteArray(1000, 'f')));
        clickButton(page, "btnUpdateFirmware");
        // One box more than was accepted: nothing may be asked after the Cancel.
        QCOMPARE(m_env->boxes->shown.size(), answered + 1);
        QVERIFY(Control::calls(Op::UpdateFirmware).isEmpty());
        // The driver's status stays 0, as no update was begun.
        QCOMPARE(int(Driver().UpdateFirmwareStatus), 0);
        QVERIFY(!page.Timer->isActive());
        QVERIFY(page.btnUpdateFirmware->isEnabled());
    }

    void timerStopsWhenTheUpdateEnds_data()
    {
        // `finalText` is the driver's status number and its message as the page joins them: 2 for
        // a finished update, 3 for a failed one, 4 for a cancelled one.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("firmware"); // a firmware file, or any other
        QTest::addColumn<QString>("finalText"); // %1: the file
        QTest::newRow("failed start") << "standard" << false << true
                                      << "3, Ошибка обновления прошивки: обновление по DFU требует подключения по USB";
        QTest::newRow("not a firmware file") << "usb" << false << false
                                             << "3, Ошибка обновления прошивки: Файл \"%1\" не является прошивкой этой ККТ: "
                                                "нет заголовка прошивки ККТ";
        QTest::newRow("success") << "usb" << false << true << "2, Прошивка обновлена";
        QTest::newRow("cancel") << "usb" << true << true << "4, Обновление прошивки прервано";
    }
    void timerStopsWhenTheUpdateEnds()
    {
        QFETCH(QString, profile);
        QFETCH(bool, cancel);
        QFETCH(bool, firmware);
        QFETCH(QString, finalText);
        Control::setProfile(profile);
        setFnVersion(QStringLiteral("fn_v_1_2"));
        m_env->boxes->answer(QMessageBox::Ok); // the RS-232 warning of the standard profile
        TfmFirmwareUpdate page;
        page.cbUpdateMethod->setCurrentIndex(0); // DFU
        // Without a firmware header the same 2000 bytes are no firmware, and the driver reports
        // that through its update status.
        const QString path = firmwareFile(QByteArray(2000, '\x98'), !firmware);
        page.edtFileName->setText(path);
        // Taken before the press, to be compared with the memory once the update has ended.
        const QByteArray before = kestrel::emu::dumps::image(6, kestrel::emu::MainDevice);
        clickButton(page, "btnUpdateFirmware");
        // The timer starts even when the update fails at once, because the failure reaches the
        // page only through the status it polls.
        QVERIFY(page.Timer->isActive());
        // Only the success and cancel rows have an update in progress to watch; the other two have
        // already failed by the first tick.
        if (profile == QLatin1String("usb") && firmware) {
            // Ticks are called by hand, so the test does not wait for the 300 ms interval.
            page.TimerTimer();
            QVERIFY(page.edtFWUpdateStatus->text().startsWith(QStringLiteral("1, Идет обновление прошивки: ")));
            QVERIFY(page.Timer->isActive());
            // Busy meanwhile.
            QCOMPARE(Driver().GetECRStatus(), rc::Busy);
            // The update is ended either by the cancel button or by moving the emulated clock
            // forward, which spares waiting for it in real time.
            if (cancel)
                clickButton(page, "btnCancelFirmwareUpdate");
            else
                Control::setClockOffset(3600);
        }
        // This tick meets the final status, shows it and stops the timer. In the failed rows it is
        // the first tick made by the test.
        page.TimerTimer();
        QCOMPARE(page.edtFWUpdateStatus->text(), finalText.contains(QLatin1String("%1")) ? finalText.arg(path) : finalText);
        QVERIFY(!page.Timer->isActive());
        // Only a finished update changes program memory.
        QCOMPARE(kestrel::emu::dumps::image(6, kestrel::emu::MainDevice) == before, !finalText.startsWith(u'2'));
    }

    void openDialogTakesTheFileName()
    {
        TfmFirmwareUpdate page;
        QString offered;
        // Replaces the file dialog, which would otherwise wait for a user, and records the name
        // the page offers as the current one.
        page.OpenDialog = [&offered](QWidget *, const QString &current) {
            offered = current;
            return QStringLiteral("/tmp/new.bin");
        };
        page.edtFileName->setText(QStringLiteral("/tmp/old.bin"));
        clickButton(page, "btnOpenFile");
        QCOMPARE(offered, QStringLiteral("/tmp/old.bin"));
        QCOMPARE(page.edtFileName->text(), QStringLiteral("/tmp/new.bin"));
        // An empty result stands for a dismissed dialog, and the name chosen before must survive
        // it.
        page.OpenDialog = [](QWidget *, const QString &) { return QString(); };
        clickButton(page, "btnOpenFile");
        QCOMPARE(page.edtFileName->text(), QStringLiteral("/tmp/new.bin"));
    }
};

// Builds the test's `main`; the generated moc code has to be included after the class, as it
// refers to it.
QTEST_MAIN(tst_fmuFirmwareUpdate)
#include "tst_fmuFirmwareUpdate.moc"
