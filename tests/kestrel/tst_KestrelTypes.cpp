#include "kestrel/TKestrel.h"

#include <QTest>

class TestKestrelTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        QCOMPARE(Currency(drv.Summ1).toString(2), QStringLiteral("1.23"));
        QVERIFY(!std::is_copy_constructible_v<KestrelProperty<int>>);
    }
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
        QCOMPARE(Currency::fromDouble(1.005).toString(4), QStringLiteral("1.0050"));
        QCOMPARE(Currency::fromUnits(-12350).toString(2), QStringLiteral("-1.24"));
        QCOMPARE(Currency::fromUnits(std::numeric_limits<qint64>::min()).toString(0).left(1), QStringLiteral("-"));
    }
    void dateTimeAddsAndConverts()
    {
        const QDateTime when(QDate(2026, 12, 17), QTime(10, 30, 15, 250));
        const TDateTime sum = TDateTime::fromDate(when.date()) + TDateTime::fromTime(when.time());
        QCOMPARE(sum.toQDateTime(), when);
        QVERIFY(TDateTime().isZero());
        QCOMPARE(TDateTime::fromDate(QDate(1899, 12, 31)).value(), 1.0);
    }
};

QTEST_MAIN(TestKestrelTypes)
#include "tst_KestrelTypes.moc"
