// The code-page generators and the IBM status reports: line counts, prefixes, the control
// pictures of the first row, byte headers, bit marks and the long report's low bytes.

#include "pages/printing/MemoLimit.h"
#include "pages/printing/core/CodePageTables.h"
#include "pages/printing/core/IBMStatusReport.h"
#include "pages/printing/core/MemoLines.h"

#include <QPlainTextEdit>
#include <QtTest>

// The expected texts are written out in full where the exact layout counts, and checked by prefix,
// suffix and line count where a table is long.
class tst_PeripheralReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generators_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstPrefix");
        QTest::addColumn<QString>("lastPrefix");
        QTest::addColumn<QString>("lastEnd");
        // 16 rows of 16 codes, from 0x00 to 0xF0; the last code is 0xFF.
        QTest::newRow("character table") << CharacterTableLines() << 16 << "0x00 " << "0xF0 " << QStringLiteral("ÿ");
        // 12 rows of 8 codes: the last starts at 0x0530 + 11 * 8 = 0x0588 and ends with 0x058F.
        QTest::newRow("armenian") << ArmenianSampleLines() << 12 << "0x0530: " << "0x0588: " << QStringLiteral("֏");
        // 32 rows of 8 references: 31 * 8 = 248 = 0xF8 starts the last row, and 255 ends it.
        QTest::newRow("references") << NumericReferenceLines() << 32 << "0x00 " << "0xF8 " << "&#255;";
    }

    void generators()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, count);
        QFETCH(QString, firstPrefix);
        QFETCH(QString, lastPrefix);
        QFETCH(QString, lastEnd);
        // Checked first because a failed comparison leaves the test, so first() and last() are not
        // called on an empty list.
        QCOMPARE(lines.size(), count);
        QVERIFY(lines.first().startsWith(firstPrefix));
        QVERIFY(lines.last().startsWith(lastPrefix));
        QVERIFY(lines.last().endsWith(lastEnd));
        // Each line stays one line, character for character, in a memo.
        QPlainTextEdit memo;
        // The lines are joined with line feeds, so a raw control code that breaks a line would
        // give more rows back than went in.
        memo.setPlainText(lines.join(QLatin1Char('\n')));
        QCOMPARE(MemoTextLines(MemoText(&memo)), lines);
    }

    void generatorRows()
    {
        QCOMPARE(ArmenianSampleLines().first(), QString::fromUtf16(u"0x0530: \u0530\u0531\u0532\u0533\u0534\u0535\u0536\u0537"));
        QCOMPARE(NumericReferenceLines().at(1), QStringLiteral("0x08 &#8;&#9;&#10;&#11;&#12;&#13;&#14;&#15;"));
        // Row 0 holds codes 0 to 15: as pictures in the memo, as the codes themselves on paper.
        QString codes;
        // Builds the expected row from the codes themselves, including 10 and 13, which would be
        // hard to read in a literal.
        for (char16_t c = 0; c < 16; ++c)
            codes += QChar(c);
        const QString printed = CharacterTableRow(0, false);
        QCOMPARE(printed, QStringLiteral("0x00 ") + codes);
        QCOMPARE(CharacterTableLines().first(), ToControlPictures(printed));
        QVERIFY(!CharacterTableLines().first().contains(QLatin1Char('\n')));
        // The pictures must turn back into the same codes, or a row taken from the memo would
        // print something other than the row built for paper.
        QCOMPARE(FromControlPictures(CharacterTableLines().first()), printed);
        QCOMPARE(CharacterTableRow(4, false), QStringLiteral("0x40 @ABCDEFGHIJKLMNO"));
        // Above the controls the pictures are left alone.
        QCOMPARE(FromControlPictures(QStringLiteral("\u2420\u2421a")), QStringLiteral("\u2420\u2421a"));
    }

    void byteHeaderAndBits()
    {
        // The number is shown in decimal and in hex without leading zeros, so 0 gives "0x0h" and
        // not "0x00h".
        QCOMPARE(IBMStatusByteText(1, 129), QStringLiteral("Байт состояния 1: 129 = 0x81h"));
        QCOMPARE(IBMStatusByteText(8, 0), QStringLiteral("Байт состояния 8: 0 = 0x0h"));
        TIBMStatus s;
        s.OperatorNumber = 30;
        // 129 is 128 + 1, so bits 7 and 0 of byte 1 are set. Byte 4 is all ones to show that it
        // still gets no bit lines, and 12 in byte 6 is shown only in its header.
        s.Bytes = {129, 0, 0, 0xFF, 0, 12, 0, 0};
        s.Flags = 1;
        const QStringList lines = IBMShortReport(s);
        QCOMPARE(lines.first(), QStringLiteral("Номер оператора: 30"));
        QCOMPARE(lines.at(1), QString(37, QLatin1Char('-')));
        QCOMPARE(lines.at(2), QStringLiteral("Байт состояния 1: 129 = 0x81h"));
        QVERIFY(lines.contains(QStringLiteral("Флаги: 1")));
        QVERIFY(lines.contains(QStringLiteral("[x] Буфер печати пуст")));
        QStringList marked;
        // Keeps the marked lines that begin like "1.0", where the second character is a dot.
        // Marked flag lines begin with "[x]" and are left out. The length is no concern, as a line
        // holding "[x]" has a second character.
        for (const QString &line : lines)
            if (line.contains(QStringLiteral("[x]")) && line.at(1) == u'.')
                marked << line;
        QCOMPARE(marked, (QStringList{QStringLiteral("1.0 [x] Command complete"), QStringLiteral("1.7 [x] Command reject")}));
        QVERIFY(lines.contains(QStringLiteral("1.1 [ ] Cash receipt right home position")));
        // Byte 4 has a header and no bit lines; byte 6 its one line.
        const int byte4 = lines.lastIndexOf(QStringLiteral("Байт состояния 4: 255 = 0xFFh"));
        QCOMPARE(lines.at(byte4 + 1), QString(37, QLatin1Char('-')));
        const int byte6 = lines.lastIndexOf(QStringLiteral("Байт состояния 6: 12 = 0xCh"));
        QCOMPARE(lines.at(byte6 + 1), QStringLiteral("    Contains the current line count"));
        QCOMPARE(lines.at(byte6 + 2), QString(37, QLatin1Char('-')));
        // 1 + (2 + 8) + 2 flag lines + 6 * 8 bit lines + 8 headers + 9 separators + 1 line of byte 6.
        QCOMPARE(lines.size(), 1 + 10 + 2 + 48 + 8 + 9 + 1);
        QCOMPARE(lines.last(), QString(37, QLatin1Char('-')));
    }

    void longReport()
    {
        TIBMStatus s;
        s.OperatorNumber = 1;
        s.Date = QStringLiteral("01.02.24");
        s.Time = QStringLiteral("10:11:12");
        s.SaleReceipts = 3;
        s.SessionDay = 5;
        s.SessionMonth = 6;
        // The report shows only the low byte of the year: 2024 = 7 * 256 + 232, so the date reads
        // 05.06.232.
        s.SessionYear = 2024;
        s.SessionHour = 7;
        s.SessionMin = 8;
        s.SessionSec = 9;
        s.Cash = QStringLiteral("60,00");
        // 0x09 is 8 + 1, so flags 0 and 3 are marked in the five lines checked at the end.
        s.Flags = 0x09;
        const QStringList lines = IBMLongReport(s);
        // Values are padded to 11 characters before the label: "1" gets 10 spaces, and the nine
        // characters of "05.06.232" get two.
        QCOMPARE(lines.at(0), QStringLiteral("1          Номер оператора"));
        QCOMPARE(lines.at(1), QStringLiteral("01.02.24   Текущая дата"));
        QCOMPARE(lines.at(5), QStringLiteral("3          Количество чеков продаж"));
        QCOMPARE(lines.at(9), QStringLiteral("05.06.232  Дата начала открытой смены"));
        QCOMPARE(lines.at(10), QStringLiteral("07:08:09   Время начала открытой смены"));
        QCOMPARE(lines.at(11), QStringLiteral("60,00      Наличные в кассе"));
        const int flags = lines.indexOf(QStringLiteral("Флаги: 9"));
        // Rules out -1 for a missing line and also places the flags after the values checked
        // above.
        QVERIFY(flags > 11);
        QCOMPARE(lines.mid(flags + 1, 5),
                 (QStringList{QStringLiteral("[x] Сериализована"), QStringLiteral("[ ] Фискализирована"),
                              QStringLiteral("[ ] Активизирована"), QStringLiteral("[x] Смена открыта"),
                              QStringLiteral("[ ] 24 часа кончились")}));
    }
};

// QPlainTextEdit is a widget, so the test needs the full application object.
QTEST_MAIN(tst_PeripheralReports)
#include "tst_PeripheralReports.moc"
