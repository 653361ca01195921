// Tarvik's reader of user-chosen files: the data within the limit, or a UserError that names the
// file and the reason in the interface's language.

#include "support/ShellFixture.h"

#include "shell/core/FileUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileUtils : public QObject
{
    Q_OBJECT

    QString raised(const std::function<void()> &read)
    {
        // Only UserError is turned into text. Another exception type passes through and fails the
        // test, and an empty result means that no UserError was thrown.
        try {
            read();
        } catch (const UserError &e) {
            return e.message();
        }
        return QString();
    }

    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }
    // Runs after each test, even one that a failed check left early, so the English set in
    // refusalsAreTranslated() can't reach the Russian texts expected by readsWholeFile().
    void cleanup() { UseLanguage(QStringLiteral("RU")); }

    void readsWholeFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray data;
        // The cast keeps the low byte of i * 7. As 7 is odd, the pattern goes through all 256 byte
        // values, zeros and line ends included, so a reader that stops at one of them or converts
        // it is caught.
        for (int i = 0; i < 70000; ++i)
            data.append(char(i * 7));
        const QString name = dir.filePath(QStringLiteral("dump.bin"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        // The limit passed is the file's exact size, 70000, so this pins the limit as inclusive.
        QCOMPARE(ReadFileData(name, data.size()), data);
        CheckFileData(name, data.size(), UserFileEmpty::Refused);

        const QString empty = dir.filePath(QStringLiteral("empty.bin"));
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        // An empty file is valid data for ReadFileData; it becomes an error only where the caller
        // passes UserFileEmpty::Refused.
        QCOMPARE(ReadFileData(empty, 10), QByteArray());
        QCOMPARE(raised([&] { CheckFileData(empty, 10, UserFileEmpty::Refused); }),
                 QStringLiteral("Файл \"%1\" пуст").arg(empty));
    }

    void refusalsAreTranslated()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        BindTranslationDomain();
        UseLanguage(QStringLiteral("EN"));
        QCOMPARE(raised([&] { ReadFileData(dir.path(), 10); }), QStringLiteral("\"%1\" is a folder, not a file").arg(dir.path()));
        QCOMPARE(raised([&] { CheckFileData(QStringLiteral("/dev/zero"), 10); }),
                 QStringLiteral("\"/dev/zero\" is a device, not a file: it is not read"));
    }
};

QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_FileUtils.moc"
