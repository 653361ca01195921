#include "shell/core/UserError.h"
#include "shell/core/untDriver.h"

#include <QLocale>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <atomic>

class TestUntDriver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        TKestrel::setCreateFailure(QString());
        TDriver::setSleepFunction({});
        FreeDriver();
    }

    void driverIsCreatedOnceAndFreed()
    {
        QVERIFY(!DriverExists());
        TDriver &first = Driver();
        QVERIFY(DriverExists());
        QCOMPARE(&Driver(), &first);
        FreeDriver();
        QVERIFY(!DriverExists());
        FreeDriver(); // nothing to free is no error
        Driver();
        QVERIFY(DriverExists());
    }

    void creationFailureIsPrefixedAndRetried()
    {
        TKestrel::setCreateFailure(QStringLiteral("Класс не зарегистрирован"));
        try {
            Driver();
            QFAIL("creation failure was not raised");
        } catch (const KestrelError &e) {
            QCOMPARE(e.message(), QStringLiteral("Ошибка создания объекта драйвера: Класс не зарегистрирован"));
        }
        QVERIFY(!DriverExists());
        Driver(); // the hook failed once only: the next call creates the object
        QVERIFY(DriverExists());
    }

    void freeRefusedWhileWorkerRuns()
    {
        TDriver &drv = Driver();
        std::atomic<bool> started{false};
        std::atomic<bool> stop{false};
        QThread *worker = nullptr;
        {
            auto scope = std::make_shared<DriverWorkerScope>();
            worker = QThread::create([scope, &drv, &started, &stop]() {
                started = true;
                while (!stop) {
                    auto lock = drv.Lock();
                    drv.Password = 1;
                }
            });
        }
        worker->start();
        while (!started)
            QThread::yieldCurrentThread();
        QCOMPARE(DriverWorkerCount(), 1);
        QVERIFY_THROWS_EXCEPTION(UserError, FreeDriver());
        QVERIFY(DriverExists());
        stop = true;
        QVERIFY(worker->wait(10000));
        delete worker; // drops the lambda and with it the scope
        QCOMPARE(DriverWorkerCount(), 0);
        FreeDriver();
        QVERIFY(!DriverExists());
    }

    void amountToStr_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("point");
        QTest::addColumn<QString>("expected");
        const QString dp = QLocale().decimalPoint();
        QTest::newRow("1234.5 with point") << qint64(12345000) << true << "1234" + dp + "50";
        QTest::newRow("1234.5 without point") << qint64(12345000) << false << "1234";
        QTest::newRow("-1.5 without point") << qint64(-15000) << false << "-1";
        QTest::newRow("-0.5 without point") << qint64(-5000) << false << "0";
        QTest::newRow("rounded to cents") << qint64(12345) << true << "1" + dp + "23";
        QTest::newRow("large with point") << qint64(109951162770000) << true << "10995116277" + dp + "00";
    }
    void amountToStr()
    {
        QFETCH(qint64, units);
        QFETCH(bool, point);
        QFETCH(QString, expected);
        Driver().PointPosition = point;
        QCOMPARE(Driver().AmountToStr(Currency::fromUnits(units)), expected);
    }
};

QTEST_GUILESS_MAIN(TestUntDriver)
#include "tst_untDriver.moc"
