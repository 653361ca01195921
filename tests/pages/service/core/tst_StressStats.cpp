// The link test's figures: no cycle, no elapsed time, and counts far beyond 32 bits.

#include "pages/service/core/StressStats.h"

#include <QtTest>

using namespace stress;

// Three figures are derived from running totals: cycles per second, the percentage of failed
// cycles and the time per cycle. Elapsed time is in milliseconds, and the two integer figures are
// truncated. Where a divisor is zero the figure is 0, so the functions can be called before the
// first cycle has ended.
class tst_StressStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figures_data()
    {
        QTest::addColumn<quint64>("cycles");
        QTest::addColumn<quint64>("errors");
        QTest::addColumn<quint64>("elapsed");
        QTest::addColumn<quint64>("speed");
        QTest::addColumn<double>("errorRate");
        QTest::addColumn<quint64>("commandTime");
        QTest::newRow("nothing yet") << quint64(0) << quint64(0) << quint64(0) << quint64(0) << 0.0 << quint64(0);
        // The error rate needs no time: 1 of 5 cycles is 20 percent, while the speed stays 0 until
        // time has passed.
        QTest::newRow("no time yet") << quint64(5) << quint64(1) << quint64(0) << quint64(0) << 20.0 << quint64(0);
        QTest::newRow("no cycle yet") << quint64(0) << quint64(0) << quint64(700) << quint64(0) << 0.0 << quint64(0);
        // 7 * 1000 / 3 is cut to 2333, and 3 ms over 7 cycles is cut to 0.
        QTest::newRow("truncated") << quint64(7) << quint64(2) << quint64(3) << quint64(2333) << 200.0 / 7
                                   << quint64(0);
        // 10 cycles in 25 seconds are 0.4 a second, cut to 0; each took 2500 ms.
        QTest::newRow("slow link") << quint64(10) << quint64(10) << quint64(25000) << quint64(0) << 100.0
                                   << quint64(2500);
        // In 32 bits cycles * 1000 turns negative after about two million cycles.
        QTest::newRow("3e9 cycles") << quint64(3000000000) << quint64(3) << quint64(1500000) << quint64(2000000)
                                    << 1e-7 << quint64(0);
        // The elapsed time exceeds 32 bits too: 3e12 / 9e9 is cut to 333, and 9e9 / 3e9 is 3 ms a
        // cycle.
        QTest::newRow("3e9 slow cycles") << quint64(3000000000) << quint64(0) << quint64(9000000000)
                                         << quint64(333) << 0.0 << quint64(3);
    }
    void figures()
    {
        QFETCH(quint64, cycles);
        QFETCH(quint64, errors);
        QFETCH(quint64, elapsed);
        QFETCH(quint64, speed);
        QFETCH(double, errorRate);
        QFETCH(quint64, commandTime);
        QCOMPARE(Speed(cycles, elapsed), speed);
        // An absolute tolerance is used because QCOMPARE compares doubles relatively, which does
        // not suit an expected 0. It lies far below the smallest rate in the table, 1e-7.
        QVERIFY2(qAbs(ErrorRate(errors, cycles) - errorRate) < 1e-12, qPrintable(QString::number(ErrorRate(errors, cycles))));
        QCOMPARE(CommandTime(elapsed, cycles), commandTime);
    }
};

QTEST_APPLESS_MAIN(tst_StressStats)
#include "tst_StressStats.moc"
