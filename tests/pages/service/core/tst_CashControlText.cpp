// The network listener's text handling: code pages, line splitting, the port text and the
// saved file.

#include "pages/service/core/CashControlText.h"

#include <QTest>

using namespace cashcontrol;

// Each test slot takes its rows from the _data slot of the same name, and the functions under test
// need no window, so a GUI-less main is enough. Received bytes pass through GetLineData, where a
// flag picks CP866 or CP1251, and the decoded text is what SplitLines cuts up. FileData goes the
// other way: it encodes lines as CP1251 and ends each with CR LF. PortNumber stands apart and
// gives either a port or an empty optional.
class TestCashControlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("cp866");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Z 1\r\n") << true << "Z 1\r\n";
        QTest::newRow("CP866 A") << QByteArray("\x80") << true << QStringLiteral("А");
        QTest::newRow("CP866 ya") << QByteArray("\xEF") << true << QStringLiteral("я");
        // In CP866 the byte B0h is a shading character; the decoder gives a plain question mark
        // for it instead of the graphic.
        QTest::newRow("CP866 box drawing") << QByteArray("\xB0") << true << "?";
        QTest::newRow("CP1251 byte 80h") << QByteArray("\x80") << false << QStringLiteral("Ђ");
        QTest::newRow("CP1251 A") << QByteArray("\xC0") << false << QStringLiteral("А");
        QTest::newRow("CP1251 yo") << QByteArray("\xB8") << false << QStringLiteral("ё");
        // The explicit length 3 is needed: without it the constructor would stop at the NUL and
        // the row would hold only "a".
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << false << QString::fromLatin1("a\0b", 3);
    }
    void lineData()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, cp866);
        QFETCH(QString, text);
        QCOMPARE(GetLineData(data, cp866), text);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("two lines, final break") << "ab\r\ncd\r\n" << QStringList{"ab", "cd"};
        QTest::newRow("two lines, no final break") << "ab\r\ncd" << QStringList{"ab", "cd"};
        QTest::newRow("LF") << "ab\ncd\n" << QStringList{"ab", "cd"};
        QTest::newRow("lone CR") << "ab\rcd" << QStringList{"ab", "cd"};
        // Only CR LF in that order is one break. Here the LF ends "ab" and the CR then ends an
        // empty line.
        QTest::newRow("LF CR is two breaks") << "ab\n\rcd" << QStringList{"ab", "", "cd"};
        // A break ends a line and does not open another, so a lone break gives one empty line
        // while an empty text gives none.
        QTest::newRow("break only") << "\r\n" << QStringList{""};
        QTest::newRow("empty lines") << "\n\n" << QStringList{"", ""};
        QTest::newRow("one character") << "x" << QStringList{"x"};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitLines(text), lines);
    }

    void portNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // -1: refused
        QTest::newRow("default") << "4000" << 4000;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("leading zeros") << "0004000" << 4000;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("too high") << "65536" << -1;
        // Twenty nines exceed even 64 bits, so the number has to be refused and not wrapped into
        // the valid range.
        QTest::newRow("far too high") << "99999999999999999999" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank") << " 4000" << -1;
        QTest::newRow("sign") << "+4000" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("hex") << "0x10" << -1;
        // These are Arabic-Indic digits, which Unicode also classes as digits; only ASCII 0 to 9
        // may count.
        QTest::newRow("other digits") << QStringLiteral("٤٠٠٠") << -1;
    }
    void portNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        const std::optional<quint16> value = PortNumber(text);
        // A refusal is mapped to -1, which no quint16 widened to int can equal.
        QCOMPARE(value ? int(*value) : -1, port);
    }

    void fileData()
    {
        QCOMPARE(FileData({}), QByteArray());
        // "Аб" becomes C0h E1h, the empty string becomes a bare CR LF, and the last line gets its
        // break too.
        QCOMPARE(FileData({QStringLiteral("Аб"), QString(), QStringLiteral("x")}), QByteArray("\xC0\xE1\r\n\r\nx\r\n"));
    }

    // The memo shows a NUL as its symbol, and the saved file holds the NUL again.
    void nulInTheMemo()
    {
        // Length 4 takes in the second NUL, so a NUL at the very end is covered as well as one in
        // the middle.
        const QString received = GetLineData(QByteArray("a\0b\0", 4), false);
        const QString shown = MemoText(received);
        QCOMPARE(shown, QStringLiteral("a\u2400b\u2400"));
        QCOMPARE(FileData({shown}), QByteArray("a\0b\0\r\n", 6));
    }
};

QTEST_GUILESS_MAIN(TestCashControlText)
#include "tst_CashControlText.moc"
