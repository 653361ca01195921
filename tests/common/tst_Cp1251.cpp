#include "common/Cp1251.h"

#include <QStringDecoder>
#include <QTest>

class TestCp1251 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every byte but 0x98 names a character and comes back from it.
    void everyByteRoundTrips()
    {
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98)
                continue;
            const QChar c = Cp1251Char(quint8(b));
            QVERIFY2(c != QChar(QChar::ReplacementCharacter), qPrintable(QString::number(b, 16)));
            QCOMPARE(quint8(Cp1251Byte(c.unicode())), quint8(b));
        }
    }

    // The table agrees with the system's converter where it has one.
    void matchesTheConverter()
    {
        QStringDecoder decoder("windows-1251");
        if (!decoder.isValid())
            QSKIP("no windows-1251 converter");
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            if (b != 0x98)
                all.append(char(b));
        QCOMPARE(FromCp1251(all), decoder.decode(all));
    }

    void missingCharacters()
    {
        QCOMPARE(Cp1251Char(0x98), QChar(QChar::ReplacementCharacter));
        QCOMPARE(FromCp1251(QByteArray("\xD1\x98z")), QString(QChar(0x0421)) + QChar(QChar::ReplacementCharacter) + 'z');
        QCOMPARE(Cp1251Byte(0x00E9), '?'); // é is not in the page
        QCOMPARE(Cp1251Byte(QChar::ReplacementCharacter), '?');
        QCOMPARE(Cp1251Byte(0x4E2D, '\0'), '\0');
        QCOMPARE(Cp1251Byte(0x2116), char(0xB9)); // №
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_Cp1251.moc"
