// The extended service page against the emulated register: service writes with the service
// password and the operator's password back afterwards, the presets and where they stop, the
// raw service commands, the board's version and the FN's OSU support.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/service/fmuExtendedService.h"
#include "shell/core/ParamsStore.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

// Drives the service page by pressing its buttons and reads the effects back from the emulated
// register. `Control` sets the starting state, such as a profile, a table value or a forced
// result, and afterwards gives the calls made and the values held. `Driver()` is shared with the
// page, so its `ResultCode` and `Password` show how the last press ended. Tests with a `_data`
// twin run once for each of its rows.
class tst_fmuExtendedService : public PageTest
{
    Q_OBJECT

    static QStringList tableWrites()
    {
        // The log keeps the order of the calls, and the detail names table, row and field but not
        // the value written. Values therefore have to be checked separately with
        // `Control::tableValue`.
        QStringList r;
        for (const auto &call : Control::calls(Op::WriteTable))
            r << call.detail;
        return r;
    }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(10));
        auto *page = fm.Pages()->PageByClass<TfmExtendedService>();
        // `QVERIFY` leaves the test on failure, so the null pointer of a missing page is not used
        // below.
        QVERIFY(group && page);
        QVERIFY(group->isAncestorOf(page));
        QCOMPARE(page->windowTitle(), QStringLiteral("Расширенное"));
        // The index of an entry doubles as the value written: the logging rows of `serviceWrites`
        // select index 2 or 3 and expect 2 or 3 in field 15. Reordering the entries would change
        // what the register gets.
        QCOMPARE(page->cbLogSettings->count(), 4);
        QCOMPARE(page->cbLogSettings->itemText(2), QStringLiteral("2 - По сети "));
    }

    void serviceWrites_data()
    {
        // `logIndex` matters only to the button that writes the logging setting; the other rows
        // leave it at 0. `field` is a field of table 10, row 1.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("logIndex");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("logging by network") << "btnWriteLogSettings" << 2 << 15 << 2;
        QTest::newRow("logging to SD") << "btnWriteLogSettings" << 3 << 15 << 3;
        QTest::newRow("workaround on") << "btnFNBugOn" << 0 << 14 << 1;
        QTest::newRow("narrow tape") << "btnNarrowTape" << 0 << 7 << 1;
        QTest::newRow("wide tape") << "btnWideTape" << 0 << 7 << 0;
        QTest::newRow("FN timeout 30") << "btnFNTimeout30" << 0 << 10 << 30;
        QTest::newRow("sensor lowered") << "btnLowerSensor" << 0 << 11 << 50;
        QTest::newRow("sensor normal") << "btnNormalSensor" << 0 << 11 << 130;
    }
    // The field first gets a value other than the expected one, or a button that writes nothing
    // would pass. An expected 0 starts from 1, an expected 1 from 0, and the others (2, 3, 30, 50,
    // 130) from 60.
    void serviceWrites()
    {
        QFETCH(QString, button);
        QFETCH(int, logIndex);
        QFETCH(int, field);
        QFETCH(int, value);
        // A value the register does not hold yet.
        Control::setTableValue(10, 1, field, value == 0 ? 1 : value == 1 ? 0 : 60);
        TfmExtendedService page;
        page.cbLogSettings->setCurrentIndex(logIndex);
        // An operator's password that the test picks itself shows that the page puts back what it
        // found.
        Driver().Password = 3;

        clickButton(page, button.toLatin1().constData());
        QCOMPARE(Control::tableValue(10, 1, field).toInt(), value);
        QCOMPARE(int(Driver().Password), 3);
        QCOMPARE(int(Driver().ResultCode), 0);
        // Exactly one write is allowed, so a press that touches a neighbouring field as well fails
        // here.
        QCOMPARE(tableWrites(), QStringList{QStringLiteral("Table=10 Row=1 Field=%1").arg(field)});

        // A refused write: the password is back all the same, the value stays.
        Control::setTableValue(10, 1, field, value == 0 ? 1 : value == 1 ? 0 : 60);
        Control::injectResult(Op::WriteTable, rc::BadParams);
        clickButton(page, button.toLatin1().constData());
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        QCOMPARE(int(Driver().Password), 3);
        // The field was moved off `value` again before this press, so finding `value` here would
        // mean that the refused write went through.
        QVERIFY(Control::tableValue(10, 1, field).toInt() != value);
        // Neither the write nor the refusal opens a box; the outcome is left in `ResultCode`
        // alone.
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void servicePasswordIsASetting()
    {
        // Another service password than the register's: the register refuses the write.
        OpenParamsKey(true)->setValue(QStringLiteral("Service/TablePassword"), 7);
        TfmExtendedService page;
        clickButton(page, "btnFNTimeout30");
        QCOMPARE(int(Driver().ResultCode), rc::WrongPassword);
        // The 7 from the settings must not stay in the driver after the refusal, or the next
        // operator command would go out with it.
        QCOMPARE(int(Driver().Password), 1);
        // The setting outlives the page object, so it is taken out again for the tests that
        // follow.
        OpenParamsKey(true)->remove(QStringLiteral("Service/TablePassword"));
    }

    void presets_data()
    {
        // The four numbers are the values expected in table 1 field 16, table 17 field 56, and
        // table 8 fields 2 and 24, each in row 1.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("compact");
        QTest::addColumn<int>("table8field2");
        QTest::addColumn<int>("table8field24");
        QTest::newRow("classic") << "btnClassicPrint" << 1 << 0 << 1 << 5;
        QTest::newRow("compact") << "btnCompactPrint" << 3 << 6 << 5 << 5;
    }
    void presets()
    {
        QFETCH(QString, button);
        QFETCH(int, font);
        QFETCH(int, compact);
        QFETCH(int, table8field2);
        QFETCH(int, table8field24);
        TfmExtendedService page;
        clickButton(page, button.toLatin1().constData());
        QCOMPARE(int(Driver().ResultCode), 0);
        // Both presets make the same number of writes and differ in the values. A write added to
        // or dropped from a preset has to be matched here, and the first and last entries below
        // pin the ends of the sequence.
        QCOMPARE(tableWrites().size(), 28);
        QCOMPARE(tableWrites().first(), QStringLiteral("Table=1 Row=1 Field=16"));
        QCOMPARE(tableWrites().last(), QStringLiteral("Table=8 Row=1 Field=24"));
        QCOMPARE(Control::tableValue(1, 1, 16).toInt(), font);
        QCOMPARE(Control::tableValue(17, 1, 56).toInt(), compact);
        QCOMPARE(Control::tableValue(8, 1, 2).toInt(), table8field2);
        QCOMPARE(Control::tableValue(8, 1, 24).toInt(), table8field24);
    }

    void classicPresetStopsAtTheFirstRefusal()
    {
        // Older firmware has no field 56 in table 17.
        Control::setProfile(QStringLiteral("oldfirmware"));
        // Starts from 3, the font of the compact preset, so the 1 read back below can only come
        // from this preset's own first write.
        Control::setTableValue(1, 1, 16, 3);
        TfmExtendedService page;
        clickButton(page, "btnClassicPrint");
        QCOMPARE(int(Driver().ResultCode), rc::NoTable);
        // The log ends after three writes, where a full preset makes 28. Nothing is rolled back
        // and nothing is tried after the refusal.
        QCOMPARE(tableWrites(), (QStringList{QStringLiteral("Table=1 Row=1 Field=16"), QStringLiteral("Table=1 Row=1 Field=29"),
                                             QStringLiteral("Table=17 Row=1 Field=18")}));
        // The writes before stay.
        QCOMPARE(Control::tableValue(1, 1, 16).toInt(), 1);
        // The early stop must still leave the button enabled, so that the preset can be run again.
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnClassicPrint"))->isEnabled());
    }

    void rawCommands_data()
    {
        // `command` is the whole command text expected in the log. Switching 100 Mbit on and off
        // shares `FE 0E`, so those two rows expect the same text.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::newRow("SD format") << "btnFormatSD" << "FE 04" << 0;
        QTest::newRow("last document date") << "btnSetLastFDDate" << "FE E2" << 0;
        QTest::newRow("100 Mbit on") << "btn100MbitOn" << "FE 0E" << 0;
        QTest::newRow("100 Mbit off") << "btn100MbitOff" << "FE 0E" << 0;
    }
    void rawCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        QFETCH(int, code);
        TfmExtendedService page;
        clickButton(page, button.toLatin1().constData());
        QCOMPARE(int(Driver().ResultCode), code);
        const auto calls = Control::calls(Op::ExchangeBytes);
        // One press sends one raw exchange. The size is checked before `first()`, which must not
        // be called on an empty list.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().detail, QStringLiteral("Command=") + command);
        // The last-document-date value never shows in the status panel.
        QVERIFY(!QString(Driver().ECRInput).contains(QStringLiteral("4B 45 53 54")));
    }

    // The command itself succeeds, and only the next request finds the register gone.
    // `GetECRStatus` returns its result code directly, so `NoLink` before the power cycle and 0
    // after it show both the loss and the return of the link.
    void dfuModeDropsTheLink()
    {
        TfmExtendedService page;
        clickButton(page, "btnDFUMode");
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(Driver().GetECRStatus(), rc::NoLink);
        Control::powerCycle();
        QCOMPARE(Driver().GetECRStatus(), 0);
    }

    void boardVersion_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("with the board") << "standard" << "2.05" << 0;
        QTest::newRow("without") << "legacy" << "" << rc::Unsupported;
    }
    void boardVersion()
    {
        QFETCH(QString, profile);
        QFETCH(QString, text);
        QFETCH(int, code);
        Control::setProfile(profile);
        TfmExtendedService page;
        // Text left from an earlier reading makes the clearing visible: in the refused row the
        // field must end up empty, not still showing `old`.
        page.edtFwVersion->setText(QStringLiteral("old"));
        clickButton(page, "btnFwVersion");
        QCOMPARE(page.edtFwVersion->text(), text);
        QCOMPARE(int(Driver().ResultCode), code);
    }

    void osuSupport()
    {
        TfmExtendedService page;
        clickButton(page, "btnOSUSupport");
        QCOMPARE(page.edtOSUSupport->text(), QStringLiteral("0x00, ФН поддерживает ОСУ, режим ОСУ не активен"));
        // Forces a refusal on the same page, whose field still holds the text of the first press.
        // That text has to go, since it would pass for the answer to the second request.
        Control::injectResult(Op::FNGetOSUSupportStatus, 51);
        clickButton(page, "btnOSUSupport");
        QCOMPARE(page.edtOSUSupport->text(), QString());
        QCOMPARE(int(Driver().ResultCode), 51);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }
};

// Supplies `main` with an application object, which widgets need. The moc file is included below
// because the `Q_OBJECT` class is declared in a .cpp file.
QTEST_MAIN(tst_fmuExtendedService)
#include "tst_fmuExtendedService.moc"
