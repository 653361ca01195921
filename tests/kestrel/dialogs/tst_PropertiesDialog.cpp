/*
 * Drives the driver's properties dialog through its child widgets, without a user, and checks what
 * reaches the driver object, the settings store and the emulated register. A typical test sets up
 * a driver, opens the dialog on it, edits controls found by object name, accepts or rejects, and
 * then compares the driver, a freshly built driver and the stored values. The settings file, the
 * receipt folder and the emulator outlive a single test, so tests that alter them mostly put
 * defaults back through scope guards. The home folder has to be redirected before the first test
 * touches any of them.
 */
#include "common/NotifyThread.h"
#include "common/SettingsFile.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/ReceiptDb.h"
#include "kestrel/TKestrel.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/dialogs/PropertiesDialog.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuStateFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using kestrel::TKestrelPropertiesDialog;

class TestPropertiesDialog : public QObject
{
    Q_OBJECT
private:
    // Holds the configuration, data and emulator files of the whole run; the folder is removed
    // when the test object is destroyed.
    QTemporaryDir m_home;

    template <class W> static W *child(QWidget &dlg, const char *name)
    {
        // The lookup is by object name and widget type together, so renaming a control in the
        // dialog or changing its class ends the run in qFatal. That is why callers use the result
        // without a null check.
        auto *w = dlg.findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    static QPushButton *okButton(QWidget &dlg)
    {
        return child<QDialogButtonBox>(dlg, "buttons")->button(QDialogButtonBox::Ok);
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test function. The environment has to be in place
    // before any code asks for a settings or data path, or the run would work on the user's own
    // files.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        kestrel::emu::Control::setDataFolder(m_home.filePath(QStringLiteral("emulator")));
    }

    // Runs after each test function and each data row, so a dialog left alive is reported against
    // the test that leaked it and cannot be picked up by a later search through the top-level
    // widgets.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // "Доп. параметры": the receipt database's folder. Empty is the default folder; a folder
    // that does not exist cannot be stored; Cancel keeps the stored one.
    void receiptDatabaseFolder()
    {
        TKestrel drv;
        const QString chosen = m_home.filePath(QStringLiteral("receipts"));
        QVERIFY(QDir().mkpath(chosen));
        {
            // The inner blocks destroy each dialog before the next one is built, so the following
            // one has to read its text from the store.
            TKestrelPropertiesDialog dlg(drv);
            auto *tabs = child<QTabWidget>(dlg, "tabs");
            QCOMPARE(tabs->tabText(1), QStringLiteral("Доп. параметры"));
            auto *path = child<QLineEdit>(dlg, "edtDBPath");
            QVERIFY(tabs->widget(1)->isAncestorOf(path));
            // With the default folder in force the field is empty and the path appears only as the
            // placeholder; the text would otherwise look like a folder somebody had chosen.
            QVERIFY(path->text().isEmpty());
            QCOMPARE(path->placeholderText(), kestrel::receiptdb::defaultFolder());
            path->setText(chosen + QStringLiteral("/missing"));
            QVERIFY(!okButton(dlg)->isEnabled());
            // The dialog is never shown here, so isVisible() would be false for any child.
            // isHidden() tells only whether the label itself was hidden.
            QVERIFY(!child<QLabel>(dlg, "lblDBPathState")->isHidden());
            path->setText(chosen);
            // click() does nothing on a disabled button, so the enabled state is checked first; a
            // failure then points at the validation and not at the storing.
            QVERIFY(okButton(dlg)->isEnabled());
            okButton(dlg)->click();
        }
        QCOMPARE(kestrel::receiptdb::folderSetting(), chosen);
        {
            TKestrelPropertiesDialog dlg(drv);
            auto *path = child<QLineEdit>(dlg, "edtDBPath");
            QCOMPARE(path->text(), chosen);
            path->clear();
            dlg.reject();
        }
        QCOMPARE(kestrel::receiptdb::folderSetting(), chosen);
        {
            TKestrelPropertiesDialog dlg(drv);
            child<QLineEdit>(dlg, "edtDBPath")->clear();
            // Accepting an empty field drops the chosen folder, which also leaves the default in
            // place for the tests that follow.
            okButton(dlg)->click();
        }
        QCOMPARE(kestrel::receiptdb::folderSetting(), kestrel::receiptdb::defaultFolder());
    }

    // A register in DFU mode answers nothing until it is switched off and on from here.
    void powerCycleEndsDfuMode()
    {
        kestrel::emu::Control::resetAll();
        TKestrel drv;
        drv.BinaryConversion = 1;
        drv.TransferBytes = QStringLiteral("FE ED 00 00 00 00");
        // The raw exchange itself succeeds; it is the next ordinary command that gets no answer.
        // The negative code shows that the mode was entered, without which the check after the
        // power cycle would prove nothing.
        QCOMPARE(drv.ExchangeBytes(), 0);
        QVERIFY(drv.GetECRStatus() < 0);
        {
            TKestrelPropertiesDialog dlg(drv);
            // The button acts at once: the dialog goes out of scope without being accepted, and
            // the register still answers afterwards.
            child<QPushButton>(dlg, "btnEmuPowerCycle")->click();
        }
        QCOMPARE(drv.GetECRStatus(), 0);
    }

    void okWritesPropertiesAndStore()
    {
        // A failed QCOMPARE returns from the function, so the defaults are put back by a guard and
        // not by a last statement. Being declared first, it runs after the driver object is gone.
        const auto restore = qScopeGuard([] { kestrel::saveSettings(kestrel::DriverSettings()); });
        TKestrel drv;
        {
            TKestrelPropertiesDialog dlg(drv);
            auto *type = child<QComboBox>(dlg, "cbConnectionType");
            // The entry is found by its data, because a connection type's number need not be its
            // position in the list. The type chosen here reads back from the driver as 6.
            type->setCurrentIndex(type->findData(TKestrelPropertiesDialog::ctTCP));
            // The port list starts at COM1, so the index is one less than the port number: index 4
            // gives ComNumber 5. The baud rate list differs, as its index is the stored value
            // itself: index 2 gives BaudRate 2.
            child<QComboBox>(dlg, "cbComNumber")->setCurrentIndex(4); // COM5
            child<QComboBox>(dlg, "cbBaudRate")->setCurrentIndex(2);  // 9600
            child<QLineEdit>(dlg, "edtIPAddress")->setText(QStringLiteral("10.0.0.5"));
            child<QLineEdit>(dlg, "edtComputerName")->setText(QStringLiteral("kassa-2"));
            child<QSpinBox>(dlg, "seTCPPort")->setValue(211);
            child<QSpinBox>(dlg, "seTimeout")->setValue(5000);
            child<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("28"));
            QVERIFY(okButton(dlg)->isEnabled());
            okButton(dlg)->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(int(drv.ConnectionType), 6);
        QCOMPARE(int(drv.ComNumber), 5);
        QCOMPARE(int(drv.BaudRate), 2);
        QCOMPARE(QString(drv.IPAddress), QStringLiteral("10.0.0.5"));
        QCOMPARE(QString(drv.ComputerName), QStringLiteral("kassa-2"));
        QCOMPARE(int(drv.TCPPort), 211);
        QCOMPARE(int(drv.Timeout), 5000);
        QCOMPARE(int(drv.Password), 28);

        // a new driver object starts from the stored settings
        TKestrel fresh;
        QCOMPARE(int(fresh.ConnectionType), 6);
        QCOMPARE(QString(fresh.IPAddress), QStringLiteral("10.0.0.5"));
        QCOMPARE(int(fresh.TCPPort), 211);
        QCOMPARE(int(fresh.Timeout), 5000);
    }

    void cancelChangesNothing()
    {
        TKestrel drv;
        drv.ComNumber = 3;
        drv.Password = 1;
        {
            TKestrelPropertiesDialog dlg(drv);
            // The dialog starts from the driver object's current properties, not from the stored
            // settings: COM3 was set on the object only.
            QCOMPARE(child<QComboBox>(dlg, "cbComNumber")->currentText(), QStringLiteral("COM3"));
            child<QComboBox>(dlg, "cbComNumber")->setCurrentIndex(7);
            child<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("30"));
            dlg.reject();
        }
        QCOMPARE(int(drv.ComNumber), 3);
        QCOMPARE(int(drv.Password), 1);
        TKestrel fresh;
        // Neither the edit in the dialog nor the values assigned to the driver object may reach
        // the store. The comparison with the defaults relies on earlier tests having restored
        // them.
        QCOMPARE(int(fresh.ComNumber), kestrel::DriverSettings().comNumber);
    }

    // A settings file that cannot be written: OK keeps the dialog open with the reason naming
    // the file, and the driver object and where the register answers stay as they were.
    void unwritableSettingsFile_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("a folder in the file's place") << true;
        QTest::newRow("a file in the folder's place") << false;
    }
    void unwritableSettingsFile()
    {
        QFETCH(bool, folderInPlace);
        const QString name = kestrel::settingsFileName();
        // The spoilt path is the file itself, or the folder the file would be written in.
        const QString spoilt = folderInPlace ? name : QFileInfo(name).absolutePath();
        const QString aside = spoilt + QStringLiteral(".aside");
        // An existing path is moved aside and not deleted, so the settings survive the test. If
        // there is none the first condition is enough and no rename is tried.
        QVERIFY(!QFileInfo::exists(spoilt) || QDir().rename(spoilt, aside));
        // A folder under the file's name cannot be opened for writing as a file. In the other row
        // an empty plain file takes the parent folder's name, so the settings file has no folder
        // to be created in.
        if (folderInPlace)
            QVERIFY(QDir().mkpath(spoilt));
        else
            QVERIFY(QFile(spoilt).open(QIODevice::WriteOnly));
        // The spoilt path must be cleared before the rename, which would fail on an occupied name.
        // Only one of the two removals finds something to do, depending on the row, and when
        // nothing was put aside the rename fails without consequence.
        const auto restore = qScopeGuard([&] {
            QDir(spoilt).removeRecursively();
            QFile::remove(spoilt);
            QDir().rename(aside, spoilt);
            ForgetSettingsRefusals();
        });
        TKestrel drv;
        const int comNumber = drv.ComNumber;
        {
            TKestrelPropertiesDialog dlg(drv);
            // Starting from the second tab gives the later check its meaning: a failed OK has to
            // bring the user back to the first tab, index 0.
            child<QTabWidget>(dlg, "tabs")->setCurrentIndex(1);
            child<QComboBox>(dlg, "cbComNumber")->setCurrentIndex(6);    // COM7
            child<QComboBox>(dlg, "cbEmuComNumber")->setCurrentIndex(6); // COM7
            QVERIFY(okButton(dlg)->isEnabled());
            okButton(dlg)->click();
            QVERIFY(dlg.result() != QDialog::Accepted);
            auto *state = child<QLabel>(dlg, "lblEmuState");
            // isVisibleTo() asks whether the label would be seen if the dialog were shown, which
            // suits a dialog that never is.
            QVERIFY(state->isVisibleTo(&dlg));
            QCOMPARE(child<QTabWidget>(dlg, "tabs")->currentIndex(), 0);
            QVERIFY2(state->text().contains(u'"' + name + u'"'), qPrintable(state->text()));
            dlg.reject();
        }
        QCOMPARE(int(drv.ComNumber), comNumber);
        // The register's port was edited as well, so both sides are checked: nothing answers on
        // COM7, and the register is still found at its usual port.
        QVERIFY(!kestrel::emu::Control::serialDevice(7, kestrel::emu::MainBaudRate));
        QVERIFY(kestrel::emu::Control::serialDevice(kestrel::emu::MainComNumber, kestrel::emu::MainBaudRate));
    }

    void unnamedConnectionTypeIsKept()
    {
        const auto restore = qScopeGuard([] { kestrel::saveSettings(kestrel::DriverSettings()); });
        TKestrel drv;
        // Type 3 is set on the object directly and the dialog is accepted with nothing edited. A
        // combo box that fell back to another entry would overwrite the type here.
        drv.ConnectionType = 3;
        TKestrelPropertiesDialog dlg(drv);
        dlg.accept();
        QCOMPARE(int(drv.ConnectionType), 3);
    }

    void okRefusedOnIncompleteInput_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        // Each row spoils one field and keeps the other valid, so a refusal can only come from
        // that field. The host of two spaces shows that blanks do not count as an address.
        QTest::newRow("no host") << "  " << "30";
        QTest::newRow("no password") << "10.0.0.1" << "";
    }
    void okRefusedOnIncompleteInput()
    {
        QFETCH(QString, host);
        QFETCH(QString, password);
        TKestrel drv;
        drv.Password = 1;
        drv.TCPPort = 7778;
        TKestrelPropertiesDialog dlg(drv);
        auto *type = child<QComboBox>(dlg, "cbConnectionType");
        type->setCurrentIndex(type->findData(TKestrelPropertiesDialog::ctTCP));
        child<QLineEdit>(dlg, "edtIPAddress")->setText(host);
        child<QLineEdit>(dlg, "edtPassword")->setText(password);
        // The port edit is valid in itself. Finding 7778 still on the driver afterwards shows that
        // a refused dialog does not write even its good fields.
        child<QSpinBox>(dlg, "seTCPPort")->setValue(300);
        QVERIFY(!okButton(dlg)->isEnabled());
        dlg.accept(); // Enter on the dialog goes through accept() too
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(int(drv.TCPPort), 7778);
        QCOMPARE(int(drv.Password), 1);
    }

    void emulatorModelSerialAndPort()
    {
        using kestrel::emu::Control;
        // The stored binding and the one the running emulator uses are separate, so the default is
        // both saved and applied. The model is not restored here; the factory reset at the end of
        // the test brings it back.
        const auto restore = qScopeGuard([] {
            kestrel::saveEmulatorBinding(kestrel::EmulatorBinding());
            kestrel::applyEmulatorBinding(kestrel::EmulatorBinding());
            kestrel::saveSettings(kestrel::DriverSettings());
        });
        TKestrel drv;
        {
            TKestrelPropertiesDialog dlg(drv);
            auto *model = child<QComboBox>(dlg, "cbEmuModel");
            // Expects the emulator to be on the standard profile when the test starts, so an
            // earlier test that leaves another model behind fails here.
            QCOMPARE(model->currentData().toString(), QStringLiteral("standard"));
            model->setCurrentIndex(model->findData(QStringLiteral("type2")));
            child<QLineEdit>(dlg, "edtEmuSerial")->setText(QStringLiteral("0000000000424242"));
            // The register and the driver are moved to the same port and rate in one go. With only
            // one side changed the driver would be calling a port where the register no longer is,
            // and the reads below would fail.
            child<QComboBox>(dlg, "cbEmuComNumber")->setCurrentIndex(4); // COM5
            child<QComboBox>(dlg, "cbEmuBaudRate")->setCurrentIndex(2);
            child<QComboBox>(dlg, "cbComNumber")->setCurrentIndex(4);
            child<QComboBox>(dlg, "cbBaudRate")->setCurrentIndex(2);
            dlg.accept();
        }
        // the driver reaches the register on its new port, and it is the new model
        drv.ModelParamNumber = 32;
        QCOMPARE(drv.ReadModelParamValue(), 0);
        // The value tells the models apart: 16 for the type2 profile chosen above, 37 for the
        // standard one seen after the factory reset.
        QCOMPARE(drv.ModelParamValue.value().toInt(), 16);
        QString serial;
        Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { serial = d.serialNumber(); });
        QCOMPARE(serial, QStringLiteral("0000000000424242"));
        // The register has moved, not gained a second port, so its former address must be empty.
        QVERIFY(!Control::serialDevice(1, 6));

        // the binding is stored and shown again
        const kestrel::EmulatorBinding stored = kestrel::loadEmulatorBinding();
        QCOMPARE(stored.comNumber, 5);
        QCOMPARE(stored.baudRate, 2);
        {
            TKestrelPropertiesDialog dlg(drv);
            QCOMPARE(child<QComboBox>(dlg, "cbEmuComNumber")->currentText(), QStringLiteral("COM5"));
            QCOMPARE(child<QLineEdit>(dlg, "edtEmuSerial")->text(), QStringLiteral("0000000000424242"));
            // a factory reset wins over the model and serial shown
            child<QCheckBox>(dlg, "chbEmuReset")->setChecked(true);
            // With the reset ticked the model list is locked, since the reset decides the model.
            // The value 37 read below confirms it, although the dialog had been showing type2.
            QVERIFY(!child<QComboBox>(dlg, "cbEmuModel")->isEnabled());
            dlg.accept();
        }
        QCOMPARE(drv.ReadModelParamValue(), 0);
        QCOMPARE(drv.ModelParamValue.value().toInt(), 37);
    }

    // OK is all or nothing: a register change that fails (the model and the serial number
    // together) leaves the dialog open with the reason, and nothing else was written either:
    // neither the connection, nor the receipt folder, nor where the register answers. Cancel
    // then leaves everything as it was; OK once the change can be made applies it all.
    void failedEmulatorChangeChangesNothing()
    {
        using kestrel::emu::Control;
        // Runs SQL on the register's own database, used to plant the trigger that makes a change
        // fail and to remove it later.
        auto exec = [](const char *sql) {
            Control::withDevice(kestrel::emu::MainDevice, [sql](kestrel::emu::Device &d) { kestrel::emu::execSql(d.db(), sql); });
        };
        Control::reset();
        // A marker in the register's tables: if the failed change had rebuilt or cleared the
        // register, this text would be gone.
        Control::setTableValue(18, 1, 7, QStringLiteral("ООО Ромашка"));
        // The trigger aborts only the insertion of the serial key; writes of other keys still
        // pass. A model change made together with the serial must therefore be undone as a whole,
        // and the word "refused" should surface in the dialog's message.
        exec("CREATE TRIGGER no_serial BEFORE INSERT ON kv WHEN NEW.key = 'serial' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString folder = kestrel::receiptdb::folderSetting();
        const auto restore = qScopeGuard([folder] {
            Control::reset();
            // The refused change marked the file: the reset kept a copy and has told it, which
            // is no concern of the tests after this one.
            kestrel::emu::stateNoticesShown(kestrel::emu::takeStateNotices().records);
            kestrel::receiptdb::setFolderSetting(folder);
            kestrel::saveEmulatorBinding(kestrel::EmulatorBinding());
            kestrel::applyEmulatorBinding(kestrel::EmulatorBinding());
            kestrel::saveSettings(kestrel::DriverSettings());
        });
        const QString chosen = m_home.filePath(QStringLiteral("all-or-nothing"));
        QVERIFY(QDir().mkpath(chosen));
        TKestrel drv;
        const int comNumber = drv.ComNumber;
        const int password = drv.Password;
        // Everything the dialog writes, changed at once.
        auto changeAll = [&](QWidget &dlg) {
            auto *model = child<QComboBox>(dlg, "cbEmuModel");
            model->setCurrentIndex(model->findData(QStringLiteral("kelvory")));
            child<QLineEdit>(dlg, "edtEmuSerial")->setText(QStringLiteral("0000000000424242"));
            child<QComboBox>(dlg, "cbComNumber")->setCurrentIndex(6);    // COM7
            child<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("29"));
            child<QComboBox>(dlg, "cbEmuComNumber")->setCurrentIndex(6); // COM7
            child<QLineEdit>(dlg, "edtDBPath")->setText(chosen);
        };
        {
            TKestrelPropertiesDialog dlg(drv);
            changeAll(dlg);
            dlg.accept();
            // Rejected is 0, which is also what result() holds before a dialog finishes, so this
            // says that accept() did not complete, not that the dialog was closed.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            auto *state = child<QLabel>(dlg, "lblEmuState");
            QVERIFY(state->isVisibleTo(&dlg));
            QVERIFY2(state->text().contains(QStringLiteral("refused")), qPrintable(state->text()));
            dlg.reject();
        }
        QString profile;
        Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { profile = d.profile().id; });
        QCOMPARE(profile, QStringLiteral("standard"));
        QCOMPARE(Control::tableValue(18, 1, 7).toString(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(int(drv.ComNumber), comNumber);
        QCOMPARE(int(drv.Password), password);
        // A temporary driver loads the stored settings, so this checks the store, while the two
        // lines above check the live object.
        QCOMPARE(int(TKestrel().ComNumber), kestrel::DriverSettings().comNumber);
        QCOMPARE(kestrel::receiptdb::folderSetting(), folder);
        QCOMPARE(kestrel::loadEmulatorBinding().comNumber, kestrel::EmulatorBinding().comNumber);
        QVERIFY(!Control::serialDevice(7, kestrel::emu::MainBaudRate));
        QVERIFY(Control::serialDevice(kestrel::emu::MainComNumber, kestrel::emu::MainBaudRate));

        // With the trigger gone nothing else hinders the change, and the checks below repeat the
        // earlier ones with the new values.
        exec("DROP TRIGGER no_serial");
        {
            TKestrelPropertiesDialog dlg(drv);
            changeAll(dlg);
            dlg.accept();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { profile = d.profile().id; });
        QCOMPARE(profile, QStringLiteral("kelvory"));
        QCOMPARE(int(drv.ComNumber), 7);
        QCOMPARE(int(drv.Password), 29);
        QCOMPARE(int(TKestrel().ComNumber), 7);
        QCOMPARE(kestrel::receiptdb::folderSetting(), chosen);
        QCOMPARE(kestrel::loadEmulatorBinding().comNumber, 7);
        QVERIFY(Control::serialDevice(7, kestrel::emu::MainBaudRate));
    }

    // A change the state file refuses through the dialog (here a trigger another program
    // left): the reset the dialog then offers keeps the file beside the new one, as it says.
    void resetAfterARefusedChangeKeepsTheFile()
    {
        using kestrel::emu::Control;
        // Begins from a fresh register, so the trigger planted next is the only reason for a
        // refusal.
        Control::reset();
        QString path;
        Control::withDevice(kestrel::emu::MainDevice, [&path](kestrel::emu::Device &d) {
            path = d.databasePath();
            kestrel::emu::execSql(d.db(), "CREATE TRIGGER no_serial BEFORE INSERT ON kv WHEN NEW.key = 'serial' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        });
        const QFileInfo file(path);
        const QStringList copies = {file.fileName() + QStringLiteral(".damaged-*")};
        // Resets in earlier tests may have left copies of their own. They are listed now and
        // subtracted later, so that only the copy made by this test is counted.
        const QStringList before = file.dir().entryList(copies, QDir::Files);
        TKestrel drv;
        {
            TKestrelPropertiesDialog dlg(drv);
            child<QLineEdit>(dlg, "edtEmuSerial")->setText(QStringLiteral("0000000000424242"));
            dlg.accept();
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            const QString said = child<QLabel>(dlg, "lblEmuState")->text();
            QVERIFY2(said.contains(QStringLiteral("прежний файл будет сохранён рядом")), qPrintable(said));
            // The same dialog is used again after its refusal. The serial that was refused is
            // still in the field, but the reset takes precedence, so the second accept succeeds.
            child<QCheckBox>(dlg, "chbEmuReset")->setChecked(true);
            dlg.accept();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QStringList kept = file.dir().entryList(copies, QDir::Files);
        for (const QString &earlier : before)
            kept.removeOne(earlier);
        // Exactly one new copy must appear: none would break the promise in the message, and two
        // would mean that the file was set aside twice.
        QCOMPARE(kept.size(), 1);
        const QString copy = file.dir().filePath(kept.first());
        QVERIFY(QFileInfo(copy).size() > 0);
        // The operator is told where, at the driver's next call.
        const kestrel::emu::StateNotices taken = kestrel::emu::takeStateNotices();
        // The records taken are handed back as shown once their text is in hand, so that this
        // notice does not turn up in a later test.
        kestrel::emu::stateNoticesShown(taken.records);
        const QString notice = taken.text;
        QVERIFY2(notice.contains(QStringLiteral("прежний сохранён как %1").arg(copy)), qPrintable(notice));
        // Removes the copy, so that no later search for damaged files finds it.
        QVERIFY(QFile::remove(copy));
        Control::reset();
    }

    // Every entry of the model list says which profile it is: the reported name, the id and
    // what sets it apart; no two read the same.
    void modelEntriesAreDistinct()
    {
        TKestrel drv;
        TKestrelPropertiesDialog dlg(drv);
        auto *model = child<QComboBox>(dlg, "cbEmuModel");
        const QStringList ids = kestrel::emu::profileIds();
        QCOMPARE(model->count(), ids.size());
        QSet<QString> seen;
        for (int i = 0; i < model->count(); ++i) {
            const QString text = model->itemText(i);
            // The item's data is the profile id, the same key the other tests give to findData(),
            // and each must lead to a known profile.
            const kestrel::emu::ModelProfile *p = kestrel::emu::findProfile(model->itemData(i).toString());
            QVERIFY(p);
            QVERIFY2(text.startsWith(p->name + QStringLiteral(" (") + p->id + QStringLiteral("): ")), qPrintable(text));
            // The 5 counts the fixed characters around the name and the id: two in " (" and three
            // in "): ". With a name of 4 and an id of 2 the prefix takes 11, so the text needs at
            // least 12.
            QVERIFY2(text.size() > p->name.size() + p->id.size() + 5, qPrintable(text)); // a feature follows
            QVERIFY2(!seen.contains(text), qPrintable(text));
            seen.insert(text);
        }
        // The profiles that report one name still differ after it.
        for (const char *id : {"fm", "fm-taxlock", "usb", "mainboard", "tables20"})
            QVERIFY(model->findData(QString::fromLatin1(id)) >= 0);
    }

    // An empty serial blocks OK, but ticking the factory reset lifts the block, because the
    // entered serial is then not used.
    void emulatorSerialMustBeDigits()
    {
        TKestrel drv;
        TKestrelPropertiesDialog dlg(drv);
        child<QLineEdit>(dlg, "edtEmuSerial")->setText(QString());
        QVERIFY(!okButton(dlg)->isEnabled());
        child<QCheckBox>(dlg, "chbEmuReset")->setChecked(true);
        QVERIFY(okButton(dlg)->isEnabled());
    }

    // The installed dialog through ShowProperties, with a driver worker (the programs' one
    // worker type) calling the same object all along: it is answered while the dialog is up,
    // and the change at OK (another model, the register and the driver moved to COM5 together)
    // is one step to it: each answer comes from the old port and model or from the new ones.
    void workerGoesOnAndSeesTheChangeAtOnce()
    {
        using kestrel::emu::Control;
        // ShowProperties() opens whatever dialog is installed, so this has to come before the
        // call; the guard takes it out again.
        kestrel::installDialogs();
        // Declared before the driver and its worker, so it runs after the worker has stopped.
        const auto restore = qScopeGuard([] {
            kestrel::setPropertiesDialog({});
            kestrel::saveEmulatorBinding(kestrel::EmulatorBinding());
            kestrel::applyEmulatorBinding(kestrel::EmulatorBinding());
            kestrel::saveSettings(kestrel::DriverSettings());
            Control::setProfile(QStringLiteral("standard"));
        });
        TKestrel drv;
        struct Answer { int code, com, model; };
        // Guards the list, which the worker appends to while the GUI thread reads its size.
        QMutex mutex;
        QList<Answer> answers;
        const auto count = [&] { QMutexLocker l(&mutex); return answers.size(); };
        TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *Sender) {
            while (!Sender->Terminated()) {
                {
                    // Holds the driver for the call and both property reads, so that the three
                    // values belong to one moment. Without it the dialog's OK could fall between
                    // them and give a mixed answer such as the new port with the old model.
                    const TKestrel::SequenceLock lock(drv);
                    const int code = drv.GetDeviceMetrics();
                    const Answer a{code, drv.ComNumber.value(), drv.UModel.value()};
                    QMutexLocker l(&mutex);
                    answers << a;
                }
                QThread::usleep(200); // the lock is not a fair one: leave the GUI thread its turn
            }
        }));
        worker->start();
        // At least one answer from the old port and model must exist before the dialog opens, or
        // the order checked at the end would have no beginning.
        QVERIFY(QTest::qWaitFor([&] { return count() > 0; }));
        qsizetype beforeDialog = 0, beforeOk = 0, afterOk = 0;
        // ShowProperties() does not return until the dialog closes, so the edits are queued
        // beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dlg = qobject_cast<TKestrelPropertiesDialog *>(w)) {
                    beforeDialog = count();
                    // The wait keeps processing events, so the dialog stays alive meanwhile. Its
                    // result is not used here; the counts are compared after the worker has
                    // stopped.
                    QTest::qWaitFor([&] { return count() >= beforeDialog + 5; });
                    auto *model = dlg->findChild<QComboBox *>(QStringLiteral("cbEmuModel"));
                    model->setCurrentIndex(model->findData(QStringLiteral("type2")));
                    dlg->findChild<QComboBox *>(QStringLiteral("cbEmuComNumber"))->setCurrentIndex(4);
                    dlg->findChild<QComboBox *>(QStringLiteral("cbComNumber"))->setCurrentIndex(4);
                    beforeOk = count();
                    dlg->accept();
                }
        });
        QCOMPARE(drv.ShowProperties(), 0);
        afterOk = count();
        QVERIFY(QTest::qWaitFor([&] { return count() >= afterOk + 5; }));
        worker->Terminate();
        // Once the worker has finished nobody else writes to the list, so it is read below without
        // the mutex.
        worker->WaitFor();

        QVERIFY2(beforeOk >= beforeDialog + 5, "no answer while the dialog was up");
        bool changed = false;
        for (const Answer &a : std::as_const(answers)) {
            QCOMPARE(a.code, 0);
            // Only two combinations are allowed: COM1 with model 37 and COM5 with model 16. A run
            // of 1/37, 1/37, 5/16 passes, while 5/37, 1/16 or a return to COM1 after COM5 fails.
            if (a.com == 5) {
                QCOMPARE(a.model, 16);
                changed = true;
            } else {
                QVERIFY(!changed); // never back to the old link
                QCOMPARE(a.com, 1);
                QCOMPARE(a.model, 37);
            }
        }
        // Without this a run in which the change never reached the worker would pass, as each of
        // its answers would be a valid old one.
        QVERIFY(changed);
    }

    void installedDialogAnswersShowProperties()
    {
        kestrel::installDialogs();
        const auto restore = qScopeGuard([] {
            kestrel::setPropertiesDialog({});
            kestrel::saveSettings(kestrel::DriverSettings());
        });
        TKestrel drv;
        drv.Timeout = 1000;
        // Has to be queued before ShowProperties(), which blocks; the lambda then finds the open
        // dialog among the top-level widgets and accepts it.
        QTimer::singleShot(0, this, []() {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dlg = qobject_cast<TKestrelPropertiesDialog *>(w)) {
                    dlg->findChild<QSpinBox *>(QStringLiteral("seTimeout"))->setValue(2500);
                    dlg->accept();
                }
        });
        QCOMPARE(drv.ShowProperties(), 0);
        // The timeout goes from 1000 to 2500 on the caller's own object, which shows that the
        // installed dialog works on the driver that opened it.
        QCOMPARE(int(drv.Timeout), 2500);
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// class is declared in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestPropertiesDialog)
#include "tst_PropertiesDialog.moc"
