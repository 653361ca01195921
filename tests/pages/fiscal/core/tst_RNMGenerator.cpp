// The registration number's check part and the CRC it is built on.

#include "pages/fiscal/core/CRCCITT16.h"
#include "pages/fiscal/core/RNMGenerator.h"

#include <QtTest>

class tst_RNMGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crc_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("poly");
        QTest::addColumn<int>("init");
        QTest::addColumn<int>("crc");
        QTest::newRow("check value") << QByteArray("123456789") << 0x1021 << 0xFFFF << 0x29B1;
        QTest::newRow("empty keeps init") << QByteArray() << 0x1021 << 0xFFFF << 0xFFFF;
        QTest::newRow("XMODEM init") << QByteArray("123456789") << 0x1021 << 0x0000 << 0x31C3;
        QTest::newRow("high bytes") << QByteArray("\xFF\x80", 2) << 0x1021 << 0xFFFF << 0x8F78;
    }
    void crc()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, poly);
        QFETCH(int, init);
        QFETCH(int, crc);
        QCOMPARE(int(CRCCITT16(data, quint16(poly), quint16(init))), crc);
    }

    void generate_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("inn");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("rnm");
        QTest::newRow("example") << QByteArray("1") << QByteArray("123456789012") << QByteArray("12345")
                                 << QByteArray("0000000001008250");
        QTest::newRow("all empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray("0000000000027160");
        // Only the first 10 characters of the number count, in the CRC and in the result.
        QTest::newRow("long number") << QByteArray("00000000019") << QByteArray("123456789012") << QByteArray("12345")
                                     << QByteArray("0000000001008250");
        // A short INN is padded on the left.
        QTest::newRow("short INN") << QByteArray("1") << QByteArray("7712345678") << QByteArray("12345")
                                   << QByteArray("0000000001016129");
    }
    void generate()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, inn);
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, rnm);
        QCOMPARE(GenerateRNM(number, inn, serial), rnm);
    }
};

QTEST_GUILESS_MAIN(tst_RNMGenerator)
#include "tst_RNMGenerator.moc"
