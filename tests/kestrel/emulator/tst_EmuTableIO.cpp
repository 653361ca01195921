// The register's tables through the driver: the write rules for number fields, passwords that
// never come back, the profile whose tables end at 20, and ExportTables / ImportTables (all or
// nothing, every line checked first, file errors negative).

#include "support/DriverTest.h"
#include "common/Cp1251.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuTableIO.h"

#include <QFile>
#include <QTest>

using namespace kestrel;
using emu::Control;
namespace tableio = kestrel::emu::tableio;

// Exercises the register's tables from two sides: m_drv writes, reads, exports and imports them as
// a client would, while Control reads and sets the same fields directly in the emulator, so that a
// driver error cannot hide itself. File tests put a file in the fixture's directory, set FileName
// and import it; a field changed between export and import shows whether the import wrote it or
// left it alone. Code pages and quoting are also checked on the tableio functions directly,
// without going through the register.
class TestEmuTableIO : public DriverTest
{
    Q_OBJECT

    int writeText(int table, int row, int field, const QString &value)
    {
        // Only the text property is set, so for a number field the value has to be parsed from it.
        // The result code is handed back for the caller to compare.
        m_drv->TableNumber = table;
        m_drv->RowNumber = row;
        m_drv->FieldNumber = field;
        m_drv->ValueOfFieldString = value;
        return m_drv->WriteTable();
    }
    QString file(const QString &name) const { return m_fx->path() + QLatin1Char('/') + name; }
    void writeFile(const QString &name, const QByteArray &data)
    {
        // The file is flushed and closed when f goes out of scope, so an import right after this
        // call finds all the data.
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private Q_SLOTS:
    // Table 1 field 11 is a number 0..10; table 4 field 1 a text of 48 characters.
    void writeRules_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stored");
        // The last column is the field after the write, so a refused row expects the value the
        // field started with: 3 here, the company name in table 4.
        QTest::newRow("number as text") << 1 << 11 << QStringLiteral(" 7 ") << 0 << QStringLiteral("7");
        QTest::newRow("forty digits") << 1 << 11 << QStringLiteral("0123456789012345678901234567890123456789") << 51 << QStringLiteral("3");
        QTest::newRow("above max") << 1 << 11 << QStringLiteral("11") << 51 << QStringLiteral("3");
        QTest::newRow("negative") << 1 << 11 << QStringLiteral("-1") << 51 << QStringLiteral("3");
        QTest::newRow("not a number") << 1 << 11 << QStringLiteral("7a") << 51 << QStringLiteral("3");
        // Cut to 32 bits this value would be 0, which lies in 0..10 and would be accepted. The
        // refusal shows that the range is checked on the full number.
        QTest::newRow("2^32 wraps never") << 1 << 11 << QStringLiteral("4294967296") << 51 << QStringLiteral("3");
        QTest::newRow("text fits") << 4 << 1 << QString(48, QLatin1Char('x')) << 0 << QString(48, QLatin1Char('x'));
        // One character over the limit refuses the whole text; it is not cut to fit.
        QTest::newRow("text too long") << 4 << 1 << QString(49, QLatin1Char('x')) << 51 << QStringLiteral("ООО \"ОРВЕЛЛА\"");
    }
    void writeRules()
    {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, code);
        QFETCH(QString, stored);
        QCOMPARE(writeText(table, 1, field, value), code);
        QCOMPARE(Control::tableValue(table, 1, field).toString(), stored);
    }

    // A number field answers its value as text too; GetFieldStruct leaves RowNumber alone.
    void readAnswersNumbersAsText()
    {
        Control::setTableValue(1, 1, 11, 9);
        m_drv->TableNumber = 1;
        m_drv->RowNumber = 1;
        m_drv->FieldNumber = 11;
        QCOMPARE(m_drv->ReadTable(), 0);
        QCOMPARE(m_drv->ValueOfFieldString.value(), QStringLiteral("9"));
        m_drv->RowNumber = 7;
        QCOMPARE(m_drv->GetFieldStruct(), 0);
        QCOMPARE(m_drv->RowNumber.value(), 7);
    }

    // Passwords can be written but never come back through the tables.
    void passwordsAreWriteOnly()
    {
        QCOMPARE(writeText(2, 5, 1, QStringLiteral("4321")), 0);
        QCOMPARE(Control::tableValue(2, 5, 1).toInt(), 4321);
        m_drv->TableNumber = 2;
        m_drv->RowNumber = 5;
        m_drv->FieldNumber = 1;
        // Reading a password is not an error: the call succeeds and answers 0 in both value
        // properties.
        QCOMPARE(m_drv->ReadTable(), 0);
        QCOMPARE(m_drv->ValueOfFieldString.value(), QStringLiteral("0"));
        QCOMPARE(m_drv->ValueOfFieldInteger.value(), 0);
        // 4321 is 0x10E1, which is E1 10 00 00 with the lowest byte first. Those bytes must be
        // absent from ECROutput too, not just blanked in the value properties.
        QVERIFY(!m_drv->ECROutput.value().contains(QByteArray::fromHex("E1100000")));
        m_drv->FileName = file(QStringLiteral("export.csv"));
        QCOMPARE(m_drv->ExportTables(), 0);
        QFile f(m_drv->FileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.startsWith("table;row;field;value\r\n"));
        // The leading line break ties the match to the start of a line. The password field is left
        // out altogether while field 2 of the same row is exported. The import refuses password
        // lines, so an export that held one could not be loaded again.
        QVERIFY(!data.contains("\r\n2;5;1;"));
        QVERIFY(data.contains("\r\n2;5;2;КАССИР 5\r\n"));
    }

    void tablesEndAt20()
    {
        Control::setProfile(QStringLiteral("tables20"));
        m_drv->TableNumber = 20;
        QCOMPARE(m_drv->GetTableStruct(), 0);
        m_drv->TableNumber = 21;
        QCOMPARE(m_drv->GetTableStruct(), rc::NoTable);
    }

    void exportChangeImportRestores()
    {
        // A single value with a separator, quotes, a line break and a blank at the end, each of
        // which would be lost or misread without quoting.
        Control::setTableValue(4, 2, 1, QStringLiteral("a;b \"c\"\nd "));
        m_drv->FileName = file(QStringLiteral("tables.csv"));
        QCOMPARE(m_drv->ExportTables(), 0);
        Control::setTableValue(4, 2, 1, QStringLiteral("changed"));
        // 10 is itself a valid value, so the 3 found after the import can only have come from the
        // file.
        Control::setTableValue(1, 1, 11, 10);
        QCOMPARE(m_drv->ImportTables(), 0);
        QCOMPARE(Control::tableValue(4, 2, 1).toString(), QStringLiteral("a;b \"c\"\nd "));
        QCOMPARE(Control::tableValue(1, 1, 11).toInt(), 3);
    }

    // One bad line anywhere: nothing changes, and the description names the line and the reason.
    // No replacement character reaches a table: byte 98h has no character in Windows-1251, and
    // a UTF-8 file may carry the mark of a text damaged before. A quote left open is named at
    // the line its record starts, as an editor counts lines (a lone CR inside a value is one).
    void badImportChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no table") << QByteArray("99;1;1;1") << 3 << "нет таблицы 99";
        QTest::newRow("no row") << QByteArray("4;15;1;x") << 3 << "в таблице 4 нет ряда 15";
        QTest::newRow("no field") << QByteArray("1;1;31;1") << 3 << "в таблице 1 нет поля 31";
        QTest::newRow("text in a number") << QByteArray("1;1;11;x") << 3 << "значение вне диапазона 0..10";
        QTest::newRow("out of range") << QByteArray("1;1;11;11") << 3 << "значение вне диапазона 0..10";
        QTest::newRow("too long") << (QByteArray("4;1;1;") + QByteArray(49, 'x')) << 3 << "текст длиннее поля (48)";
        QTest::newRow("a password") << QByteArray("2;1;1;1") << 3 << "поле 1 таблицы 2 не загружается из файла";
        QTest::newRow("three fields") << QByteArray("4;1;1") << 3 << "ожидаются таблица, ряд, поле и значение";
        QTest::newRow("open quote") << QByteArray("4;1;1;\"x") << 3 << "кавычки не закрыты";
        QTest::newRow("stray quote") << QByteArray("4;1;1;x\"y") << 3 << "неверные кавычки";
        const QString lost = QStringLiteral("значение содержит символ, которого нет в кодовой странице ККТ");
        QTest::newRow("98h in a Windows-1251 file") << QByteArray("4;2;1;\xCA\xE0\x98\xF1\xE0") << 3 << lost;
        QTest::newRow("U+FFFD in a UTF-8 file") << QStringLiteral("4;2;1;Ка\uFFFDса").toUtf8() << 3 << lost;
        QTest::newRow("open quote after a lone CR in a value")
            << QByteArray("4;2;1;\"a\rb\"\r\n4;4;1;\"x") << 5 << "кавычки не закрыты";
        // CR LF counts as one break, so the answer is 5 again; counted as two it would be 6.
        QTest::newRow("open quote after a CR LF in a value")
            << QByteArray("4;2;1;\"a\r\nb\"\r\n4;4;1;\"x") << 5 << "кавычки не закрыты";
    }
    void badImportChangesNothing()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(int, line);
        QFETCH(QString, reason);
        writeFile(QStringLiteral("bad.csv"), "table;row;field;value\r\n4;1;1;first\r\n" + badLine + "\r\n4;3;1;last\r\n");
        m_drv->FileName = file(QStringLiteral("bad.csv"));
        QCOMPARE(m_drv->ImportTables(), rc::BadData);
        QCOMPARE(m_drv->ResultCodeDescription.value(),
                 QStringLiteral("Неверный формат данных: %1: строка %2: %3").arg(file(QStringLiteral("bad.csv"))).arg(line).arg(reason));
        QCOMPARE(Control::tableValue(4, 1, 1).toString(), QStringLiteral("ООО \"ОРВЕЛЛА\""));
        QCOMPARE(Control::tableValue(4, 3, 1).toString(), QString());
    }

    // An exported file saved again by a Windows editor, in its code page: read as Windows-1251.
    void windowsCodePageFileImports()
    {
        m_drv->FileName = file(QStringLiteral("tables.csv"));
        QCOMPARE(m_drv->ExportTables(), 0);
        QFile f(m_drv->FileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        // The replacement below needs this line exactly as it is, empty and without quotes;
        // otherwise replace() would change nothing and the failure would show up only after the
        // import.
        QVERIFY(text.contains(QStringLiteral("\r\n4;3;1;\r\n")));
        text.replace(QStringLiteral("\r\n4;3;1;\r\n"), QStringLiteral("\r\n4;3;1;Касса\r\n"));
        QByteArray cp1251;
        for (const QChar ch : text)
            cp1251 += Cp1251Byte(ch.unicode(), '\0');
        // Zero is what the conversion is given for a character without a byte in the code page, so
        // finding none shows that the whole export could be converted.
        QVERIFY(!cp1251.contains('\0'));
        writeFile(QStringLiteral("tables.csv"), cp1251);
        Control::setTableValue(4, 1, 1, QStringLiteral("changed"));
        QCOMPARE(m_drv->ImportTables(), 0);
        QCOMPARE(Control::tableValue(4, 3, 1).toString(), QStringLiteral("Касса"));
        QCOMPARE(Control::tableValue(4, 1, 1).toString(), QStringLiteral("ООО \"ОРВЕЛЛА\""));
        QCOMPARE(Control::tableValue(2, 5, 2).toString(), QStringLiteral("КАССИР 5"));
    }

    // A UTF-8 file with a stray byte is refused at the byte's line: read as Windows-1251 every
    // letter of it would become two. A Windows-1251 file in which a capital and a "»" happen to
    // form a UTF-8 character is still read in its code page.
    void codePageOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("value"); // of the last line, when the file is read
        QTest::addColumn<QString>("error");
        const QByteArray welcome = QStringLiteral("4;1;1;Добро пожаловать\r\n").toUtf8();
        const QString stray = QStringLiteral("строка %1: байт %2h не является символом UTF-8");
        QTest::newRow("in a Cyrillic value") << welcome + QStringLiteral("4;2;1;Пр").toUtf8() + "\xFF" + QStringLiteral("ивет").toUtf8()
                                             << QString() << stray.arg(3).arg(QStringLiteral("FF"));
        QTest::newRow("on a later Latin line") << welcome + "4;2;1;ok\r\n4;3;1;x\x98"
                                               << QString() << stray.arg(4).arg(QStringLiteral("98"));
        // D0 opens a two-byte UTF-8 character, but a CR follows it. The error belongs to the line
        // of the D0, not to the next one.
        QTest::newRow("a character cut by the line end") << welcome + QStringLiteral("4;2;1;абв").toUtf8() + "\xD0\r\n4;3;1;x"
                                                         << QString() << stray.arg(3).arg(QStringLiteral("D0"));
        QTest::newRow("after a line break in a value")
            << QStringLiteral("4;1;1;\"Доб\r\nро\"\r\n4;2;1;").toUtf8() + "\xC0" "x" << QString() << stray.arg(4).arg(QStringLiteral("C0"));
        // The closing "Р»" is the bytes D0 BB in Windows-1251, which are also valid UTF-8 for "л".
        // The "ООО" at the start, CE CE CE, is not valid UTF-8, so one matching pair must not
        // decide the code page.
        QByteArray cp1251 = "4;1;1;";
        for (const QChar ch : QStringLiteral("ООО «ВЕКТОР»"))
            cp1251 += Cp1251Byte(ch.unicode());
        QTest::newRow("Windows-1251 with a chance UTF-8 pair") << cp1251 << QStringLiteral("ООО «ВЕКТОР»") << QString();
        QTest::newRow("UTF-8 throughout") << QStringLiteral("4;1;1;ООО «ВЕКТОР»").toUtf8() << QStringLiteral("ООО «ВЕКТОР»") << QString();
    }
    void codePageOfTheFile()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QString why;
        const auto parsed = tableio::parse("table;row;field;value\r\n" + lines, &why);
        QCOMPARE(why, error);
        // The parser gives either records or a reason: when no error is expected, why has to stay
        // empty and a result must be there.
        QCOMPARE(parsed.has_value(), error.isEmpty());
        if (parsed)
            QCOMPARE(parsed->last().value, value);
    }

    // The whole road: an exported file with one stray byte on a line far below the first
    // Cyrillic one is refused at the byte's line, and no field changes.
    void strayByteInAnExportRefusedAtItsLine()
    {
        Control::setTableValue(4, 3, 1, QStringLiteral("abc"));
        m_drv->FileName = file(QStringLiteral("tables.csv"));
        QCOMPARE(m_drv->ExportTables(), 0);
        QFile f(m_drv->FileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray data = f.readAll();
        f.close();
        // Adding 2 steps over the CR LF to the start of the line. A failed search gives -1 + 2 =
        // 1, which the check after it catches.
        const qsizetype at = data.indexOf("\r\n4;3;1;abc\r\n") + 2;
        QVERIFY(at > 2);
        const int line = int(data.left(at).count("\r\n")) + 1;
        const int firstCyrillic = int(data.left(data.indexOf(QStringLiteral("КАССИР").toUtf8())).count("\r\n")) + 1;
        QVERIFY(firstCyrillic > 1 && firstCyrillic < line);
        // The prefix "4;3;1;" has 6 characters, so offset 8 falls between "ab" and "c", inside a
        // value of Latin letters only.
        data.insert(at + 8, '\xFF');
        writeFile(QStringLiteral("tables.csv"), data);
        // The file's line for 4;1;1 is valid in itself, so "changed" still standing there
        // afterwards shows that the import wrote nothing, not even the good lines.
        Control::setTableValue(4, 1, 1, QStringLiteral("changed"));
        Control::setTableValue(4, 3, 1, QStringLiteral("changed"));
        QCOMPARE(m_drv->ImportTables(), rc::BadData);
        QCOMPARE(m_drv->ResultCodeDescription.value(),
                 QStringLiteral("Неверный формат данных: %1: строка %2: байт FFh не является символом UTF-8")
                     .arg(m_drv->FileName.value()).arg(line));
        QCOMPARE(Control::tableValue(4, 1, 1).toString(), QStringLiteral("changed"));
        QCOMPARE(Control::tableValue(4, 3, 1).toString(), QStringLiteral("changed"));
        QCOMPARE(Control::tableValue(2, 5, 2).toString(), QStringLiteral("КАССИР 5"));
    }

    void fileErrorsAreNegative()
    {
        // QFile does not create missing directories, so the export fails on this path just as the
        // import does.
        m_drv->FileName = file(QStringLiteral("missing/none.csv"));
        QCOMPARE(m_drv->ImportTables(), rc::FileError);
        QCOMPARE(m_drv->ExportTables(), rc::FileError);
        // This file can be opened and read, but it starts with a value line instead of the header,
        // so the answer is BadData and not FileError.
        writeFile(QStringLiteral("noheader.csv"), "4;1;1;x\r\n");
        m_drv->FileName = file(QStringLiteral("noheader.csv"));
        QCOMPARE(m_drv->ImportTables(), rc::BadData);
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // Quotes are added only where the value needs them, and a quote inside is doubled. An
        // empty value stays bare, as in the "4;3;1;" line of an export.
        QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("separator") << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
        QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
        QTest::newRow("blank at end") << QStringLiteral("a ") << QStringLiteral("\"a \"");
        QTest::newRow("empty") << QString() << QString();
    }
    void quoting()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(tableio::quoted(value), text);
        // Reading must undo the quoting, here with LF alone and no break after the last line. The
        // header is not among the records, hence the size of 1.
        const auto lines = tableio::parse(("table;row;field;value\n1;2;3;" + text).toUtf8());
        QVERIFY(lines);
        QCOMPARE(lines->size(), 1);
        QCOMPARE(lines->front().value, value);
        QCOMPARE(lines->front().field, 3);
    }
};

QTEST_GUILESS_MAIN(TestEmuTableIO)
#include "tst_EmuTableIO.moc"
