// The driver's device-tables dialog over the emulated register's tables.

#include "support/EmulatorFixture.h"
#include "support/ViewFit.h"

#include "kestrel/DriverDialogs.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/dialogs/TablesDialog.h"
#include "kestrel/emulator/EmuControl.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace kestrel;
using emu::Control;

// Drives the dialog through its own selection and grid methods and compares what its cells show
// with the register's profile, the commands the emulator recorded and the table values it holds.
// The grid has one line per row and field of the chosen table, so tests find a cell through
// gridLine. Tests that build the dialog themselves declare the TKestrel first, so the dialog is
// destroyed before the driver it uses. The emulator is reset before each test, and cleanup
// requires that no window outlived it.
class TestTablesDialog : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

private Q_SLOTS:
    void init() { EmulatorFixture::reset(); }
    void cleanup()
    {
        // Done before the window check, because a failing QCOMPARE returns from cleanup at once
        // and the dialog hook would stay set for the next test.
        setTablesDialog(nullptr);
        // topLevelWidgets also lists hidden windows, so a dialog that was closed but never deleted
        // fails here.
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void listsEveryTableWithItsFields()
    {
        TKestrel drv;
        TKestrelTablesDialog dlg(drv);
        // The expected numbers are read from the model's profile, so a table added there needs no
        // change to this comparison.
        const emu::ModelProfile &profile = *emu::findProfile(QStringLiteral("standard"));
        QCOMPARE(dlg.tableNumbers(), profile.tables.keys());
        QCOMPARE(dlg.lbTables->item(0)->text(), QStringLiteral("1. Тип и режим кассы"));
        // The dialog selects the first table while it is built; selectTable has not been called
        // yet.
        QCOMPARE(dlg.currentTable(), 1);

        // Table 2: 30 rows of a number and a text field.
        QVERIFY(dlg.selectTable(2));
        // One line per row and field: 30 rows times 2 fields gives 60.
        QCOMPARE(dlg.grid->rowCount(), 60);
        const int pass = dlg.gridLine(30, 1);
        const int name = dlg.gridLine(30, 2);
        // Checked before any cell is read: item() returns null for a line outside the grid, and
        // the lambda below dereferences it.
        QVERIFY(pass >= 0 && name >= 0);
        auto cell = [&](int line, int col) { return dlg.grid->item(line, col)->text(); };
        QCOMPARE(cell(pass, TKestrelTablesDialog::colName), QStringLiteral("Пароль"));
        QCOMPARE(cell(pass, TKestrelTablesDialog::colType), QStringLiteral("число"));
        QCOMPARE(cell(pass, TKestrelTablesDialog::colSize), QStringLiteral("4"));
        QCOMPARE(cell(pass, TKestrelTablesDialog::colMax), QStringLiteral("99999999"));
        // The register never answers a password: the editor shows none.
        QCOMPARE(cell(pass, TKestrelTablesDialog::colValue), QStringLiteral("0"));
        QCOMPARE(cell(name, TKestrelTablesDialog::colType), QStringLiteral("строка"));
        // A text field has no lower limit, so the cell is empty rather than 0.
        QCOMPARE(cell(name, TKestrelTablesDialog::colMin), QString());
        QCOMPARE(cell(name, TKestrelTablesDialog::colValue), QStringLiteral("СИС.АДМИНИСТРАТОР"));
        // Only the value can be edited.
        QVERIFY(dlg.grid->item(pass, TKestrelTablesDialog::colValue)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(dlg.grid->item(pass, TKestrelTablesDialog::colName)->flags() & Qt::ItemIsEditable));
        QVERIFY(!dlg.selectTable(200));
    }

    // At its opening size, with a desktop session's font, every table shows its columns in view,
    // the value last and whole, and the list shows every table's name whole.
    void everyTableFitsAtTheOpeningSize()
    {
        const QFont oldFont = QApplication::font();
        // The application font is shared by the whole process. The guard puts it back even when a
        // failed check returns early, so later tests keep their own font.
        const auto restore = qScopeGuard([oldFont] { QApplication::setFont(oldFont); });
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        TKestrel drv;
        TKestrelTablesDialog dlg(drv);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QStringList cuts = ViewCuts(dlg.lbTables, QStringLiteral("list"));
        for (int number : dlg.tableNumbers()) {
            QVERIFY(dlg.selectTable(number));
            // Lets layout work queued by the new selection finish, so that the widths measured
            // next are the ones a user would see.
            QApplication::processEvents();
            const QString table = QString::number(number);
            cuts << ViewCuts(dlg.grid, table);
            const int value = dlg.grid->columnWidth(TKestrelTablesDialog::colValue);
            for (int line = 0; line < dlg.grid->rowCount(); ++line) {
                const QModelIndex index = dlg.grid->model()->index(line, TKestrelTablesDialog::colValue);
                // A value whose size hint is wider than its column is drawn shortened: a hint of
                // 130 pixels in a column of 120 counts as cut.
                if (dlg.grid->sizeHintForIndex(index).width() > value)
                    cuts << QStringLiteral("%1: value \"%2\" cut").arg(table, index.data().toString());
            }
        }
        // Lines of one table with equal values give the same message, so one of each is kept
        // before the first ten are reported.
        cuts.removeDuplicates();
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.mid(0, 10).join(QLatin1Char('\n'))));
    }

    // The caller's own properties stay as they were.
    void leavesTheCallersPropertiesAlone()
    {
        TKestrel drv;
        // Values that differ from what the dialog works on, table 1, row 1 and the text 5, so that
        // any property it leaves overwritten shows up.
        drv.TableNumber = 7;
        drv.RowNumber = 3;
        drv.ValueOfFieldString = QStringLiteral("mine");
        {
            // The inner scope destroys the dialog before the comparisons, so properties put back
            // as late as its destructor count as restored.
            TKestrelTablesDialog dlg(drv);
            QVERIFY(dlg.selectTable(1));
            QCOMPARE(dlg.editValue(1, 1, QStringLiteral("5")), 0);
        }
        QCOMPARE(drv.TableNumber.value(), 7);
        QCOMPARE(drv.RowNumber.value(), 3);
        QCOMPARE(drv.ValueOfFieldString.value(), QStringLiteral("mine"));
    }

    void editingWritesTheValue_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown"); // the cell afterwards: what the register holds
        QTest::newRow("number") << 1 << 1 << 1 << "12" << 0 << "12";
        // For refused input the last column is the value from before the edit: 1 for this field,
        // an empty text for the row with 49 characters.
        QTest::newRow("number above MAX") << 1 << 1 << 1 << "100" << rc::BadParams << "1";
        QTest::newRow("not a number") << 1 << 1 << 1 << "abc" << rc::BadParams << "1";
        QTest::newRow("text") << 4 << 3 << 1 << "СПАСИБО ЗА ПОКУПКУ" << 0 << "СПАСИБО ЗА ПОКУПКУ";
        QTest::newRow("text too long") << 4 << 3 << 1 << QString(49, QLatin1Char('x')) << rc::BadParams << "";
    }
    void editingWritesTheValue()
    {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, shown);
        TKestrel drv;
        TKestrelTablesDialog dlg(drv);
        QVERIFY(dlg.selectTable(table));
        const int line = dlg.gridLine(row, field);
        QVERIFY(line >= 0);
        // Typed into the cell, as the user does.
        dlg.grid->item(line, TKestrelTablesDialog::colValue)->setText(text);
        // Refused values reach the register too, which makes the decision. The count of one also
        // proves that putting the old text back into the cell, itself a change of the item, does
        // not send a second write.
        QCOMPARE(Control::calls(Op::WriteTable).size(), 1);
        QCOMPARE(Control::calls(Op::WriteTable).last().code, code);
        QCOMPARE(dlg.grid->item(line, TKestrelTablesDialog::colValue)->text(), shown);
        QCOMPARE(Control::tableValue(table, row, field).toString(), shown);
        if (code)
            QCOMPARE(dlg.lblStatus->text(), QStringLiteral("Ошибка %1: %2").arg(code).arg(rc::text(code)));
        else
            QCOMPARE(dlg.lblStatus->text(), QStringLiteral("Значение записано"));
    }

    void noLinkShowsTheError()
    {
        // The register is removed before the dialog exists, because the dialog reads the tables
        // while it is being built.
        Control::setPresent(emu::MainDevice, false);
        TKestrel drv;
        TKestrelTablesDialog dlg(drv);
        QVERIFY(dlg.tableNumbers().isEmpty());
        QCOMPARE(dlg.grid->rowCount(), 0);
        QVERIFY(dlg.lblStatus->text().startsWith(QStringLiteral("Ошибка %1").arg(rc::NoLink)));
        Control::setPresent(emu::MainDevice, true);
    }

    // ShowTablesDlg through the installed dialog: modal, closed here, result 0.
    void showTablesDlgRunsTheModalDialog()
    {
        installDialogs();
        TKestrel drv;
        bool seen = false;
        // Queued before the blocking call below, so it runs inside the modal dialog's own event
        // loop. Without it nothing would close the dialog and the test would hang.
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TKestrelTablesDialog *>(QApplication::activeModalWidget());
            // Requires a filled table list, so an empty dialog of the right type does not pass.
            seen = dlg && dlg->tableNumbers().size() > 20;
            if (dlg)
                dlg->reject();
        });
        // The dialog was rejected, yet the result is 0: closing it is not reported as an error.
        QCOMPARE(drv.ShowTablesDlg(), 0);
        QVERIFY(seen);
        QCOMPARE(drv.ResultCode.value(), 0);
    }
};

// The dialog needs widgets, so this main creates a QApplication.
QTEST_MAIN(TestTablesDialog)
#include "tst_TablesDialog.moc"
