/*
 * Tests the text that TLogger puts into the log file. Each data row holds a logger call and the
 * lines expected from it; init sends the global log to a file named after the row, the test makes
 * the call, and WrittenBodies reads the file back without the changing line headers. The output
 * file and the on/off switch belong to the global logger, so they are set before each row and
 * reset after it.
 */
#include "common/LogFile.h"
#include "shell/core/untLogger.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <stdexcept>

using LoggerCall = std::function<void(const TLogger &)>;
// Lets QtTest keep the callable in a data column and fetch it again with QFETCH.
Q_DECLARE_METATYPE(LoggerCall)

class tst_untLogger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lines_data();
    void lines();

private:
    QStringList WrittenBodies() const;

    QTemporaryDir FDir;
    QString FFileName;
};

void tst_untLogger::initTestCase()
{
    QVERIFY(FDir.isValid());
}

// A file per row keeps lines of one row out of the comparison of the next. Blanks in the row name
// become underscores, as in 41_bytes_sent.log.
void tst_untLogger::init()
{
    FFileName = FDir.filePath(QStringLiteral("%1.log").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    GlobalLogger().setFileName(FFileName);
    GlobalLogger().setEnabled(true);
}

void tst_untLogger::cleanup()
{
    GlobalLogger().setEnabled(false);
    GlobalLogger().setFileName(QString());
}

// Problems come back as marker texts instead of a failed check, so they show up in the caller's
// comparison beside the expected lines.
QStringList tst_untLogger::WrittenBodies() const
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    const QString text = QString::fromUtf8(file.readAll());
    if (!text.endsWith(QStringLiteral("\r\n")))
        return {QStringLiteral("<no CR LF at the end>")};
    // Removes two bracketed fields at the start of a line, the second of at least eight digits. A
    // line with another header keeps it and fails the comparison.
    static const QRegularExpression header(QStringLiteral(R"(^\[[^\]]+\] \[\d{8,}\] )"));
    QStringList bodies;
    // The final CR LF is chopped first; otherwise the split would add an empty last line.
    for (QString line : text.chopped(2).split(QStringLiteral("\r\n")))
        bodies.append(line.remove(header));
    return bodies;
}

void tst_untLogger::lines_data()
{
    QTest::addColumn<LoggerCall>("call");
    QTest::addColumn<QStringList>("expected");

    // Bytes C0 to E8. At 20 bytes a line, 41 give two full lines and one line with a single byte,
    // while exactly 20 must not start a second line.
    QByteArray bytes41;
    for (int i = 0; i < 41; ++i)
        bytes41.append(char(0xC0 + i));
    const QString dashes(60, QLatin1Char('-'));

    QTest::newRow("info") << LoggerCall([](const TLogger &l) { l.Info(QStringLiteral("ready")); })
                          << QStringList{"[ INFO] TfmTest ready"};
    QTest::newRow("debug") << LoggerCall([](const TLogger &l) { l.Debug(QStringLiteral("Связь")); })
                           << QStringList{"[DEBUG] TfmTest Связь"};
    QTest::newRow("error without exception")
        << LoggerCall([](const TLogger &l) { l.Error(QStringLiteral("failed")); })
        << QStringList{"[ERROR] TfmTest failed"};
    QTest::newRow("error with exception")
        << LoggerCall([](const TLogger &l) { l.Error(QStringLiteral("failed"), std::runtime_error("Нет связи")); })
        << QStringList{"[ERROR] TfmTest failed (Нет связи)"};
    QTest::newRow("method name") << LoggerCall([](const TLogger &l) { l.WriteMethodName(QStringLiteral("Connect")); })
                                 << QStringList{"[DEBUG] TfmTest Connect"};
    QTest::newRow("method value")
        << LoggerCall([](const TLogger &l) { l.WriteMethodValue(QStringLiteral("Password"), 30); })
        << QStringList{"[DEBUG] TfmTest Password: 30"};
    QTest::newRow("separator") << LoggerCall([](const TLogger &l) { l.WriteSeparator(); })
                               << QStringList{"[ INFO] TfmTest " + dashes};
    QTest::newRow("41 bytes sent")
        << LoggerCall([bytes41](const TLogger &l) { l.WriteTxData(bytes41); })
        << QStringList{"[DEBUG] TfmTest -> C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF D0 D1 D2 D3",
                       "[DEBUG] TfmTest -> D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF E0 E1 E2 E3 E4 E5 E6 E7",
                       "[DEBUG] TfmTest -> E8"};
    QTest::newRow("20 bytes received")
        << LoggerCall([bytes41](const TLogger &l) { l.WriteRxData(bytes41.left(20)); })
        << QStringList{"[DEBUG] TfmTest <- C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF D0 D1 D2 D3"};
    // Empty data still writes a line, with the arrow and its blank but no bytes.
    QTest::newRow("nothing received") << LoggerCall([](const TLogger &l) { l.WriteRxData(QByteArray()); })
                                      << QStringList{"[DEBUG] TfmTest <- "};
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string.
    QTest::newRow("custom prefix")
        << LoggerCall([](const TLogger &l) { l.WriteData(QStringLiteral("RX: "), QByteArray("\x00\x0a", 2)); })
        << QStringList{"[DEBUG] TfmTest RX: 00 0A"};
}

void tst_untLogger::lines()
{
    QFETCH(LoggerCall, call);
    QFETCH(QStringList, expected);
    const TLogger logger(QStringLiteral("TfmTest"));
    // The file is read straight after this call while logging is still on, so the line must have
    // reached the file by then.
    call(logger);
    QCOMPARE(WrittenBodies(), expected);
}

QTEST_GUILESS_MAIN(tst_untLogger)
#include "tst_untLogger.moc"
