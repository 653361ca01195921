/*
 * Checks the shell's helper functions for display texts, sums, rounding, code page conversion,
 * placeholders, hex dumps, port codes and baud rates. The functions are called directly with fixed
 * inputs, mostly from data tables, and the tests share no members. Many rows sit on a boundary:
 * halves that binary fractions cannot hold, the last accepted sum or length, and codes without a
 * counterpart. One test changes the process-wide default locale and has to put it back.
 */
#include "shell/core/StringUtils.h"
#include "shell/core/UserError.h"
#include "shell/core/untUtil.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestUntUtil : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Bits are numbered from 0, so 0x04 has bit 2 set and bit 1 clear. The replacement text
    // appears for an empty string alone: a single blank counts as a serial number and comes back
    // untrimmed.
    void texts()
    {
        QCOMPARE(BoolToYesNo(true), QStringLiteral("[да]"));
        QCOMPARE(BoolToYesNo(false), QStringLiteral("[нет]"));
        QCOMPARE(GetBitStr(0x04, 2), QStringLiteral("[да]"));
        QCOMPARE(GetBitStr(0x04, 1), QStringLiteral("[нет]"));
        QCOMPARE(GetINN(QString()), QStringLiteral("не задан"));
        QCOMPARE(GetINN(QStringLiteral("7701234567")), QStringLiteral("7701234567"));
        QCOMPARE(GetRNM(QString()), QStringLiteral("не задан"));
        QCOMPARE(GetSerialNumber(QString()), QStringLiteral("не введен"));
        QCOMPARE(GetSerialNumber(QStringLiteral(" ")), QStringLiteral(" "));
    }

    // One unit is a ten-thousandth and the result is rounded to kopecks: "1 234,567" becomes
    // 1234.57, or 12345700 units. Blanks are ignored and either a comma or a point may separate
    // the fraction, but not both.
    void getSumm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::newRow("blanks and comma") << QStringLiteral("1 234,567") << true << qint64(12345700);
        QTest::newRow("point") << QStringLiteral("12.34") << true << qint64(123400);
        QTest::newRow("negative") << QStringLiteral("-5") << true << qint64(-50000);
        // The double nearest to 1.005 lies slightly below it, so plain rounding would give 1.00.
        // The expected 10100 units is the result a person would get from the written number.
        QTest::newRow("half up") << QStringLiteral("1.005") << true << qint64(10100);
        QTest::newRow("half away from zero") << QStringLiteral("-2.675") << true << qint64(-26800);
        QTest::newRow("limit") << QStringLiteral("10995116277") << true << qint64(109951162770000);
        QTest::newRow("above the limit") << QStringLiteral("10995116277.01") << false << qint64(0);
        // The limit above holds for positive sums alone. This one is larger in size than the limit
        // yet accepted, because below zero just the range of the currency type counts.
        QTest::newRow("far below zero") << QStringLiteral("-90000000000") << true
                                        << qint64(-900000000000000);
        // Beyond the kopecks a double holds exactly, the sum still comes out in whole kopecks.
        QTest::newRow("far below zero, whole kopecks") << QStringLiteral("-0777777777200055") << true
                                                       << qint64(-7777777772000550400);
        // The currency type is a 64-bit count of ten-thousandths and ends near 922337203685477.58,
        // so this whole number is the first one outside it.
        QTest::newRow("just beyond the currency range") << QStringLiteral("-922337203685478") << false << qint64(0);
        QTest::newRow("beyond the currency range") << QStringLiteral("-1e30") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("12a") << false << qint64(0);
        QTest::newRow("two separators") << QStringLiteral("1,2.3") << false << qint64(0);
        // General number parsers often accept the forms in this row and the next three, so they
        // have to be refused explicitly; none of them is a sum a user would type.
        QTest::newRow("inf") << QStringLiteral("inf") << false << qint64(0);
        QTest::newRow("negative inf") << QStringLiteral("-inf") << false << qint64(0);
        QTest::newRow("nan") << QStringLiteral("nan") << false << qint64(0);
        QTest::newRow("hex float") << QStringLiteral("0x1p3") << false << qint64(0);
    }
    void getSumm()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        if (ok) {
            // Units are compared as integers, so no tolerance can hide an error of one kopeck.
            QCOMPARE(GetSumm(text, QStringLiteral("Summ1")).units(), units);
            return;
        }
        try {
            GetSumm(text, QStringLiteral("Summ1"));
            QFAIL("no error raised");
        } catch (const UserError &e) {
            // The message names the field passed by the caller, set on a second line by CR LF.
            QCOMPARE(e.message(), QStringLiteral("Некорректное значение в поле\r\n\"Summ1\""));
        }
    }

    // The user's locale must not decide how a sum is read, nor be changed by reading one.
    void getSummIgnoresTheDefaultLocale()
    {
        // A default-constructed QLocale is a copy of the current default, which makes it usable
        // for restoring later.
        const QLocale saved;
        // In German the point groups thousands and the comma marks the fraction, so a reader that
        // followed the default locale would not get 1.5 from this text.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const qint64 units = GetSumm(QStringLiteral("1.5"), QStringLiteral("Price")).units();
        const QLocale after;
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and later tests would then run with the German locale.
        QLocale::setDefault(saved);
        QCOMPARE(units, qint64(15000));
        QCOMPARE(after.language(), QLocale::German);
    }

    // 1024 characters are accepted and 1025 refused; an empty string passes, so a caller that
    // needs a value has to check for that itself. Here the field name follows on the same line of
    // the message, unlike in GetSumm.
    void checkIntStr()
    {
        CheckIntStr(QString(1024, u'9'), QStringLiteral("Количество"));
        CheckIntStr(QString(), QStringLiteral("Количество"));
        try {
            CheckIntStr(QString(1025, u'9'), QStringLiteral("Количество"));
            QFAIL("no error raised");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("Некорректное значение в поле \"Количество\""));
        }
    }

    // Rounds to the nearest multiple of the step, halves away from zero: 7.5 with step 5 is 1.5
    // steps, which becomes 2 steps or 10. For -1.24 with step 0.1 the -12.4 steps become -12, or
    // -1.2.
    void exRound_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.005 to cents") << 1.005 << 0.01 << 1.01;
        QTest::newRow("-2.675 to cents") << -2.675 << 0.01 << -2.68;
        QTest::newRow("below half") << 1.004 << 0.01 << 1.0;
        QTest::newRow("exact") << 2.5 << 0.5 << 2.5;
        QTest::newRow("whole steps") << 7.5 << 5.0 << 10.0;
        QTest::newRow("negative below half") << -1.24 << 0.1 << -1.2;
        QTest::newRow("zero") << 0.0 << 0.01 << 0.0;
        // There are no multiples of zero to round to, and dividing by the step would give no
        // usable number, so the value is returned unchanged.
        QTest::newRow("zero step keeps the value") << 1.2345 << 0.0 << 1.2345;
    }
    void exRound()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, expected);
        // Multiples of 0.01 are not exact in a double, so results are compared within 1e-9, far
        // below the smallest step used.
        QVERIFY2(std::fabs(ExRound(value, step) - expected) < 1e-9,
                 qPrintable(QString::number(ExRound(value, step), 'g', 17)));
    }

    // NaN stays NaN instead of turning into some number, and an infinite step leaves the value as
    // it is, like a zero step.
    void exRoundNonFinite()
    {
        QVERIFY(std::isnan(ExRound(std::numeric_limits<double>::quiet_NaN(), 0.01)));
        QCOMPARE(ExRound(1.25, std::numeric_limits<double>::infinity()), 1.25);
    }

    void str866To1251()
    {
        // Cyrillic letters, Ё/ё, the no-break space and the digits of both halves.
        QCOMPARE(Str866To1251(QByteArray("\x80\x9f\xa0\xaf\xe0\xef\xf0\xf1\xff", 9)),
                 QByteArray("\xc0\xdf\xe0\xef\xf0\xff\xa8\xb8\xa0", 9));
        // The lower half is ASCII in both, control codes included.
        QByteArray lower;
        // The string starts with a zero byte, so this also shows that the conversion goes by the
        // array's length and does not stop at a terminator.
        for (int i = 0; i < 128; ++i)
            lower.append(char(i));
        QCOMPARE(Str866To1251(lower), lower);
        QCOMPARE(Str866To1251(QByteArray()), QByteArray());
    }

    // Characters without a counterpart become a question mark, one byte for one byte, so converted
    // text keeps its length and column positions.
    void charsCp1251Lacks()
    {
        // These 48 codes are the shading and box-drawing characters of code page 866.
        for (int c = 0xB0; c <= 0xDF; ++c)
            QCOMPARE(Char866To1251(char(c)), '?');
        QCOMPARE(Char866To1251('\xf9'), '?');
        QCOMPARE(Char866To1251('\xfb'), '?');
        QCOMPARE(Char866To1251('\xfe'), '?');
        QCOMPARE(Char866To1251('\xfc'), '\xb9'); // numero sign
        QCOMPARE(Char866To1251('\xf8'), '\xb0'); // degree sign
        int unmapped = 0;
        // Starts at 0x80 because the real question mark in the lower half also converts to itself
        // and would be counted.
        for (int c = 0x80; c <= 0xFF; ++c)
            unmapped += Char866To1251(char(c)) == '?';
        // The 48 drawing characters plus F9, FB and FE checked above. A code that lost its
        // mapping, or gained a wrong one, changes the total.
        QCOMPARE(unmapped, 48 + 3);
    }

    // The result has exactly the given width. Text that is too long loses its end, so 1234567 at
    // width 6 becomes 123456, and a width of zero or less gives an empty string.
    void addLeadingZeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << QStringLiteral("123") << 6 << QStringLiteral("000123");
        QTest::newRow("cut") << QStringLiteral("1234567") << 6 << QStringLiteral("123456");
        QTest::newRow("exact") << QStringLiteral("123456") << 6 << QStringLiteral("123456");
        QTest::newRow("empty") << QString() << 3 << QStringLiteral("000");
        QTest::newRow("width 0") << QStringLiteral("12") << 0 << QString();
        QTest::newRow("negative width") << QStringLiteral("12") << -1 << QString();
    }
    void addLeadingZeros()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(AddLeadingZeros(text, width), expected);
    }

    // Both kinds of placeholder by kind, whatever their order; values already put in are never
    // filled again.
    void fillFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code and text") << "Error %d: %s" << QList<qint64>{-4} << QStringList{"Нет связи"}
                                       << "Error -4: Нет связи";
        QTest::newRow("two numbers in turn") << "%d: Строка для печати(ID:%d)" << QList<qint64>{10, 9876543210}
                                             << QStringList() << "10: Строка для печати(ID:9876543210)";
        QTest::newRow("text before number") << "%s (%d)" << QList<qint64>{7} << QStringList{"код"} << "код (7)";
        // The first text itself contains %s and %d. Both must stay as they are, with "b" and 1
        // going to the placeholders of the format, so replaced text must not be scanned again.
        QTest::newRow("a text holding placeholders") << "%s / %s / %d" << QList<qint64>{1}
                                                     << QStringList{"%s%d", "b"} << "%s%d / b / 1";
        // When the values run out, the remaining placeholders stay visible in the result; surplus
        // values, as in the next row, are dropped without an error.
        QTest::newRow("more placeholders than values") << "%d %d %s %s" << QList<qint64>{5} << QStringList{"x"}
                                                       << "5 %d x %s";
        QTest::newRow("more values than placeholders") << "=%d=" << QList<qint64>{1, 2} << QStringList{"t"} << "=1=";
        // Just %d and %s are placeholders. A doubled percent sign is not reduced to one, unlike in
        // printf.
        QTest::newRow("other percent signs stay") << "100% %x %d%%" << QList<qint64>{3} << QStringList() << "100% %x 3%%";
    }
    void fillFormat()
    {
        QFETCH(QString, format);
        QFETCH(QList<qint64>, numbers);
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        QCOMPARE(FillFormat(format, numbers, texts), expected);
    }

    void numbers()
    {
        QCOMPARE(Min(3, -4), -4);
        // The smallest 64-bit value has no positive counterpart, so a conversion that first
        // negates the number would overflow here.
        QCOMPARE(Int64ToStr(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
        QCOMPARE(Int64ToStr(1234567890123), QStringLiteral("1234567890123"));
        QCOMPARE(TestBit(0x10, 4), true);
    }

    // The flag chooses between a blank after each byte, the last one included, and no blanks at
    // all. The form without the flag puts blanks between bytes only, so the three results differ
    // and callers cannot swap them freely.
    void strToHexWithFlag()
    {
        const QByteArray data("\x0a\xff", 2);
        QCOMPARE(StrToHex(data, true), QStringLiteral("0A FF "));
        QCOMPARE(StrToHex(data, false), QStringLiteral("0AFF"));
        QCOMPARE(StrToHex(data), QStringLiteral("0A FF"));
        QCOMPARE(StrToHex(QByteArray(), true), QString());
    }

    // The high half of the code goes to bits 12 to 15 of the port and the low half to bits 0 to 3,
    // with 03 fixed between them. Code 0x12 gives 0x1032, which is 4096 + 48 + 2 = 4146.
    void tcpPort_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("port");
        QTest::newRow("0x00") << 0x00 << 48;
        QTest::newRow("0x12") << 0x12 << 4146;
        QTest::newRow("0xFF") << 0xFF << 61503;
    }
    void tcpPort()
    {
        QFETCH(int, code);
        QFETCH(int, port);
        QCOMPARE(DecodeTCPPort(code), port);
        QCOMPARE(EncodeTCPPort(port), code);
    }

    // Goes through all 256 codes, so encoding is shown to undo decoding for each. The reverse does
    // not hold: ports that differ just in the middle bits share a code.
    void tcpPortRoundTrip()
    {
        for (int code = 0; code < 256; ++code) {
            const int port = DecodeTCPPort(code);
            QVERIFY(port >= 0 && port <= 0xFFFF);
            QCOMPARE((port >> 4) & 0xFF, 0x03);
            QCOMPARE(EncodeTCPPort(port), code);
        }
        // Bits 4..11 do not survive.
        QCOMPARE(EncodeTCPPort(4000), EncodeTCPPort(4000 & 0xF00F));
    }

    // Codes outside the known range, negative ones included, fall back to 4800. That is also the
    // rate of code 1, so the result does not tell a caller whether the code was valid.
    void baudRates_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rate");
        QTest::newRow("0") << 0 << 2400;
        QTest::newRow("1") << 1 << 4800;
        QTest::newRow("2") << 2 << 9600;
        QTest::newRow("6") << 6 << 115200;
        QTest::newRow("9") << 9 << 921600;
        QTest::newRow("10") << 10 << 4800;
        QTest::newRow("12") << 12 << 4800;
        QTest::newRow("-1") << -1 << 4800;
    }
    void baudRates()
    {
        QFETCH(int, code);
        QFETCH(int, rate);
        QCOMPARE(IntToBaudRate(code), rate);
    }
};

QTEST_GUILESS_MAIN(TestUntUtil)
#include "tst_untUtil.moc"
