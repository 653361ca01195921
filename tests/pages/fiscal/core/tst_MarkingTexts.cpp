// Texts of the FN's marking answers: bit lines, value tables with their fallbacks, and the
// recognised kind of a code.

#include "support/ShellFixture.h"

#include "pages/fiscal/core/MarkingTexts.h"

#include <QtTest>

class tst_MarkingTexts : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }

    void localResult_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("lines");
        const QString notChecked = "  \"код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП\"";
        const QString checked = "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"";
        const QString positive = "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный\"";
        const QString negative = "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный\"";
        QTest::newRow("0") << 0 << QStringList{notChecked};
        QTest::newRow("1") << 1 << QStringList{checked, negative};
        QTest::newRow("2") << 2 << QStringList{notChecked, positive};
        QTest::newRow("3") << 3 << QStringList{checked, positive};
    }
    void localResult()
    {
        QFETCH(int, value);
        QFETCH(QStringList, lines);
        QCOMPARE(CheckItemLocalResultToStr(value).split(QStringLiteral("\r\n")), lines);
    }

    void checkingStatus()
    {
        const QStringList set = KMServerCheckingStatusToStr(0x15).split(QStringLiteral("\r\n"));
        QCOMPARE(set, (QStringList{"  \"код маркировки проверен\"",
                                   "  \"результат проверки КП КМ отрицательный или код маркировки не был проверен\"",
                                   "  \"проверка статуса ОИСМ выполнена\"",
                                   "  \"от ОИСМ получены сведения, что планируемый статус товара некорректен или "
                                   "сведения о статусе товара от ОИСМ не получены\"",
                                   "  \"результат проверки КП КМ сформирован ККТ, работающей в автономном режиме\""}));
    }

    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local error 4") << CheckItemLocalErrorToStr(4) << "Внутренняя ошибка в ФН при проверке этого КМ";
        QTest::newRow("local error 5") << CheckItemLocalErrorToStr(5) << "неизвестное значение";
        QTest::newRow("type2 255") << MarkingTypeToStr2(255) << "КМ не подлежит проверке";
        QTest::newRow("type2 6") << MarkingTypeToStr2(6) << "неизвестное значение";
        QTest::newRow("server 32") << KMServerErrorCodeToStr(32) << "";
        QTest::newRow("reason 7") << ReasonErrorToStr(7) << "Неверная длина ответа";
        QTest::newRow("reason 6") << ReasonErrorToStr(6) << "неизвестное значение";
        QTest::newRow("ex 4") << MarkingTypeexToStr(4) << "";
        QTest::newRow("Data Matrix, symmetric") << MarkingTypeToStr(17485, 1) << "Код GS1 Data Matrix: Симметричный";
        QTest::newRow("Data Matrix, tobacco") << MarkingTypeToStr(17485, 2) << "Код GS1 Data Matrix: Табачный";
        QTest::newRow("Data Matrix, KM-44") << MarkingTypeToStr(17485, 3) << "Код GS1 Data Matrix: КМ-44";
        QTest::newRow("Data Matrix, other ex") << MarkingTypeToStr(17485, 9) << "Код GS1 Data Matrix: ";
        QTest::newRow("OSU EAN-8") << MarkingTypeToStr(20232, 0) << "ОСУ EAN-8";
        QTest::newRow("EGAIS 2.0") << MarkingTypeToStr(50452, 0) << "Код EGAIS 2.0 PDF14";
        QTest::newRow("unknown kind") << MarkingTypeToStr(1, 0) << "Неизвестный тип";
    }
    void values()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The notation both ways, and line breaks only taken out.
    void notation()
    {
        const QString gs(QChar(0x1D));
        QCOMPARE(GsToNotation(QStringLiteral("a") + gs + gs), QStringLiteral("a<0x1D><0x1D>"));
        QCOMPARE(NotationToGs(QStringLiteral("<0x1d><0X1D>x<0x1D")), gs + gs + QStringLiteral("x<0x1D"));
        QCOMPARE(RemoveLineBreaks(QStringLiteral(" a\r\nb\nc \r")), QStringLiteral(" abc "));
    }
};

QTEST_MAIN(tst_MarkingTexts)
#include "tst_MarkingTexts.moc"
