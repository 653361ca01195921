/*
 * Checks the value types behind the driver's properties: money as a whole number of 1/10000 units,
 * and date-time as a count of days with the time as a fraction. The tests cover conversion to and
 * from text, double and Qt types, then arithmetic both on plain values and directly on properties
 * of a TKestrel. Much of the attention goes to the edges, where a value must be refused rather
 * than wrapped, rounded away or turned into a wrong date.
 */
#include "kestrel/TKestrel.h"

#include "support/EmulatorFixture.h"

#include <QTest>
#include <cmath>

class TestKestrelTypes : public QObject
{
    Q_OBJECT
    EmulatorFixture m_fx; // driver objects read the driver's settings
private Q_SLOTS:
    // A property converts to its value type when the target type is known, as with pw. It can't be
    // copied itself, so comparisons name the type, as in int(drv.SysAdminPassword).
    void propertiesReadLikeFields()
    {
        TKestrel drv;
        drv.Password = 30;
        const int pw = drv.Password;
        QCOMPARE(pw, 30);
        drv.SysAdminPassword = drv.Password;
        QCOMPARE(int(drv.SysAdminPassword), 30);
        drv.StringForPrinting = "строка";
        QCOMPARE(QString(drv.StringForPrinting), QStringLiteral("строка"));
        drv.Summ1 = Currency::fromUnits(12345);
        // 12345 units are 1.2345, shown as 1.23 with two decimals.
        QCOMPARE(Currency(drv.Summ1).toString(2), QStringLiteral("1.23"));
        QVERIFY(!std::is_copy_constructible_v<KestrelProperty<int>>);
    }
    // A fifth decimal is finer than one unit, so the text is refused instead of being rounded to
    // 0. The units column has no meaning where ok is false.
    void currencyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "12.34" << qint64(123400) << true;
        QTest::newRow("negative") << "-5" << qint64(-50000) << true;
        QTest::newRow("four decimals") << "0.0001" << qint64(1) << true;
        QTest::newRow("five decimals") << "0.00001" << qint64(0) << false;
        QTest::newRow("letters") << "1a" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
    }
    void currencyText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(bool, ok);
        const auto c = Currency::fromString(text);
        QCOMPARE(c.has_value(), ok);
        if (ok)
            QCOMPARE(c->units(), units);
    }
    void currencyRounding()
    {
        // 1.005 has no exact binary form and is stored slightly below its value, so cutting off
        // the fraction instead of rounding could give 1.0049.
        QCOMPARE(Currency::fromDouble(1.005).toString(4), QStringLiteral("1.0050"));
        // -1.2350 lies halfway between two results and goes away from zero, to -1.24.
        QCOMPARE(Currency::fromUnits(-12350).toString(2), QStringLiteral("-1.24"));
        // The lowest qint64 has no positive counterpart, so the text can't be made by simply
        // negating the number. Only the sign is checked here.
        QCOMPARE(Currency::fromUnits(std::numeric_limits<qint64>::min()).toString(0).left(1), QStringLiteral("-"));
    }
    void dateTimeAddsAndConverts()
    {
        const QDateTime when(QDate(2026, 12, 17), QTime(10, 30, 15, 250));
        const TDateTime sum = TDateTime::fromDate(when.date()) + TDateTime::fromTime(when.time());
        // The sum is a double, so the conversion has to round to milliseconds for the 250 ms to
        // come back exactly.
        QCOMPARE(sum.toQDateTime(), when);
        QVERIFY(TDateTime().isZero());
        // Day 0 is 1899-12-30, which makes the next day 1.0.
        QCOMPARE(TDateTime::fromDate(QDate(1899, 12, 31)).value(), 1.0);
    }

    // A day count no date has (a damaged setting, a caller's stray value) converts to no date.
    void dateTimeWithoutADate_data()
    {
        QTest::addColumn<double>("days");
        QTest::newRow("1e300") << 1e300;
        QTest::newRow("-1e300") << -1e300;
        // The first value above the qint64 range. Converting such a double to an integer is
        // undefined in C++, so the range has to be checked before the cast. NaN needs care too, as
        // every ordered comparison with it is false.
        QTest::newRow("2^63") << 9223372036854775808.0;
        QTest::newRow("nan") << std::nan("");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    }
    void dateTimeWithoutADate()
    {
        QFETCH(double, days);
        QVERIFY(!TDateTime(days).date().isValid());
        QVERIFY(!TDateTime(days).toQDateTime().isValid());
    }

    // Properties are operands as they stand, without a typed copy first.
    void propertiesAreOperands()
    {
        TKestrel drv;
        const QDateTime when(QDate(2026, 12, 17), QTime(10, 30, 15, 250));
        drv.Date = TDateTime::fromDate(when.date());
        drv.Time = TDateTime::fromTime(when.time());
        QCOMPARE((drv.Date + drv.Time).toQDateTime(), when);
        // Adding and subtracting a fraction can leave a tiny rounding error, which must not move
        // date() to the day before.
        QCOMPARE((drv.Date + drv.Time - drv.Time).date(), when.date());
        // A time alone is below 1, while this date is more than 46000 days.
        QVERIFY(drv.Time < drv.Date);
        drv.Date2 = drv.Date;
        QVERIFY(drv.Date == drv.Date2);

        drv.Summ1 = Currency::fromUnits(12345);
        drv.Summ2 = Currency::fromUnits(5);
        QCOMPARE((drv.Summ1 + drv.Summ2).units(), 12350);
        QCOMPARE((drv.Summ1 - drv.Summ2).units(), 12340);
        QCOMPARE((-drv.Summ1).units(), -12345);
        // The factor is a plain count, not money, so units are multiplied directly: 5 * 3 = 15.
        QCOMPARE((drv.Summ2 * 3).units(), 15);
        QVERIFY(drv.Summ2 < drv.Summ1);
        QVERIFY(drv.Summ1 != drv.Summ2);
        Currency total;
        total += drv.Summ1;
        total -= drv.Summ2;
        QCOMPARE(total.units(), 12340);
    }

    // Each number selects a case in the switch of currencyRefusesOverflow(). That switch has no
    // default, so a row added without its case would pass after checking only the edges.
    void currencyRefusesOverflow_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("max + 1") << 0;
        QTest::newRow("min - 1") << 1;
        QTest::newRow("-min") << 2;
        QTest::newRow("max * 2") << 3;
        QTest::newRow("+= past max") << 4;
        QTest::newRow("-= past min") << 5;
        QTest::newRow("from a huge double") << 6;
        QTest::newRow("from NaN") << 7;
        QTest::newRow("property set from a huge double") << 8;
    }
    void currencyRefusesOverflow()
    {
        QFETCH(int, op);
        const Currency max = Currency::fromUnits(std::numeric_limits<qint64>::max());
        const Currency min = Currency::fromUnits(std::numeric_limits<qint64>::min());
        const Currency one = Currency::fromUnits(1);
        // The edges themselves still work.
        QCOMPARE((max + min).units(), -1);
        QCOMPARE((max - max).units(), 0);
        QCOMPARE((min + one).units(), std::numeric_limits<qint64>::min() + 1);
        // -900000000000000 times 10000 is -9.0e18, still inside the qint64 limit of about
        // -9.22e18.
        QCOMPARE(Currency::fromDouble(-900000000000000.0).units(), -9000000000000000000LL);
        TKestrel drv;
        Currency c = max;
        switch (op) {
        case 0: QVERIFY_THROWS_EXCEPTION(std::overflow_error, max + one); break;
        case 1: QVERIFY_THROWS_EXCEPTION(std::overflow_error, min - one); break;
        case 2: QVERIFY_THROWS_EXCEPTION(std::overflow_error, -min); break;
        case 3: QVERIFY_THROWS_EXCEPTION(std::overflow_error, max * 2); break;
        // Comparing c afterwards shows that a refused += leaves its left operand as it was. The
        // next case checks the same for -=.
        case 4: QVERIFY_THROWS_EXCEPTION(std::overflow_error, c += one); QCOMPARE(c, max); break;
        case 5: c = min; QVERIFY_THROWS_EXCEPTION(std::overflow_error, c -= one); QCOMPARE(c, min); break;
        case 6: QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromDouble(1e300)); break;
        case 7: QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromDouble(std::nan(""))); break;
        case 8:
            drv.Summ1 = Currency::fromUnits(7);
            // 1e16 would need 1e20 units, far above the limit of about 9.22e18, so the conversion
            // throws before the property changes.
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, drv.setProperty(kestrel::Prop::Summ1, 1e16));
            QCOMPARE(Currency(drv.Summ1).units(), 7); // the old value stays
            break;
        }
    }
};

// The application object is created before the test object, so it already exists when the m_fx
// member is constructed.
QTEST_MAIN(TestKestrelTypes)
#include "tst_KestrelTypes.moc"
