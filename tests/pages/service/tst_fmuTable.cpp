// The device tables page against the emulated register: field lines of text and number fields,
// writing a text into a number field, the refused default value, the confirmation of
// "Инициализировать таблицы", and the table file round trip.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/service/fmuTable.h"
#include "shell/core/untDriver.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

// Each test sets up a TfmTable page through its own widgets, clicks one of its buttons and checks
// the outcome straight after the click. The outcome is read from up to three places: the page's
// memo and value box, the result code left in Driver(), and the cell the emulator holds, reached
// through Control. place() selects the cell that the next read or write works on. Where a test
// needs a known start it seeds the cell with Control::setTableValue() first, and a message box
// gets its answer before the click that opens it.
class tst_fmuTable : public PageTest
{
    Q_OBJECT

    static void place(TfmTable &page, int table, int row, int field)
    {
        page.seTableNumber->setValue(table);
        page.seRowNumber->setValue(row);
        page.seFieldNumber->setValue(field);
    }

private Q_SLOTS:
    void defaults()
    {
        TfmTable page;
        QCOMPARE(page.windowTitle(), QStringLiteral("Таблицы"));
        QCOMPARE(page.seTableNumber->value(), 1);
        // fortyDigitsRefused() writes this initial text without typing anything, so it depends on
        // this default.
        QCOMPARE(page.edtValue->text(), QStringLiteral("0123456789012345678901234567890123456789"));
    }

    void tableStructure()
    {
        TfmTable page;
        place(page, 4, 1, 1);
        page.btnGetTableStruct->click();
        QCOMPARE(memoLines(page.Memo), QStringList({QStringLiteral("Название таблицы: Текст в чеке"),
                                                     QStringLiteral("Количество рядов: 14"),
                                                     QStringLiteral("Количество полей: 1")}));
        // The memo still holds the three lines of table 4, so finding it empty shows that a failed
        // request also clears the previous answer.
        page.seTableNumber->setValue(99);
        page.btnGetTableStruct->click();
        QVERIFY(page.Memo->toPlainText().isEmpty());
        QCOMPARE(Driver().ResultCode.value(), rc::NoTable);
    }

    void readTextField()
    {
        TfmTable page;
        place(page, 4, 1, 1);
        page.btnReadTable->click();
        QCOMPARE(memoLines(page.Memo), QStringList({QStringLiteral("Название поля: Строка"), QStringLiteral("Тип поля: строка"),
                                                     QStringLiteral("Размер поля: 48")}));
        QCOMPARE(page.edtValue->text(), QStringLiteral("ООО \"ОРВЕЛЛА\""));
    }

    // "Значение:" shows a value longer than the field from its start: the page's own sample and
    // a text read from the register.
    void valueOpensAtItsStart()
    {
        // 20 characters plus 27 make 47, which fits the field size of 48 that readTextField()
        // sees.
        const QString text = QStringLiteral("Начало текста поля, ") + QString(27, QLatin1Char('x'));
        Control::setTableValue(4, 1, 1, text);
        TfmTable page;
        page.resize(500, 300);
        page.show();
        // The width compared below is the laid-out one, so the page has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.edtValue->cursorPosition(), 0);
        place(page, 4, 1, 1);
        page.btnReadTable->click();
        QCOMPARE(page.edtValue->text(), text);
        // Without this the cursor check would prove little: a text that fits is visible from its
        // start wherever the cursor stands.
        QVERIFY(page.edtValue->fontMetrics().horizontalAdvance(text) > page.edtValue->width());
        // QLineEdit::setText() leaves the cursor at the end, so the page has to move it back after
        // filling the box.
        QCOMPARE(page.edtValue->cursorPosition(), 0);
    }

    // Values of 2^31 and above stay unsigned.
    void readNumberField()
    {
        // Taken as a signed 32-bit number this would read as -1294967296.
        Control::setTableValue(17, 1, 12, qint64(3000000000));
        TfmTable page;
        place(page, 17, 1, 12);
        page.btnReadTable->click();
        QCOMPARE(memoLines(page.Memo), QStringList({QStringLiteral("Название поля: Печать реквизитов чека"),
                                                     QStringLiteral("Тип поля: число"), QStringLiteral("Размер поля: 4"),
                                                     QStringLiteral("Мин. значение: 0"),
                                                     QStringLiteral("Макс. значение: 4294967295")}));
        QCOMPARE(page.edtValue->text(), QStringLiteral("3000000000"));
        page.btnGetFieldStruct->click();
        // The same five lines again: the structure request replaces the memo's text, where
        // appending would give ten.
        QCOMPARE(memoLines(page.Memo).size(), 5);
    }

    void writeTextToNumberField()
    {
        TfmTable page;
        place(page, 1, 1, 11);
        page.edtValue->setText(QStringLiteral("8"));
        page.btnWriteTable->click();
        QCOMPARE(Control::tableValue(1, 1, 11).toInt(), 8);
        // A write lists the field's structure too, in a layout of its own; the uneven indents are
        // part of the comparison.
        QCOMPARE(memoLines(page.Memo),
                 QStringList({QStringLiteral("Структура поля:"), QStringLiteral("    Название поля: Яркость печати"),
                              QStringLiteral("Тип поля: число"), QStringLiteral("    Размер поля: 1"),
                              QStringLiteral("Мин. значение: 0"), QStringLiteral("Макс. значение: 10")}));
        QCOMPARE(page.edtValue->text(), QStringLiteral("8"));
    }

    // The default forty digits are refused, never wrapped: nothing shown, nothing changed.
    void fortyDigitsRefused()
    {
        TfmTable page;
        place(page, 17, 1, 12);
        // Nothing is typed first: the value box still holds its initial forty digits, far above
        // the field's maximum of 4294967295.
        page.btnWriteTable->click();
        QCOMPARE(Driver().ResultCode.value(), rc::BadParams);
        QVERIFY(page.Memo->toPlainText().isEmpty());
        QCOMPARE(page.edtValue->text(), QStringLiteral("0123456789012345678901234567890123456789"));
        // This is the cell's initial value, 524287. readNumberField() puts 3000000000 into the
        // same cell, so the check relies on each test starting with fresh tables.
        QCOMPARE(Control::tableValue(17, 1, 12).toLongLong(), 0x7FFFF);
    }

    void initTableAsksFirst()
    {
        // 9 differs from the initial 3, so the cell tells whether the initialization ran.
        Control::setTableValue(1, 1, 11, 9);
        TfmTable page;
        // Cleared after the page is built, so that the list holds only what the clicks cause.
        Control::clearCalls();
        m_env->boxes->answer(QMessageBox::No);
        page.btnInitTable->click();
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.at(0).caption, QStringLiteral("Инициализировать таблицы"));
        QCOMPARE(m_env->boxes->shown.at(0).text, QStringLiteral("Вы уверены?"));
        QCOMPARE(m_env->boxes->shown.at(0).icon, QMessageBox::Warning);
        // After "No" not a single call may reach the driver, InitTable or other.
        QVERIFY(Control::calls().isEmpty());
        QCOMPARE(Control::tableValue(1, 1, 11).toInt(), 9);
        m_env->boxes->answer(QMessageBox::Yes);
        page.btnInitTable->click();
        QCOMPARE(Control::calls(Op::InitTable).size(), 1);
        QCOMPARE(Control::tableValue(1, 1, 11).toInt(), 3);
    }

    // Export, change, import restores; a file with one bad line changes nothing.
    void exportChangeImport()
    {
        QTemporaryDir dir;
        TfmTable page;
        // Stands in for the file dialog, which would wait for an operator. The lambda refers to
        // dir, which is declared before the page and so outlives it.
        page.SaveDialog = [&dir](QWidget *) { return dir.filePath(QStringLiteral("tables.csv")); };
        page.btnOpenFile->click();
        QCOMPARE(page.edtFileName->text(), dir.filePath(QStringLiteral("tables.csv")));
        page.btnExportTables->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QFile file(page.edtFileName->text());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray exported = file.readAll();
        file.close();
        // The export must leave out row 30 of table 2, field 1.
        QVERIFY(!exported.contains("\r\n2;30;1;"));

        place(page, 4, 2, 1);
        page.edtValue->setText(QStringLiteral("Другой текст"));
        page.btnWriteTable->click();
        page.btnImportTables->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(Control::tableValue(4, 2, 1).toString(), QStringLiteral("Добро пожаловать!"));

        // The page still has table 4, row 2, field 1 and the other text set, so this click undoes
        // the import and gives the next one something to restore.
        page.btnWriteTable->click();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The added line gives field 11 of table 1 the value 11, above its maximum of 10. It comes
        // after all the good lines, so an import that applied lines as it read them would already
        // have restored the text.
        file.write(exported + "1;1;11;11\r\n");
        file.close();
        page.btnImportTables->click();
        QVERIFY(Driver().ResultCode.value() < 0);
        QCOMPARE(Control::tableValue(4, 2, 1).toString(), QStringLiteral("Другой текст"));
    }
};

QTEST_MAIN(tst_fmuTable)
#include "tst_fmuTable.moc"
