// The driver's logical devices as its settings file holds them: a list read in bounded time
// whatever count the file states, and no device number past the largest an int holds.

#include "support/EmulatorFixture.h"
#include "support/SpoiltSettings.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/LogicalDevices.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace kestrel;

namespace {

// A disk that takes no more bytes, for this process and while it lives: every write to a file
// fails (as root too, whom permissions do not bind) and nothing else changes.
class NoRoomOnDisk
{
public:
    NoRoomOnDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_before;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomOnDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    NoRoomOnDisk(const NoRoomOnDisk &) = delete;
    NoRoomOnDisk &operator=(const NoRoomOnDisk &) = delete;

private:
    rlimit m_before {};
    void (*m_signal)(int) = nullptr;
};

} // namespace

class TestLogicalDevices : public QObject
{
    Q_OBJECT
    EmulatorFixture m_fx;

    static void writeStore(const QByteArray &text)
    {
        const QString name = settingsFileName();
        QVERIFY(QDir().mkpath(QFileInfo(name).absolutePath()));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private Q_SLOTS:
    // A hand-edited count beyond the entries: the list is the entries.
    void countBeyondTheEntries()
    {
        writeStore("[LogicalDevices]\nDevices\\1\\Number=4\nDevices\\1\\Name=one\nDevices\\2\\Number=9\n"
                   "Devices\\2\\Name=two\nDevices\\size=100000\n");
        TKestrel drv;
        QCOMPARE(runLogicalDeviceOp(drv, Op::GetCountLD), rc::Ok);
        QCOMPARE(int(drv.LDCount), 2);
        drv.LDIndex = 1;
        QCOMPARE(runLogicalDeviceOp(drv, Op::EnumLD), rc::Ok);
        QCOMPARE(int(drv.LDNumber), 9);
        QCOMPARE(QString(drv.LDName), QStringLiteral("two"));
    }

    // A device numbered with the largest int leaves no number for a new one: refused, and the
    // list stays as it was.
    void noNumberAboveTheLargest()
    {
        writeStore("[LogicalDevices]\nDevices\\1\\Number=2147483647\nDevices\\size=1\n");
        TKestrel drv;
        drv.LDName = QStringLiteral("new");
        QCOMPARE(runLogicalDeviceOp(drv, Op::AddLD), rc::BadParams);
        QCOMPARE(runLogicalDeviceOp(drv, Op::GetCountLD), rc::Ok);
        QCOMPARE(int(drv.LDCount), 1);
    }

    // In a settings file skipped as too large, the list is neither read nor changed: every
    // operation says so, naming the file, and the file stays as it was.
    void skippedSettingsFile_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("AddLD") << int(Op::AddLD);
        QTest::newRow("DeleteLD") << int(Op::DeleteLD);
        QTest::newRow("SetActiveLD") << int(Op::SetActiveLD);
        QTest::newRow("GetCountLD") << int(Op::GetCountLD);
    }
    void skippedSettingsFile()
    {
        QFETCH(int, op);
        writeStore("[LogicalDevices]\nDevices\\1\\Number=4\nDevices\\1\\Name=one\nDevices\\size=1\n");
        const SpoiltSettingsFile file(Spoilt::OverLimit, settingsFileName());
        const QString before = file.onDisk();
        TKestrel drv;
        drv.LDNumber = 4;
        drv.LDName = QStringLiteral("new");
        QCOMPARE(drv.execute(Op(op)), rc::FileError);
        QVERIFY2(drv.ResultCodeDescription.value().contains(u'"' + file.path() + u'"'),
                 qPrintable(drv.ResultCodeDescription.value()));
        QCOMPARE(file.onDisk(), before);
    }

    // A hand-edited line that is not ini is skipped and the rest of the file read: a change is
    // written as to any file, and one the disk does not take is still a file error (the line's
    // trouble, told to the store that read it, must not hide the write's).
    void lineNotIni_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("written") << false;
        QTest::newRow("disk full") << true;
    }
    void lineNotIni()
    {
        QFETCH(bool, diskFull);
        // Written after the driver read its settings, so the operation's store is the one that
        // reads the file and is told of the line.
        TKestrel drv;
        writeStore("[Logical\n[LogicalDevices]\nDevices\\1\\Number=4\nDevices\\1\\Name=one\nDevices\\size=1\n");
        QFile file(settingsFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        drv.LDName = QStringLiteral("new");
        int code = 0;
        {
            std::optional<NoRoomOnDisk> full;
            if (diskFull)
                full.emplace();
            code = runLogicalDeviceOp(drv, Op::AddLD);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (diskFull) {
            QCOMPARE(code, rc::FileError);
            QCOMPARE(after, before);
        } else {
            QCOMPARE(code, rc::Ok);
            QCOMPARE(int(drv.LDNumber), 5);
            QVERIFY2(after.contains("Name=new") && after.contains("Name=one"), after.constData());
        }
    }

    // A change the file does not take is no success: the file error with the reason naming the
    // file, the file as it was, and the driver's properties as they were.
    void changeNotWritten_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("AddLD") << int(Op::AddLD);
        QTest::newRow("DeleteLD") << int(Op::DeleteLD);
        QTest::newRow("SetParamLD") << int(Op::SetParamLD);
        QTest::newRow("SetActiveLD") << int(Op::SetActiveLD);
    }
    void changeNotWritten()
    {
        QFETCH(int, op);
        const QByteArray stored = "[LogicalDevices]\nActive=0\nDevices\\1\\Number=4\nDevices\\1\\Name=one\n"
                                  "Devices\\1\\ComNumber=3\nDevices\\size=1\n";
        writeStore(stored);
        TKestrel drv;
        drv.LDNumber = 4;
        drv.LDName = QStringLiteral("new");
        drv.LDComNumber = 9;
        drv.LDCount = -1;
        drv.ComNumber = 1;
        const auto onDisk = [] {
            QFile f(settingsFileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = onDisk();
        QString detail;
        int code = 0;
        {
            const NoRoomOnDisk full;
            code = runLogicalDeviceOp(drv, Op(op), &detail);
        }
        QCOMPARE(code, rc::FileError);
        QVERIFY2(detail.contains(u'"' + settingsFileName() + u'"'), qPrintable(detail));
        QCOMPARE(onDisk(), before);
        QCOMPARE(int(drv.LDNumber), 4);
        QCOMPARE(int(drv.LDCount), -1);
        QCOMPARE(int(drv.ComNumber), 1);
        // Nor does the rest of the run see the change: the list is the one the file holds.
        TKestrel reader;
        QCOMPARE(runLogicalDeviceOp(reader, Op::GetCountLD), rc::Ok);
        QCOMPARE(int(reader.LDCount), 1);
        reader.LDIndex = 0;
        QCOMPARE(runLogicalDeviceOp(reader, Op::EnumLD), rc::Ok);
        QCOMPARE(int(reader.LDNumber), 4);
        QCOMPARE(QString(reader.LDName), QStringLiteral("one"));
        QCOMPARE(int(reader.LDComNumber), 3);
        QCOMPARE(runLogicalDeviceOp(reader, Op::GetActiveLD), rc::BadParams);
    }
};

QTEST_GUILESS_MAIN(TestLogicalDevices)
#include "tst_LogicalDevices.moc"
