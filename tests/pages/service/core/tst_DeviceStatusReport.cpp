// Decoders and line shapes of the device status reports.

#include "support/ShellFixture.h"

#include "pages/fiscal/core/FNReports.h"
#include "pages/service/core/DeviceStatusReport.h"

#include <QtTest>

using namespace devstatus;

// Two kinds of code are tested: decoders that turn a number into a text, and TReportLines, which
// collects formatted lines in call order until Lines() hands them over. One ShellFixture is made
// for the whole class and reset between tests. The decoder rows carry a name that the test maps to
// the function to call, so a single table serves them all.
class tst_DeviceStatusReport : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }
    // Qt Test runs init() before each test function and each data row, so a row starts from a
    // reset fixture.
    void init() { m_env->reset(); }

    // One table for the decoders: which decoder, its arguments, the text it gives.
    void decoders_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<int>("a");
        // Only the "result" decoder reads b, as the status from which the number of updated keys
        // is taken; the other rows leave it 0.
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("port 0") << "port" << 0 << 0 << "RS-232";
        QTest::newRow("port 1") << "port" << 1 << 0 << "USB vCOM";
        QTest::newRow("port 2") << "port" << 2 << 0 << "TCP сокет (RNDIS, Ethernet, WI-FI, ppp)";
        QTest::newRow("port 3") << "port" << 3 << 0 << "I2C (Основная плата)";
        QTest::newRow("port 4") << "port" << 4 << 0 << "неизвестный тип";
        QTest::newRow("port -1") << "port" << -1 << 0 << "неизвестный тип";
        QTest::newRow("fm record 0") << "fmrecord" << 0 << 0 << "Фиск./активиз. ЭКЛЗ";
        QTest::newRow("fm record 1") << "fmrecord" << 1 << 0 << "Сменный итог";
        QTest::newRow("fm record 7") << "fmrecord" << 7 << 0 << "Сменный итог";
        // The key count sits above the two lowest bits: 13 is 1101b, and dropping two bits leaves
        // 11b, which is 3. The value 3 has only the low bits set and so counts 0 keys, while 1024
        // / 4 gives 256.
        QTest::newRow("keys 13") << "count" << 13 << 0 << "3";
        QTest::newRow("keys 3") << "count" << 3 << 0 << "0";
        QTest::newRow("keys 1024") << "count" << 1024 << 0 << "256";
        // The 3 in the text is the key count of status 13, decoded as in the "keys 13" row.
        QTest::newRow("result 0, status 13") << "result" << 0 << 13 << "ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ";
        QTest::newRow("result 254") << "result" << 254 << 13 << "Обновление не производилось, потому что не требуется";
        QTest::newRow("result 255") << "result" << 255 << 0 << "Нет связи с сервером АС ОКП";
        QTest::newRow("result 35: FN text") << "result" << 35 << 0
                                            << "Ошибка сервиса обновления ключей проверки кодов маркировки";
        QTest::newRow("result 253: FN text") << "result" << 253 << 0 << "Неизвестный код ошибки";
        QTest::newRow("status 3: bit 1 wins") << "status" << 3 << 0 << "Требуется срочное обновление";
        QTest::newRow("status 2") << "status" << 2 << 0 << "Требуется срочное обновление";
        QTest::newRow("status 1") << "status" << 1 << 0 << "Требуется обновление";
        // 13 is 1101b: bit 0 is set and bit 1 is clear, so the plain request is shown and the key
        // count above them plays no part.
        QTest::newRow("status 13") << "status" << 13 << 0 << "Требуется обновление";
        QTest::newRow("status 0") << "status" << 0 << 0 << "";
        // 12 is 1100b: three keys are counted, but neither flag bit is set, so the text is empty.
        QTest::newRow("status 12") << "status" << 12 << 0 << "";
    }
    void decoders()
    {
        QFETCH(QString, decoder);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, expected);
        // A decoder name that matches no branch ends up in the status decoder, so a new decoder
        // needs its own branch before the last else.
        QString actual;
        if (decoder == QLatin1String("port"))
            actual = PortNumToStr(a);
        else if (decoder == QLatin1String("fmrecord"))
            actual = FMRecordTypeToStr(a);
        else if (decoder == QLatin1String("count"))
            actual = QString::number(fnreport::GetKeysCount(a));
        else if (decoder == QLatin1String("result"))
            actual = UpdateKeysErrorCodeToStr(a, b);
        else
            actual = UpdateKeysStatusToStr(a);
        QCOMPARE(actual, expected);
    }

    void lineShapes()
    {
        // The two widths pad the labels: values use the first, yes/no lines the second, which puts
        // their colon further to the right.
        TReportLines lines(ValueWidth, BoolWidth);
        lines.AddLine(QStringLiteral("Подрежим"), QStringLiteral("0, Бумага есть"));
        lines.AddBool(QStringLiteral("ФП1 есть"), true);
        lines.AddBool(QStringLiteral("ФП2 есть"), false);
        // A label longer than the width pushes ": " right instead of being cut.
        const QString longLabel(30, QLatin1Char('x'));
        lines.AddLine(longLabel, 5);
        lines.AddSeparator();
        lines.AddRaw(QStringLiteral("raw"));
        // Each kind of line starts with one space except the raw one, which is stored exactly as
        // given.
        QCOMPARE(lines.Lines(), QStringList({
            QStringLiteral(" Подрежим                  : 0, Бумага есть"),
            QStringLiteral(" ФП1 есть                         : [да]"),
            QStringLiteral(" ФП2 есть                         : [нет]"),
            QStringLiteral(" ") + longLabel + QStringLiteral(": 5"),
            QStringLiteral(" ----------------------------------------"),
            QStringLiteral("raw"),
        }));
    }

    void sknoBlock()
    {
        TReportLines lines(ValueWidth, BoolWidth);
        AddSKNOStatus(lines, 0x1801); // bits 0, 11 and 12
        // The block is a heading with the status in hex and twelve lines below it, so index 12 is
        // the last line. These lines have neither the leading space nor the padding that AddLine
        // and AddBool give.
        QCOMPARE(lines.Lines().size(), 13);
        QCOMPARE(lines.Lines().at(0), QStringLiteral("Статус СКНО: 1801h"));
        QCOMPARE(lines.Lines().at(1), QStringLiteral("Занят: [да]"));
        QCOMPARE(lines.Lines().at(2), QStringLiteral("СКЗИ: [нет]"));
        QCOMPARE(lines.Lines().at(12), QStringLiteral("СКНО исправно: [да]"));
    }
};

QTEST_MAIN(tst_DeviceStatusReport)
#include "tst_DeviceStatusReport.moc"
