/*
 * Checks the bit, hex and integer packing helpers, mainly at the edges of their ranges. Qt Test
 * runs each slot with a matching _data slot once per row of that table, and QFETCH picks the
 * columns by name and exact type. The rows fix a common convention: a bit, position or count out
 * of range raises no error but leaves the value alone or gives false, 0 or an empty array.
 */
#include "common/BinUtils.h"

#include <QTest>

class TestBinUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setBitOnlySets_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("expected");
        QTest::newRow("bit 0") << 0x00 << 0 << 0x01;
        // Bits count from the lowest: 0x01 with bit 7 (0x80) added is 0x81.
        QTest::newRow("bit 7") << 0x01 << 7 << 0x81;
        QTest::newRow("already set stays") << 0xFF << 3 << 0xFF;
        QTest::newRow("bit 8 changes nothing") << 0x12 << 8 << 0x12;
        QTest::newRow("negative changes nothing") << 0x12 << -1 << 0x12;
    }
    void setBitOnlySets()
    {
        QFETCH(int, start);
        QFETCH(int, bit);
        QFETCH(int, expected);
        // SetBit changes its argument in place, so it needs a quint8 variable; the table holds
        // ints.
        quint8 value = quint8(start);
        SetBit(value, bit);
        QCOMPARE(int(value), expected);
    }

    void testBit_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("expected");
        QTest::newRow("low set") << 0x05 << 2 << true;
        QTest::newRow("low clear") << 0x05 << 1 << false;
        QTest::newRow("sign bit") << int(0x80000000u) << 31 << true;
        // Every bit of -1 is set, so false here can only come from a range check; shifting a
        // 32-bit int by 32 is undefined in C++.
        QTest::newRow("bit 32 of -1") << -1 << 32 << false;
        QTest::newRow("negative bit") << -1 << -1 << false;
    }
    void testBit()
    {
        QFETCH(int, value);
        QFETCH(int, bit);
        QFETCH(bool, expected);
        QCOMPARE(TestBit(value, bit), expected);
    }

    void strToHex()
    {
        // The explicit length matters for data with zero bytes: without it QByteArray stops at the
        // first one.
        QCOMPARE(StrToHex(QByteArray("\x0a\xff", 2)), QStringLiteral("0A FF"));
        QCOMPARE(StrToHex(QByteArray()), QString());
        QCOMPARE(StrToHex(QByteArray(1, '\0')), QStringLiteral("00"));
        QCOMPARE(BytesToHex(QByteArray("\x01\xab\x00", 3)), QStringLiteral("01 AB 00"));
    }

    void hexToStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("complete"); // the whole text was hex
        QTest::newRow("empty") << QString() << QByteArray() << true;
        QTest::newRow("pairs") << QStringLiteral("0A FF") << QByteArray("\x0a\xff", 2) << true;
        QTest::newRow("no blanks") << QStringLiteral("0aff10") << QByteArray("\x0a\xff\x10", 3) << true;
        // A blank closes a group even after one digit, and a longer group splits from the left: 1
        // gives 01, then 2AB gives 2A and 0B.
        QTest::newRow("blank ends a short group") << QStringLiteral("1 2AB") << QByteArray("\x01\x2a\x0b", 3) << true;
        QTest::newRow("many blanks") << QStringLiteral("  01   02  ") << QByteArray("\x01\x02", 2) << true;
        // Unlike a blank, a line break does not end a group: 0 and A join across it into 0A.
        QTest::newRow("line break inside a group") << QStringLiteral("0\r\nA 1") << QByteArray("\x0a\x01", 2) << true;
        QTest::newRow("line break between pairs") << QStringLiteral("01\r\n02") << QByteArray("\x01\x02", 2) << true;
        // The bad group is dropped whole, its valid 0 included, and 03 after it is never read; the
        // bytes before it are kept.
        QTest::newRow("stops at a bad group") << QStringLiteral("01 0G 03") << QByteArray("\x01", 1) << false;
        QTest::newRow("bad single at the end") << QStringLiteral("01 G") << QByteArray("\x01", 1) << false;
        QTest::newRow("bad first") << QStringLiteral("zz 01") << QByteArray() << false;
        // U+0661 is a digit to Unicode, so a parser built on QChar::isDigit would let it through.
        QTest::newRow("non-ascii digit") << QStringLiteral("0\u0661") << QByteArray() << false;
        QTest::newRow("byte zero kept") << QStringLiteral("00 7F 80") << QByteArray("\x00\x7f\x80", 3) << true;
    }
    void hexToStr()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(HexToStr(text), expected);
        QCOMPARE(HexToBytes(text), expected);
        QFETCH(bool, complete);
        // Filled beforehand to prove that TryHexToStr replaces the old content, also when it
        // returns false or the text is empty.
        QByteArray bytes("left over");
        QCOMPARE(TryHexToStr(text, bytes), complete);
        QCOMPARE(bytes, expected);
    }

    void hexRoundTrip()
    {
        QByteArray all;
        // An int counter, since a quint8 would wrap to 0 after 255 and never end the loop.
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QCOMPARE(HexToStr(StrToHex(all)), all);
    }

    void binToInt_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("expected");
        const QByteArray three("\x01\x02\x03", 3);
        // Positions start at 1 and the lowest byte comes first: 0x01 + (0x02 << 8) = 0x0201.
        QTest::newRow("from 1, two bytes") << three << 1 << 2 << qint64(0x0201);
        QTest::newRow("from 2, two bytes") << three << 2 << 2 << qint64(0x0302);
        // Only one byte is left at position 3; the answer is 0, not the partial value 0x03.
        QTest::newRow("from 3, two bytes: short") << three << 3 << 2 << qint64(0);
        QTest::newRow("position 0") << three << 0 << 1 << qint64(0);
        QTest::newRow("beyond the data") << three << 4 << 1 << qint64(0);
        QTest::newRow("count 0") << three << 1 << 0 << qint64(0);
        // A signed char would extend 0xFF to -1 and spoil the sum; the right result is 0xFF +
        // (0x80 << 8) = 0x80FF.
        QTest::newRow("bytes are unsigned") << QByteArray("\xff\x80", 2) << 1 << 2 << qint64(0x80FF);
        const QByteArray nine("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
        QTest::newRow("eight bytes") << nine << 1 << 8 << qint64(0x0807060504030201);
        QTest::newRow("nine bytes refused") << nine << 1 << 9 << qint64(0);
        QTest::newRow("all ones") << QByteArray(8, '\xff') << 1 << 8 << qint64(-1);
        QTest::newRow("empty data") << QByteArray() << 1 << 1 << qint64(0);
    }
    void binToInt()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, pos);
        QFETCH(int, count);
        QFETCH(qint64, expected);
        QCOMPARE(BinToInt(data, pos, count), expected);
    }

    void intToBin_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("two bytes") << qint64(0x0102) << 2 << QByteArray("\x02\x01", 2);
        // A short count keeps the low bytes: 0x0102 cut to one byte leaves 0x02.
        QTest::newRow("cut to one") << qint64(0x0102) << 1 << QByteArray("\x02", 1);
        QTest::newRow("count 9") << qint64(0x0102) << 9 << QByteArray();
        QTest::newRow("count 0") << qint64(0x0102) << 0 << QByteArray();
        QTest::newRow("negative, eight") << qint64(-2) << 8 << QByteArray("\xfe\xff\xff\xff\xff\xff\xff\xff", 8);
    }
    void intToBin()
    {
        QFETCH(qint64, value);
        QFETCH(int, count);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = IntToBin(value, count);
        QCOMPARE(bytes, expected);
        // Only the full width restores a negative value: -2 in two bytes is FE FF, which BinToInt
        // reads as 65534.
        if (!bytes.isEmpty() && count == 8)
            QCOMPARE(BinToInt(bytes, 1, count), value);
    }

    void bytesAndStringsUnchanged()
    {
        // The leading zero would empty the data if it passed through a C string, and a text
        // conversion could alter 0xFF.
        const QByteArray data("\x00\xff\x41", 3);
        QCOMPARE(BytesToString(data), data);
        QCOMPARE(StringToBytes(data), data);
    }
};

// Starts a QCoreApplication instead of a GUI one, so the test runs without a display.
QTEST_GUILESS_MAIN(TestBinUtils)
#include "tst_BinUtils.moc"
