// The check of the programs' own settings files: the file QSettings would use, refusals of
// what must not be read (a FIFO, a device, a folder, a file over the limit), each told once and
// kept for the run, and a missing file taken as "nothing stored yet".

#include "support/UserFileCases.h"

#include "common/SettingsFile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<UserFileRead> m_told;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Before the first QSettings or QStandardPaths use of the program.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    }

    void init()
    {
        ForgetSettingsRefusals();
        m_told.clear();
        SetSettingsRefusalNotice([this](const UserFileRead &r) { m_told << r; });
    }

    void cleanup() { SetSettingsRefusalNotice(nullptr); }

    // The file checked is the one QSettings reads for the same store.
    void fileNameAsQSettingsFindsIt_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("native") << int(QSettings::NativeFormat);
        QTest::newRow("ini") << int(QSettings::IniFormat);
    }
    void fileNameAsQSettingsFindsIt()
    {
        QFETCH(int, format);
        const auto f = QSettings::Format(format);
        const QString expected =
            QSettings(f, QSettings::UserScope, QStringLiteral("Orvella"), QStringLiteral("Kestrel")).fileName();
        QCOMPARE(UserSettingsFileName(f, QStringLiteral("Orvella"), QStringLiteral("Kestrel")), expected);
        QVERIFY(expected.startsWith(m_dir.path()));
    }

    // A file that must not be read is neither opened nor read, and is told once, naming the file
    // and why, however often it is asked for. One at the limit is a settings file like any other.
    void refusedFiles_data()
    {
        QTest::addColumn<UserFileCase>("kind");
        for (const UserFileCase c : allUserFileCases())
            QTest::newRow(userFileCaseName(c)) << c;
    }
    void refusedFiles()
    {
        QFETCH(UserFileCase, kind);
        QTemporaryDir dir;
        const UserFileCaseFile file(kind, dir.path(), MaxSettingsFileSize, QStringLiteral("Tool.conf"));
        const bool taken = kind == UserFileCase::AtLimit;
        QCOMPARE(SettingsFileUsable(file.path()), taken);
        // The limit is checked before a read: the file at the limit is not read here.
        if (!taken) {
            QVERIFY(!OpenSettingsFile(file.path()));
            QVERIFY(!OpenSettingsFile(file.path(), QSettings::NativeFormat));
            const UserFileRead read = ReadSettingsFile(file.path());
            QVERIFY(!read.ok());
            QVERIFY(read.data.isEmpty());
        }
        QVERIFY2(!file.blocked(), "the check waited on the FIFO");
        QCOMPARE(m_told.size(), taken ? 0 : 1);
        QCOMPARE(SettingsFileRefusal(file.path()).ok(), taken);
        if (taken)
            return;
        const QString text = SettingsRefusalText(m_told.first());
        QVERIFY2(text.contains(u'"' + file.path() + u'"'), qPrintable(text));
        QVERIFY2(text.contains(userFileRefusal(kind)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("настройками по умолчанию")), qPrintable(text));
    }

    // Nothing stored yet is no refusal: the store reads as empty and may be written.
    void missingFileIsNoRefusal()
    {
        const QString name = m_dir.filePath(QStringLiteral("config/Missing/Tool.ini"));
        QVERIFY(SettingsFileUsable(name));
        const UserFileRead read = ReadSettingsFile(name);
        QCOMPARE(read.fault, UserFileFault::NotFound);
        auto s = OpenSettingsFile(name);
        QVERIFY(s);
        QVERIFY(s->allKeys().isEmpty());
        s->setValue(QStringLiteral("Key"), 5);
        s->sync();
        QCOMPARE(QSettings(name, QSettings::IniFormat).value(QStringLiteral("Key")).toInt(), 5);
        QVERIFY(m_told.isEmpty());
    }

    // Refused once, refused for the run: a file fixed meanwhile is not read, so nothing the
    // program took as its defaults is written over it.
    void refusalHoldsForTheRun()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("Tool.ini"));
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(MaxSettingsFileSize + 1));
        }
        QVERIFY(!SettingsFileUsable(name));
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[General]\nKey=1\n");
        }
        QVERIFY(!OpenSettingsFile(name));
        QVERIFY(!ReadSettingsFile(name).ok());
        QCOMPARE(m_told.size(), 1);
        QCOMPARE(m_told.first().fault, UserFileFault::TooLarge);
        ForgetSettingsRefusals();
        QVERIFY(OpenSettingsFile(name));
    }

    // Refusals met before a notice is installed are told to it when it comes, once.
    void refusalsBeforeTheNoticeAreKept()
    {
        SetSettingsRefusalNotice(nullptr);
        QTemporaryDir dir;
        const UserFileCaseFile first(UserFileCase::Folder, dir.path(), MaxSettingsFileSize, QStringLiteral("a.ini"));
        const UserFileCaseFile second(UserFileCase::OverLimit, dir.path(), MaxSettingsFileSize, QStringLiteral("b.ini"));
        QVERIFY(!SettingsFileUsable(first.path()));
        QVERIFY(!ReadSettingsFile(second.path()).ok());
        QVERIFY(!SettingsFileUsable(second.path()));
        QVERIFY(m_told.isEmpty());
        SetSettingsRefusalNotice([this](const UserFileRead &r) { m_told << r; });
        QCOMPARE(m_told.size(), 2);
        QCOMPARE(m_told.at(0).fileName, first.path());
        QCOMPARE(m_told.at(1).fileName, second.path());
        SetSettingsRefusalNotice([this](const UserFileRead &r) { m_told << r; });
        QCOMPARE(m_told.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_SettingsFile.moc"
