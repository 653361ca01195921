#include "shell/core/FileUtils.h"
#include "shell/core/UserError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsWholeFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray data;
        for (int i = 0; i < 70000; ++i)
            data.append(char(i * 7));
        const QString name = dir.filePath(QStringLiteral("dump.bin"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        QCOMPARE(ReadFileData(name), data);

        const QString empty = dir.filePath(QStringLiteral("empty.bin"));
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        QCOMPARE(ReadFileData(empty), QByteArray());
    }

    void unreadableFileRaises_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("missing.bin");
        QTest::newRow("folder") << QStringLiteral(".");
        QTest::newRow("empty name") << QString();
    }
    void unreadableFileRaises()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = name.isEmpty() ? name : dir.filePath(name);
        try {
            ReadFileData(path);
            QFAIL("no error raised");
        } catch (const UserError &e) {
            QVERIFY2(e.message().contains(u'"' + path + u'"'), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_FileUtils.moc"
