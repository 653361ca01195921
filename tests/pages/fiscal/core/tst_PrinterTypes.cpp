// The FN code tables: document types in the two numberings and the FN error texts.

#include "support/ShellFixture.h"

#include "pages/fiscal/core/PrinterTypes.h"
#include "shell/core/LangUtils.h"

#include <QtTest>

namespace {
const QString kUnknownDocument = QStringLiteral("Неизвестный тип документа");
const QString kUnknownError = QStringLiteral("Неизвестный код ошибки");
}

class tst_PrinterTypes : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }
    void init() { m_env->reset(); }
    void cleanupTestCase() { UseLanguage(QStringLiteral("RU")); }

    // Both numberings side by side: the same text sits at different codes, and a code of one
    // numbering means something else (or nothing) in the other.
    void documentTypes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("found");  // FNFindDocumentTypeToStr
        QTest::addColumn<QString>("status"); // FNStatusDocumentTypeToStr
        const QString none = QStringLiteral("Нет открытого документа");
        const QString receipt = QStringLiteral("Кассовый чек");
        const QString bso = QStringLiteral("Бланк строгой отчетности");
        const QString close = QStringLiteral("Отчет о закрытии смены");
        const QString closeFn = QStringLiteral("Отчет о закрытии фискального накопителя");
        const QString rereg = QStringLiteral("Отчет об изменении параметров регистрации");
        const QString calc = QStringLiteral("Отчет о текущем состоянии расчетов");
        const QString correction = QStringLiteral("Кассовый чек коррекции");
        const QString bsoCorrection = QStringLiteral("Бланк строгой отчетности коррекции");
        QTest::newRow("0") << 0 << none << none;
        QTest::newRow("1") << 1 << QStringLiteral("Отчет о регистрации") << QStringLiteral("Отчет о регистрации");
        QTest::newRow("2") << 2 << QStringLiteral("Отчет об открытии смены") << QStringLiteral("Отчет об открытии смены");
        QTest::newRow("3") << 3 << receipt << kUnknownDocument;
        QTest::newRow("4") << 4 << bso << receipt;
        QTest::newRow("5") << 5 << close << kUnknownDocument;
        QTest::newRow("6") << 6 << closeFn << kUnknownDocument;
        QTest::newRow("7") << 7 << QStringLiteral("Подтверждение оператора") << kUnknownDocument;
        QTest::newRow("8") << 8 << kUnknownDocument << close;
        QTest::newRow("9") << 9 << kUnknownDocument << kUnknownDocument;
        QTest::newRow("10") << 10 << kUnknownDocument << kUnknownDocument;
        QTest::newRow("11") << 11 << rereg << kUnknownDocument;
        QTest::newRow("12") << 12 << kUnknownDocument << kUnknownDocument;
        QTest::newRow("15") << 15 << kUnknownDocument << kUnknownDocument;
        QTest::newRow("16 (10h)") << 16 << kUnknownDocument << closeFn;
        QTest::newRow("17 (11h)") << 17 << kUnknownDocument << bso;
        QTest::newRow("18 (12h)") << 18 << kUnknownDocument
                                  << QStringLiteral("Отчет об изменении параметров регистрации в связи с заменой ФН");
        QTest::newRow("19 (13h)") << 19 << kUnknownDocument << rereg;
        QTest::newRow("20 (14h)") << 20 << kUnknownDocument << correction;
        QTest::newRow("21 (15h)") << 21 << calc << bsoCorrection;
        QTest::newRow("22") << 22 << kUnknownDocument << kUnknownDocument;
        QTest::newRow("23 (17h)") << 23 << kUnknownDocument << calc;
        QTest::newRow("31") << 31 << correction << kUnknownDocument;
        QTest::newRow("41") << 41 << bsoCorrection << kUnknownDocument;
        QTest::newRow("42") << 42 << kUnknownDocument << kUnknownDocument;
        QTest::newRow("-1") << -1 << kUnknownDocument << kUnknownDocument;
    }
    void documentTypes()
    {
        QFETCH(int, code);
        QFETCH(QString, found);
        QFETCH(QString, status);
        QCOMPARE(FNFindDocumentTypeToStr(code), found);
        QCOMPARE(FNStatusDocumentTypeToStr(code), status);
    }

    void documentTypesAreTranslated()
    {
        BindTranslationDomain();
        UseLanguage(QStringLiteral("EN"));
        QCOMPARE(FNFindDocumentTypeToStr(3), QStringLiteral("Receipt"));
        QCOMPARE(FNStatusDocumentTypeToStr(4), QStringLiteral("Receipt"));
        // Error texts are literals and stay Russian.
        QCOMPARE(GetFNErrorDescription(2), QStringLiteral("Другое состояние ФН"));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("01h") << 0x01 << QStringLiteral("Неизвестная команда, неверный формат посылки или неизвестные параметры");
        QTest::newRow("0Eh") << 0x0E << QStringLiteral("Количество позиций в документе превысило допустимый предел");
        QTest::newRow("10h") << 0x10 << QStringLiteral("Превышение размеров TLV данных");
        QTest::newRow("19h") << 0x19 << QStringLiteral("Реквизит не соответствует установкам при регистрации");
        QTest::newRow("21h") << 0x21 << QStringLiteral("Нет связи с ФН. Фатальная ошибка !!!");
        QTest::newRow("24h") << 0x24 << QStringLiteral("Неизвестный ответ сервиса обновления ключей проверки");
        QTest::newRow("30h") << 0x30 << QStringLiteral("ФН не отвечает");
        QTest::newRow("79h") << 0x79 << QStringLiteral("Ошибка часов");
        QTest::newRow("A0h") << 0xA0 << QStringLiteral("Запрещена работа с маркированным товарами");
        QTest::newRow("A3h") << 0xA3 << QStringLiteral("Переполнена таблица хранения КМ");
        QTest::newRow("ACh") << 0xAC << QStringLiteral("В реквизите 2007 содержится КМ, который ранее не проверялся в ФН");
        for (int code : {0, -1, -255, 15, 19, 26, 27, 28, 29, 30, 31, 34, 37, 40, 47, 49, 0xAB, 0xAD, 256})
            QTest::newRow(qPrintable(QStringLiteral("unknown %1").arg(code))) << code << kUnknownError;
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(GetFNErrorDescription(code), text);
    }
};

QTEST_MAIN(tst_PrinterTypes)
#include "tst_PrinterTypes.moc"
