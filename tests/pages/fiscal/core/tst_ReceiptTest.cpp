// The load test's values: cycling, the two receipt numberings, the tax system mask, the item
// name, the payment sums, the random ranges, the bounded retries and the elapsed time shown.

#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "pages/fiscal/core/ReceiptTest.h"

#include <QtTest>

class tst_ReceiptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cycleValue_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("values"); // for counters 1, 2, 3, ...
        QTest::newRow("4 types") << 4 << QList<int>{1, 2, 3, 4, 1, 2};
        QTest::newRow("3. Работа") << 3 << QList<int>{1, 2, 3, 1};
        QTest::newRow("limit 1") << 1 << QList<int>{1, 1, 1};
        QTest::newRow("department 0 stays 0") << 0 << QList<int>{0, 0, 0};
        QTest::newRow("below zero") << -2 << QList<int>{-2, -2};
    }
    void cycleValue()
    {
        QFETCH(int, limit);
        QFETCH(QList<int>, values);
        QRandomGenerator random(1);
        for (int n = 1; n <= values.size(); ++n) {
            QCOMPARE(GetCycleValue(n, limit), values[n - 1]);
            QCOMPARE(ApplyValue(atCycle, limit, 1, 6, n, random), values[n - 1]);
        }
    }

    void numberingsAndMasks()
    {
        const int old[] = {0, 0, 2, 1, 3, 0};
        for (int type = 0; type <= 5; ++type)
            QCOMPARE(CheckTypeToOldType(type), old[type]);
        QCOMPARE(int(SetSNO(1)), 1);
        QCOMPARE(int(SetSNO(6)), 32);
        QCOMPARE(int(SetSNO(0)), 0);
        QCOMPARE(int(SetSNO(9)), 0);
    }

    // The random choices keep to their ranges: never "возврат расхода", never "Патент", every
    // department 0..15.
    void randomRanges()
    {
        QRandomGenerator random(20240);
        QSet<int> types, systems, departments;
        for (int i = 0; i < 2000; ++i) {
            types.insert(ApplyValue(atRandom, 4, 1, 3, i, random));
            systems.insert(SetSNO(ApplyValue(atRandom, 6, 1, 5, i, random)));
            departments.insert(ApplyValue(atRandom, 0, 0, 15, i, random));
        }
        QCOMPARE(types, (QSet<int>{1, 2, 3}));
        QCOMPARE(systems, (QSet<int>{1, 2, 4, 8, 16}));
        QCOMPARE(departments.size(), 16);
        QVERIFY(!departments.contains(16));
        QCOMPARE(ApplyValue(atExact, 4, 1, 3, 7, random), 4);
    }

    void positionText_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("addNumber");
        QTest::addColumn<QString>("expected");
        const QString name130 = QString(100, QLatin1Char('a')) + QString(30, QLatin1Char('b'));
        QTest::newRow("130 characters, item 7") << 7 << true << QStringLiteral("7 ") + name130.left(126);
        QTest::newRow("without number") << 7 << false << name130.left(128);
        QTest::newRow("item 12") << 12 << true << QStringLiteral("12 ") + name130.left(125);
    }
    void positionText()
    {
        QFETCH(int, item);
        QFETCH(bool, addNumber);
        QFETCH(QString, expected);
        const QString name130 = QString(100, QLatin1Char('a')) + QString(30, QLatin1Char('b'));
        QCOMPARE(PositionText(item, name130, addNumber), expected);
    }

    // Payment type 16 fills Summ16 and zeroes the other nineteen.
    void paymentSumms()
    {
        TKestrel drv;
        for (int i = 1; i <= 20; ++i)
            drv.Summ(i) = Currency::fromDouble(i);
        SetPaymentSumms(drv, 16, Currency::fromDouble(123.45));
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(drv.Summ(i).value(), i == 16 ? Currency::fromDouble(123.45) : Currency());
        QCOMPARE(drv.Summ16.value(), Currency::fromDouble(123.45));
        QCOMPARE(TKestrel::SummProp(20), kestrel::Prop::Summ20);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, drv.Summ(21));
    }

    // Retries pause between calls and end at the bound or on Stop, with the last answer.
    void retries()
    {
        qint64 now = 0;
        int waits = 0;
        TRetryClock clock;
        clock.Ticks = [&] { return now; };
        clock.Wait = [&](int ms) {
            now += ms;
            ++waits;
        };
        clock.PauseMs = 5;
        clock.LimitMs = 100;
        bool stop = false;
        int calls = 0;
        // Busy twice, then done.
        QCOMPARE(CallRetried([&] { return ++calls <= 2 ? kestrel::rc::Busy : 0; }, {kestrel::rc::Busy}, clock, stop), 0);
        QCOMPARE(calls, 3);
        QCOMPARE(waits, 2);
        // Busy for ever: the bound ends it with the busy answer.
        calls = 0;
        now = 0;
        QCOMPARE(CallRetried([&] { ++calls; return int(kestrel::rc::Busy); }, {kestrel::rc::Busy}, clock, stop),
                 int(kestrel::rc::Busy));
        QCOMPARE(calls, 21); // at 0, 5, .., 100 ms
        // Another code is not retried.
        calls = 0;
        QCOMPARE(CallRetried([&] { ++calls; return int(kestrel::rc::Printing); }, {kestrel::rc::Busy}, clock, stop),
                 int(kestrel::rc::Printing));
        QCOMPARE(calls, 1);
        // "Прервать" pressed while waiting.
        calls = 0;
        now = 0;
        clock.Wait = [&](int ms) {
            now += ms;
            stop = calls >= 3;
        };
        QCOMPARE(CallRetried([&] { ++calls; return int(kestrel::rc::Busy); }, {kestrel::rc::Busy}, clock, stop),
                 int(kestrel::rc::Busy));
        QCOMPARE(calls, 3);
    }

    // Under a day "hh:mm:ss"; from a day on the days come first and the time starts again.
    void elapsedText_data()
    {
        constexpr qint64 s = 1000, h = 3600 * s, day = 24 * h;
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00:00";
        QTest::newRow("under a second") << qint64(999) << "00:00:00";
        QTest::newRow("59 s") << 59 * s << "00:00:59";
        QTest::newRow("1 min") << 60 * s << "00:01:00";
        QTest::newRow("1 h") << h << "01:00:00";
        QTest::newRow("10:11:12") << 10 * h + 11 * 60 * s + 12 * s << "10:11:12";
        QTest::newRow("last second of a day") << day - 1 << "23:59:59";
        QTest::newRow("exactly a day") << day << "1 дн. 00:00:00";
        QTest::newRow("1 day 2 h") << day + 2 * h << "1 дн. 02:00:00";
        QTest::newRow("400 days") << 400 * day + 3 * h + 4 * 60 * s + 5 * s << "400 дн. 03:04:05";
        QTest::newRow("clock set back") << -5 * s << "00:00:00";
    }
    void elapsedText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(ElapsedText(ms), text);
    }
};

QTEST_GUILESS_MAIN(tst_ReceiptTest)
#include "tst_ReceiptTest.moc"
