/*
 * Drives a TLogFile through its public calls and then reads back, through a separate handle, what
 * landed on disk, including folders, line text, rolled file names and sizes. QtTest calls init
 * before each test row, so a row starts in an empty temporary folder and can reuse the name x.log.
 * The _data methods fill tables whose columns the test of the same name fetches. Most checks read
 * the file while the log object is still alive and enabled, so a line has to be on disk by the
 * time the logging call returns. Body strips the variable time stamp and thread id, which leaves
 * text that can be compared exactly.
 */
#include "common/LogFile.h"
#include "common/NotifyThread.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr qint64 MiB = 1048576;

// A file that can't be opened gives the same empty result as an empty file, so a test that must
// tell them apart checks QFile::exists first, as rollover does.
QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A failed check here leaves only this helper: the test is marked failed, but its caller runs on.
// The file is closed on return, so the data is on disk before a log opens the same name.
void WriteFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// The part of a line after "[time stamp] [thread id] ".
QString Body(const QString &line)
{
    // Accepts a thread id of eight digits or more, since padding sets a minimum width and not a
    // maximum. With eight digits the header is 37 characters long, both trailing blanks included.
    static const QRegularExpression header(QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[\d{8,}\] )"));
    const QRegularExpressionMatch m = header.match(line);
    // A line without a proper header comes back marked, so the caller's comparison fails and shows
    // the whole line.
    return m.hasMatch() ? line.mid(m.capturedLength()) : QStringLiteral("<no header> ") + line;
}

// Size in bytes that a line will take in the file, counted in UTF-8, with 2 for the closing CR LF.
// The header is built afresh here, which works because its time stamp has a fixed width and the
// thread id is the caller's. Call it on the thread that will write the line.
qint64 LineBytes(const QString &tagAndData)
{
    return TLogFile::GetLineHeader().toUtf8().size() + tagAndData.toUtf8().size() + 2;
}

} // namespace

class tst_LogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void disabledTouchesNothing_data();
    void disabledTouchesNothing();
    void lineFormat_data();
    void lineFormat();
    void timeStampFormat();
    void folderCreatedOneLevel_data();
    void folderCreatedOneLevel();
    void appendsAndReopensOnNameChange();
    void rollover_data();
    void rollover();
    void rolloverOnlyWhenLarger_data();
    void rolloverOnlyWhenLarger();
    void rendering_data();
    void rendering();
    void threadsNeverInterleave();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString Path(const QString &name) const { return FDir->filePath(name); }
};

void tst_LogFile::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its files.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void tst_LogFile::disabledTouchesNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("toggled");
    QTest::newRow("never enabled") << QStringLiteral("logs/x.log") << false;
    QTest::newRow("enabled and disabled again before writing") << QStringLiteral("logs/x.log") << true;
}

void tst_LogFile::disabledTouchesNothing()
{
    QFETCH(QString, fileName);
    QFETCH(bool, toggled);
    TLogFile log;
    log.setFileName(Path(fileName));
    if (toggled) {
        // Switching on must not create anything by itself; the folder and file may only appear
        // with a first line.
        log.setEnabled(true);
        log.setEnabled(false);
    }
    log.Info(QStringLiteral("nothing"));
    log.Error(QStringLiteral("nothing"), std::runtime_error("boom"));
    log.Debug(QStringLiteral("nothing"), QVariantList{1, 2}, 3);
    // Looking at the top folder is enough: a created "logs" folder would show up here even with no
    // file in it.
    QVERIFY(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void tst_LogFile::lineFormat_data()
{
    // Index into the switch of lineFormat, so a new row needs a matching case there.
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trace") << 0 << QStringLiteral("[TRACE] text");
    // The tag is padded with a blank to five characters, the width of the other three.
    QTest::newRow("info") << 1 << QStringLiteral("[ INFO] text");
    QTest::newRow("error") << 2 << QStringLiteral("[ERROR] text");
    QTest::newRow("debug") << 3 << QStringLiteral("[DEBUG] text");
    QTest::newRow("error with exception") << 4 << QStringLiteral("[ERROR] text Нет связи");
    QTest::newRow("info with parameters") << 5 << QStringLiteral("[ INFO] text(1, 'a')");
    QTest::newRow("debug with parameters and result") << 6 << QStringLiteral("[DEBUG] text(1, 'a')=NULL");
    QTest::newRow("debug with result") << 7 << QStringLiteral("[DEBUG] text=True");
    QTest::newRow("trace with no parameters") << 8 << QStringLiteral("[TRACE] text()");
}

void tst_LogFile::lineFormat()
{
    QFETCH(int, call);
    QFETCH(QString, expected);
    TLogFile log;
    log.setFileName(Path(QStringLiteral("x.log")));
    log.setEnabled(true);
    const QString text = QStringLiteral("text");
    const QVariantList params{1, QStringLiteral("a")};
    switch (call) {
    case 0: log.Trace(text); break;
    case 1: log.Info(text); break;
    case 2: log.Error(text); break;
    case 3: log.Debug(text); break;
    case 4: log.Error(text, std::runtime_error("Нет связи")); break;
    case 5: log.Info(text, params); break;
    // An invalid QVariant still counts as a given result and is written as "=NULL", not left out.
    case 6: log.Debug(text, params, QVariant()); break;
    // The type of the second argument decides the form: a QVariant is a result and gives "=True",
    // while the QVariantList of the next case is a parameter list and gives "()" even when empty.
    case 7: log.Debug(text, QVariant(true)); break;
    case 8: log.Trace(text, QVariantList()); break;
    }
    const QString written = QString::fromUtf8(ReadAll(Path(QStringLiteral("x.log"))));
    QVERIFY(written.endsWith(QStringLiteral("\r\n")));
    // Together with the check above, this proves that one call makes one line and nothing else.
    QCOMPARE(written.count(QStringLiteral("\r\n")), 1);
    QCOMPARE(Body(written.chopped(2)), expected);
    // Padded with zeros to eight digits, so an id of 1234 is looked for as "] [00001234] ".
    const QString threadId = QStringLiteral("] [%1] ").arg(TLogFile::CurrentThreadId(), 8, 10, QLatin1Char('0'));
    QVERIFY2(written.contains(threadId), qPrintable(written));
}

void tst_LogFile::timeStampFormat()
{
    QCOMPARE(TLogFile::GetTimeStamp(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45))),
             QStringLiteral("05.03.2024 07:08:09.045"));
    QCOMPARE(TLogFile::GetTimeStamp(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59, 999))),
             QStringLiteral("31.12.2031 23:59:59.999"));
}

void tst_LogFile::folderCreatedOneLevel_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("written");
    QTest::newRow("existing folder") << QStringLiteral("x.log") << true;
    QTest::newRow("one missing level") << QStringLiteral("logs/x.log") << true;
    // Only the last folder level may be created. Here "a" is missing too, so "a/b" can't be made
    // and the lines are dropped without an exception.
    QTest::newRow("two missing levels") << QStringLiteral("a/b/x.log") << false;
    QTest::newRow("no file name") << QString() << false;
}

void tst_LogFile::folderCreatedOneLevel()
{
    QFETCH(QString, fileName);
    QFETCH(bool, written);
    TLogFile log;
    // Path would put the temporary folder in front of an empty name, and the row would no longer
    // test an empty one.
    const QString path = fileName.isEmpty() ? QString() : Path(fileName);
    log.setFileName(path);
    log.setEnabled(true);
    log.Info(QStringLiteral("one"));
    // The second call covers writing again after a failed attempt, and appending after a
    // successful one.
    log.Info(QStringLiteral("two"));
    if (written)
        QCOMPARE(QString::fromUtf8(ReadAll(path)).count(QStringLiteral("\r\n")), 2);
    else
        QVERIFY(path.isEmpty() || !QFile::exists(path));
}

void tst_LogFile::appendsAndReopensOnNameChange()
{
    WriteFile(Path(QStringLiteral("a.log")), "old\r\n");
    TLogFile log;
    log.setFileName(Path(QStringLiteral("a.log")));
    log.setEnabled(true);
    log.Info(QStringLiteral("to a"));
    // The name changes while the log is enabled; the next line must go to the new file without
    // switching off and on.
    log.setFileName(Path(QStringLiteral("b.log")));
    log.Info(QStringLiteral("to b"));
    log.setEnabled(false);
    // Dropped, not kept for later: b.log ends up with two lines, not three.
    log.Info(QStringLiteral("lost"));
    log.setEnabled(true);
    log.Info(QStringLiteral("to b again"));

    const QStringList a = QString::fromUtf8(ReadAll(Path(QStringLiteral("a.log")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(a.size(), 2);
    QCOMPARE(a[0], QStringLiteral("old"));
    QCOMPARE(Body(a[1]), QStringLiteral("[ INFO] to a"));
    const QStringList b = QString::fromUtf8(ReadAll(Path(QStringLiteral("b.log")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(b.size(), 2);
    QCOMPARE(Body(b[0]), QStringLiteral("[ INFO] to b"));
    QCOMPARE(Body(b[1]), QStringLiteral("[ INFO] to b again"));
}

// Existing rolled files hold "first" and "second"; x.log holds 1 MiB of 'o' before the write
// that pushes it over the limit. Expected: "name=content" with content one of first, second,
// old (the former x.log plus the new line), new (only lines written after the rollover),
// empty, or absent.
void tst_LogFile::rollover_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");
    // Numbered files move up by one, from .1 to .2 and from .2 to .3, before x.log becomes .1. The
    // count covers the numbered files only, so x.log comes on top of it.
    QTest::newRow("count 3") << 3
        << QStringList{"x.log=empty", "x.log.1.log=old", "x.log.2.log=first", "x.log.3.log=second", "x.log.4.log=absent"};
    QTest::newRow("count 2 drops the oldest") << 2
        << QStringList{"x.log=empty", "x.log.1.log=old", "x.log.2.log=first", "x.log.3.log=absent"};
    // Only .1 lies within the count, so "first" is replaced by the old x.log. The .2 file is
    // beyond the count and stays untouched.
    QTest::newRow("count 1") << 1
        << QStringList{"x.log=empty", "x.log.1.log=old", "x.log.2.log=second", "x.log.3.log=absent"};
    // Zero switches rolling off: x.log keeps its content and the numbered files stay where they
    // are.
    QTest::newRow("count 0 keeps growing") << 0
        << QStringList{"x.log=old", "x.log.1.log=first", "x.log.2.log=second", "x.log.3.log=absent"};
}

void tst_LogFile::rollover()
{
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    WriteFile(Path(QStringLiteral("x.log.1.log")), "first");
    WriteFile(Path(QStringLiteral("x.log.2.log")), "second");
    // Already exactly at the limit, so a line of whatever length goes over it.
    WriteFile(Path(QStringLiteral("x.log")), QByteArray(MiB, 'o'));

    TLogFile log;
    log.setFileName(Path(QStringLiteral("x.log")));
    log.setMaxFileSize(1);
    log.setMaxFileCount(count);
    log.setEnabled(true);
    // The size is checked after writing: this line still ends up in the old file, and x.log is
    // left existing but empty.
    log.Info(QStringLiteral("over the limit"));

    for (const QString &item : expected) {
        const QString name = item.section(QLatin1Char('='), 0, 0);
        const QString content = item.section(QLatin1Char('='), 1);
        const QString path = Path(name);
        if (content == QLatin1String("absent")) {
            QVERIFY2(!QFile::exists(path), qPrintable(name));
            continue;
        }
        QVERIFY2(QFile::exists(path), qPrintable(name));
        const QByteArray data = ReadAll(path);
        if (content == QLatin1String("empty")) {
            QVERIFY2(data.isEmpty(), qPrintable(name));
        } else if (content == QLatin1String("old")) {
            QVERIFY2(data.startsWith(QByteArray(MiB, 'o')), qPrintable(name));
            QVERIFY2(data.endsWith("[ INFO] over the limit\r\n"), qPrintable(name));
        } else {
            QCOMPARE(data, content.toUtf8());
        }
    }

    // The next line goes into the fresh file (or keeps growing the old one).
    log.Info(QStringLiteral("after"));
    const QByteArray current = ReadAll(Path(QStringLiteral("x.log")));
    QVERIFY(current.endsWith("[ INFO] after\r\n"));
    // The filler has no line ends, so a count of 1 means the fresh file holds "after" alone. An
    // unrolled file would have two.
    if (count > 0)
        QCOMPARE(current.count("\r\n"), 1);
    else
        QVERIFY(current.size() > MiB);
}

void tst_LogFile::rolloverOnlyWhenLarger_data()
{
    QTest::addColumn<qint64>("sizeAfterWrite");
    QTest::addColumn<bool>("rolled");
    QTest::newRow("exactly the limit") << MiB << false;
    QTest::newRow("one byte over") << MiB + 1 << true;
}

void tst_LogFile::rolloverOnlyWhenLarger()
{
    QFETCH(qint64, sizeAfterWrite);
    QFETCH(bool, rolled);
    const QString line = QStringLiteral("[ INFO] edge");
    // Fills the file so that the coming line ends exactly at the wanted size. With a 37-byte
    // header the line takes 37 + 12 + 2 = 51 bytes, so the limit row starts from 1048576 - 51 =
    // 1048525.
    WriteFile(Path(QStringLiteral("x.log")), QByteArray(sizeAfterWrite - LineBytes(line), 'o'));
    TLogFile log;
    log.setFileName(Path(QStringLiteral("x.log")));
    log.setMaxFileSize(1);
    // Must be above zero, or the file would never roll and the second row would fail.
    log.setMaxFileCount(2);
    log.setEnabled(true);
    log.Info(QStringLiteral("edge"));
    QCOMPARE(QFile::exists(Path(QStringLiteral("x.log.1.log"))), rolled);
    // Measures the file that received the line. This confirms the LineBytes arithmetic; without it
    // a wrong header length could shift the edge unnoticed.
    const qint64 size = QFileInfo(Path(rolled ? QStringLiteral("x.log.1.log") : QStringLiteral("x.log"))).size();
    QCOMPARE(size, sizeAfterWrite);
}

void tst_LogFile::rendering_data()
{
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty list") << QVariantList() << QStringLiteral("()");
    QTest::newRow("invalid value") << QVariantList{QVariant()} << QStringLiteral("(NULL)");
    QTest::newRow("null pointer") << QVariantList{QVariant::fromValue(nullptr)} << QStringLiteral("(NULL)");
    // A null QString is still text and gives empty quotes, unlike the invalid value and the null
    // pointer above.
    QTest::newRow("empty text") << QVariantList{QString()} << QStringLiteral("('')");
    QTest::newRow("plain text") << QVariantList{QStringLiteral("abc")} << QStringLiteral("('abc')");
    // Control characters stand outside the quotes as #$ and two upper-case hex digits, so a line
    // break inside a parameter can't split the log line.
    QTest::newRow("CR LF inside") << QVariantList{QStringLiteral("A\r\nB")} << QStringLiteral("('A'#$0D#$0A'B')");
    QTest::newRow("control characters only") << QVariantList{QStringLiteral("\x01\x1f")} << QStringLiteral("(#$01#$1F)");
    // No empty quotes appear before a leading or after a trailing control character.
    QTest::newRow("control at the ends") << QVariantList{QStringLiteral("\tx\x1b")} << QStringLiteral("(#$09'x'#$1B)");
    QTest::newRow("blank is printable") << QVariantList{QStringLiteral(" ")} << QStringLiteral("(' ')");
    QTest::newRow("cyrillic") << QVariantList{QStringLiteral("Чек")} << QStringLiteral("('Чек')");
    QTest::newRow("bytes") << QVariantList{QByteArray("a\x02", 2)} << QStringLiteral("('a'#$02)");
    QTest::newRow("numbers and booleans")
        << QVariantList{42, -7LL, 1.5, true, false} << QStringLiteral("(42, -7, 1.5, True, False)");
    QTest::newRow("date") << QVariantList{QDate(2024, 1, 2)} << QStringLiteral("(02.01.2024)");
    QTest::newRow("mixed") << QVariantList{1, QStringLiteral("a"), QVariant()} << QStringLiteral("(1, 'a', NULL)");
}

void tst_LogFile::rendering()
{
    QFETCH(QVariantList, params);
    QFETCH(QString, expected);
    QCOMPARE(TLogFile::ParamsToStr(params), expected);
}

void tst_LogFile::threadsNeverInterleave()
{
    constexpr int Threads = 6;
    constexpr int Lines = 300;
    TLogFile log;
    log.setFileName(Path(QStringLiteral("x.log")));
    log.setEnabled(true);

    // Declared after the log, so an early return from a failed check destroys the threads first,
    // while the log they write to still exists.
    std::vector<std::unique_ptr<TNotifyThread>> threads;
    for (int t = 0; t < Threads; ++t) {
        // The index is captured by value because the loop variable changes and is gone before the
        // threads run.
        threads.emplace_back(TNotifyThread::CreateThread([&log, t](TNotifyThread *) {
            const QString payload = QString(200, QChar(u'a' + t));
            for (int i = 0; i < Lines; ++i)
                log.Info(QStringLiteral("%1 %2 %3 %4").arg(t).arg(i).arg(TLogFile::CurrentThreadId()).arg(payload));
        }));
    }
    // Started only once all are created, so that their writing overlaps as much as possible.
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads) {
        thread->WaitFor();
        QVERIFY2(!thread->Failed(), qPrintable(thread->errorMessage()));
    }

    const QString written = QString::fromUtf8(ReadAll(Path(QStringLiteral("x.log"))));
    QVERIFY(written.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = written.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), Threads * Lines);
    // One letter and 199 repeats of it make the 200-character payload, so a foreign character
    // inside a line breaks the match. The thread index is a single digit, which limits Threads to
    // 10.
    static const QRegularExpression shape(QStringLiteral(R"(^\[[^\]]+\] \[(\d{8,})\] \[ INFO\] (\d) (\d+) (\d+) ([a-z])\5{199}$)"));
    // Next line number expected from each thread. Threads may mix in whatever order, but the lines
    // of one thread must keep theirs: after "2 0" the next line of thread 2 has to be "2 1".
    QList<int> next(Threads, 0);
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line.left(120)));
        // The id in the header must be that of the thread that made the call, which put its own id
        // into the text.
        QCOMPARE(m.captured(1).toLongLong(), m.captured(4).toLongLong());
        const int t = m.captured(2).toInt();
        QCOMPARE(m.captured(5), QString(QChar(u'a' + t)));
        QCOMPARE(m.captured(3).toInt(), next[t]++);
    }
}

QTEST_GUILESS_MAIN(tst_LogFile)
#include "tst_LogFile.moc"
