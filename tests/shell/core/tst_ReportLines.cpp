// The one report-line builder of the pages and the one hex formatter of reports.

#include "shell/core/ReportLines.h"

#include <QTest>

class TestReportLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The label widths are the builder's parameters: one report pads to 10 and 16.
    void widthsAreParameters()
    {
        // The first width is for text lines and the second for yes/no lines: "Дата" gets 6 spaces
        // to reach 10, "Смена" gets 11 to reach 16.
        TReportLines r(10, 16);
        r.AddLine(QStringLiteral("Дата"), QStringLiteral("01.02.2026"));
        r.AddBool(QStringLiteral("Смена"), true);
        // The width is a minimum. The label has 13 characters against a width of 4 and is kept
        // whole, with the colon right behind it.
        r.AddLineWidth(4, QStringLiteral("Длинная метка"), QStringLiteral("x"));
        r.AddSeparator();
        // A heading brings its own empty line and a rule above and below the title, so the report
        // shows two rules before it here: one from AddSeparator() and one from the heading.
        r.AddHeading(QStringLiteral("Заголовок"));
        // Raw text is split at its line ends, with the carriage return dropped, and gets no
        // leading space.
        r.AddRaw(QStringLiteral("a\r\nb"));
        QCOMPARE(r.Lines(), QStringList({
            QStringLiteral(" Дата      : 01.02.2026"),
            QStringLiteral(" Смена           : [да]"),
            QStringLiteral(" Длинная метка: x"),
            QStringLiteral(" ") + QString(40, QLatin1Char('-')),
            QString(),
            QStringLiteral(" ") + QString(40, QLatin1Char('-')),
            QStringLiteral(" Заголовок"),
            QStringLiteral(" ") + QString(40, QLatin1Char('-')),
            QStringLiteral("a"),
            QStringLiteral("b"),
        }));
    }

    void defaultWidths()
    {
        // Without arguments the labels are padded to 24 for fields and to 40 for flags.
        TReportLines r;
        r.AddField("Номер ФД", QStringLiteral("7"));
        r.AddFlag("Получена ли квитанция из ОФД", false);
        QCOMPARE(r.Lines().at(0), QStringLiteral(" Номер ФД                : 7"));
        QCOMPARE(r.Lines().at(1), QStringLiteral(" Получена ли квитанция из ОФД            : [нет]"));
    }

    // "%x" is unsigned: a negative property value shows its 32-bit pattern.
    void hex_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        // The digit count is a minimum filled with zeros; a wider value isn't cut, as the 12345
        // row shows.
        QTest::newRow("0") << qint64(0) << 2 << "00";
        QTest::newRow("10") << qint64(10) << 2 << "0A";
        QTest::newRow("4 digits") << qint64(0x1801) << 4 << "1801";
        QTest::newRow("wider than digits") << qint64(0x12345) << 2 << "12345";
        // The value arrives as 64 bits but is shown as 32, so -1 gives 8 digits and not 16.
        QTest::newRow("-1") << qint64(-1) << 2 << "FFFFFFFF";
        QTest::newRow("-2, 4 digits") << qint64(-2) << 4 << "FFFFFFFE";
        // A positive 64-bit value with bit 31 set, which must print like any other and not gain
        // leading F digits.
        QTest::newRow("high bit") << qint64(0x80000000u) << 2 << "80000000";
    }
    void hex()
    {
        QFETCH(qint64, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(HexText(value, digits), text);
    }

    void hexCode()
    {
        // The code goes through the same two-digit form as HexText(value, 2), followed by "h" and
        // the description.
        QCOMPARE(HexCodeText(1, QStringLiteral("Смена открыта")), QStringLiteral("01h, Смена открыта"));
        QCOMPARE(HexCodeText(-1, QStringLiteral("x")), QStringLiteral("FFFFFFFFh, x"));
    }

};

QTEST_GUILESS_MAIN(TestReportLines)
#include "tst_ReportLines.moc"
