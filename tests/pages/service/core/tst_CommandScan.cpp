// The raw command page's scan lines and its hex formatting.

#include "pages/service/core/CommandScan.h"

#include <QTest>

// Two pure functions are checked row by row. HexText writes an int as uppercase hex of at least
// two digits, and ScanLine uses the same format to turn a command code and its result into the
// line to show, with an out parameter that says whether the scan must end.
class TestCommandScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00";
        QTest::newRow("one digit") << 0x0A << "0A";
        QTest::newRow("byte") << 0xFF << "FF";
        QTest::newRow("wider") << 0x1234 << "1234";
        // A negative value is written as its 32-bit two's complement, hence eight digits.
        QTest::newRow("-1") << -1 << "FFFFFFFF";
        QTest::newRow("-6") << -6 << "FFFFFFFA";
        QTest::newRow("lowest") << int(0x80000000u) << "80000000";
    }
    void hexText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(rawcmd::HexText(value), text);
    }

    void scanLine_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("stop");
        QTest::newRow("unsupported") << 0x4A << 55 << "4A" << false;
        QTest::newRow("unsupported, code 0") << 0 << 55 << "00" << false;
        QTest::newRow("answered") << 0x10 << 0 << "" << false;
        // Result 51 adds no line and lets the scan go on, unlike 55, which lists the code.
        QTest::newRow("other device error") << 0x10 << 51 << "" << false;
        QTest::newRow("no link") << 0x40 << -1 << "Error: FFFFFFFF" << true;
        QTest::newRow("bad data") << 0x40 << -6 << "Error: FFFFFFFA" << true;
    }
    void scanLine()
    {
        QFETCH(int, code);
        QFETCH(int, result);
        QFETCH(QString, line);
        QFETCH(bool, stop);
        // Starting from the opposite value proves that ScanLine writes the flag in both cases,
        // false included.
        bool stopped = !stop;
        QCOMPARE(rawcmd::ScanLine(code, result, stopped), line);
        QCOMPARE(stopped, stop);
    }
};

QTEST_GUILESS_MAIN(TestCommandScan)
#include "tst_CommandScan.moc"
