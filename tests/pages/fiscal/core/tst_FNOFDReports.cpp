// The OFD page's report pieces: the exchange-status block, the notification-exchange lines,
// the OFD answer text, the service line, and the cashless sum in kopecks.

#include "support/ShellFixture.h"

#include "pages/fiscal/core/FNOFDReports.h"
#include "pages/fiscal/core/FNReports.h"
#include "shell/core/LangUtils.h"

#include <QLocale>
#include <QtTest>

using namespace fnreport;

class tst_FNOFDReports : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }
    void init() { m_env->reset(); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void exchangeStatusBlock_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("flags"); // bits 0..5 as 1/0
        QTest::newRow("zero") << 0 << "0h" << "000000";
        QTest::newRow("connected, waiting") << 3 << "3h" << "110000";
        QTest::newRow("all six") << 0x3F << "3Fh" << "111111";
        QTest::newRow("bit 5 only") << 0x20 << "20h" << "000001";
    }
    void exchangeStatusBlock()
    {
        QFETCH(int, status);
        QFETCH(QString, hex);
        QFETCH(QString, flags);
        TReportLines r;
        InfoExchangeStatus s;
        s.status = status;
        s.messageState = 1;
        s.messageCount = 4;
        s.documentNumber = -1; // 4294967295 as the FN counts
        s.when = TDateTime::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        AddInfoExchangeStatus(r, s);
        const QStringList l = r.Lines();
        QCOMPARE(l.size(), 14);
        const QString sep = QLatin1Char(' ') + QString(40, QLatin1Char('-'));
        QCOMPARE(l[0], sep);
        QCOMPARE(l[1], QStringLiteral(" Статус инф. обмена      : ") + hex);
        QCOMPARE(l[2], sep);
        for (int bit = 0; bit < 6; ++bit)
            QVERIFY2(l[3 + bit].endsWith(flags[bit] == u'1' ? QStringLiteral("[да]") : QStringLiteral("[нет]")),
                     qPrintable(l[3 + bit]));
        QVERIFY(l[3].startsWith(QStringLiteral(" Транспортное соединение установлено")));
        QVERIFY(l[8].startsWith(QStringLiteral(" Ожидание ответа на команду от ОФД")));
        QCOMPARE(l[9], sep);
        QVERIFY(l[10].startsWith(QStringLiteral(" Состояние чтения сообщения")) && l[10].endsWith(QStringLiteral("[да]")));
        QCOMPARE(l[11], QStringLiteral(" Количество сообщений для ОФД: 4"));
        QCOMPARE(l[12], QStringLiteral(" Номер документа для ОФД первого в очереди: 4294967295"));
        QCOMPARE(l[13], QStringLiteral(" Дата и время документа для ОФД первого в очереди: ") + DateTimeText(s.when));
    }

    void readingStateOnlyForOne()
    {
        for (int state : {0, 2}) {
            TReportLines r;
            InfoExchangeStatus s;
            s.messageState = state;
            AddInfoExchangeStatus(r, s);
            QVERIFY(r.Lines()[10].endsWith(QStringLiteral("[нет]")));
        }
    }

    void notificationLines_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<bool>("zeroDate");
        QTest::newRow("idle, all tickets") << 0 << "0, нет активного обмена" << true;
        QTest::newRow("reading") << 1 << "1, начато чтение уведомления" << false;
        QTest::newRow("awaiting ticket") << 2 << "2, ожидание квитанции на уведомление" << false;
        QTest::newRow("unknown") << 7 << "7, неизвестное значение" << false;
        QTest::newRow("negative") << -1 << "-1, неизвестное значение" << true;
    }
    void notificationLines()
    {
        QFETCH(int, state);
        QFETCH(QString, stateText);
        QFETCH(bool, zeroDate);
        KMServerExchangeStatus s;
        s.messageState = state;
        s.messageCount = 12;
        s.messageNumber = 345;
        s.freeMemorySize = 37;
        if (!zeroDate)
            s.when = TDateTime::fromQDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        const QStringList l = KMServerExchangeLines(s);
        QCOMPARE(l.size(), 5);
        QCOMPARE(l[0], QStringLiteral("Состояние передачи уведомлений   : ") + stateText);
        QCOMPARE(l[1], QStringLiteral("Количество уведомлений в очереди : 12"));
        QCOMPARE(l[2], QStringLiteral("Номер текущего уведомления       : 345"));
        QCOMPARE(l[3], QStringLiteral("Дата и время текущего уведомления: ")
                           + (zeroDate ? QStringLiteral("на все уведомления получена квитанция") : DateTimeText(s.when)));
        QCOMPARE(l[4], QStringLiteral("Заполн. обл. хранения уведомлений  : 37%"));
    }

    // A date of midnight alone is a date, not "all tickets received".
    void notificationMidnightIsADate()
    {
        KMServerExchangeStatus s;
        s.when = TDateTime::fromDate(QDate(2026, 1, 2));
        QVERIFY(!KMServerExchangeLines(s)[3].contains(QStringLiteral("квитанция")));
    }

    void ofdAnswer_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no error, code ignored") << 0 << 3 << "0, Нет ошибок";
        QTest::newRow("no error, code 9") << 0 << 9 << "0, Нет ошибок";
        QTest::newRow("1") << 1 << 1 << "1, Неверный фискальный признак";
        QTest::newRow("2") << 1 << 2 << "2, Неверный формат квитанции";
        QTest::newRow("3") << 1 << 3 << "3, Неверный номер ФД";
        QTest::newRow("4") << 1 << 4 << "4, Неверный номер ФН";
        QTest::newRow("5") << 1 << 5 << "5, Неверный CRC";
        QTest::newRow("6") << 1 << 6 << "6, Неверный ИНН ОФД";
        QTest::newRow("9 unknown") << 1 << 9 << "9, Неизвестный код ошибки";
        QTest::newRow("0 with flag") << 1 << 0 << "0, Неизвестный код ошибки";
    }
    void ofdAnswer()
    {
        QFETCH(int, flag);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(OFDErrorToStr(flag, code), text);
    }

    void serviceLine()
    {
        QCOMPARE(ServiceStateText(false, false), QStringLiteral("Служба не установлена"));
        QCOMPARE(ServiceStateText(false, true), QStringLiteral("Служба не установлена"));
        QCOMPARE(ServiceStateText(true, true), QStringLiteral("Служба запущена"));
        QCOMPARE(ServiceStateText(true, false), QStringLiteral("Служба остановлена"));
    }

    void cashlessKopecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("kopecks");
        QTest::newRow("comma") << "12,34" << qint64(1234);
        QTest::newRow("half down to even") << "0.125" << qint64(12);
        QTest::newRow("half up to even") << "0.135" << qint64(14);
        QTest::newRow("binary fraction") << "19.99" << qint64(1999);
        QTest::newRow("whole") << "7" << qint64(700);
        QTest::newRow("blanks") << " 1.5 " << qint64(150);
    }
    void cashlessKopecks()
    {
        QFETCH(QString, text);
        QFETCH(qint64, kopecks);
        // The user's locale must not matter, nor change.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(CashlessKopecks(text, QString()), kopecks);
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(CashlessKopecks(text, QString()), kopecks);
    }

    void cashlessNotANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("two separators") << "1,2.3";
        QTest::newRow("infinite") << "1e400";
    }
    void cashlessNotANumber()
    {
        QFETCH(QString, text);
        try {
            CashlessKopecks(text, QStringLiteral("Сумма"));
            QFAIL("no error");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Поле \"Сумма\": \"%1\" не является числом").arg(text));
        }
    }
};

QTEST_MAIN(tst_FNOFDReports)
#include "tst_FNOFDReports.moc"
