// The one reader of user-chosen files: regular files only, the size checked before reading and
// never more than the limit read; every refusal names the file and the reason, and none of them
// waits on a pipe or reads a device.

#include "support/UserFileCases.h"

#include "common/UserFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The size texts expected below spell it out: 101 bytes is one over it and 100 is the limit
// itself, so a new value here means new strings there.
constexpr qint64 Limit = 100;

// Stops the whole test program on a failed open or a short write, so no case goes on with a
// half-made file. The QFile closes on return, which flushes the bytes before the caller uses the
// path.
QString writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestUserFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<UserFileCase>("kind");
        QTest::addColumn<bool>("check"); // CheckUserFile rather than ReadUserFile
        // Each kind gets two rows, one read and one checked only, since both functions must refuse
        // alike.
        for (const UserFileCase c : allUserFileCases())
            for (const bool check : {false, true})
                QTest::addRow("%s%s", userFileCaseName(c), check ? ", checked only" : "") << c << check;
    }
    void cases()
    {
        QFETCH(UserFileCase, kind);
        QFETCH(bool, check);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const UserFileCaseFile file(kind, dir.path(), Limit);
        const UserFileRead r = check ? CheckUserFile(file.path(), Limit) : ReadUserFile(file.path(), Limit);
        // Asked before the result is looked at, so a wait on the pipe is reported as such and not
        // as a wrong fault.
        QVERIFY2(!file.blocked(), "the reader waited on the FIFO");
        QCOMPARE(r.fileName, file.path());
        if (kind == UserFileCase::AtLimit) {
            QVERIFY(r.ok());
            QCOMPARE(r.size, Limit);
            // Checking alone reports the size and leaves the data empty; reading returns the 100
            // zero bytes of the file at the limit.
            QCOMPARE(r.data, check ? QByteArray() : QByteArray(Limit, '\0'));
            QCOMPARE(r.message(), QString());
            return;
        }
        QVERIFY(!r.ok());
        QVERIFY(r.data.isEmpty());
        const QString message = r.message();
        QVERIFY2(message.contains(u'"' + file.path() + u'"'), qPrintable(message));
        QVERIFY2(message.contains(userFileRefusal(kind)), qPrintable(message));
        // Compared whole because this text carries the sizes; the other kinds are matched by path
        // and reason only.
        if (kind == UserFileCase::OverLimit)
            QCOMPARE(message, QStringLiteral("Файл \"%1\" слишком велик: 101 байт, допустимо не более 100").arg(file.path()));
    }

    // Other refusals, and files whose stated size is not what they hold.
    void otherFiles_data()
    {
        QTest::addColumn<QString>("name"); // in a fresh folder; "/..." stands as it is
        // A null array, QByteArray(), means no file is made; an empty but non-null one,
        // QByteArray(""), makes a file of zero bytes.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("emptyRefused");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("missing") << "none.bin" << QByteArray() << false << int(UserFileFault::NotFound)
                                 << "Файл \"%1\" не найден";
        QTest::newRow("under a missing folder") << "none/a.bin" << QByteArray() << false << int(UserFileFault::NotFound)
                                                << "Файл \"%1\" не найден";
        QTest::newRow("no name") << "" << QByteArray() << false << int(UserFileFault::NotFound) << "Файл не указан";
        QTest::newRow("empty, allowed") << "empty.bin" << QByteArray("") << false << int(UserFileFault::None) << "";
        QTest::newRow("empty, refused") << "empty.bin" << QByteArray("") << true << int(UserFileFault::Empty)
                                        << "Файл \"%1\" пуст";
        QTest::newRow("a link to /dev/zero") << "link:/dev/zero" << QByteArray() << false << int(UserFileFault::Device)
                                             << "\"%1\" - устройство, а не файл: из него не читается";
        // The kernel states a size of 0 for it; what it holds is more than 100 bytes.
        QTest::newRow("a file that states no size") << "/proc/self/status" << QByteArray() << false
                                                    << int(UserFileFault::TooLarge)
                                                    << "Файл \"%1\" слишком велик: 101 байт, допустимо не более 100";
    }
    void otherFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, emptyRefused);
        QFETCH(int, fault);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = name;
        // mid(5) drops the "link:" mark, so "link:/dev/zero" makes link.bin pointing at /dev/zero,
        // and the message must then name the link. An empty name and one starting with "/" are
        // passed on unchanged.
        if (name.startsWith(QLatin1String("link:"))) {
            path = dir.filePath(QStringLiteral("link.bin"));
            QVERIFY(QFile::link(name.mid(5), path));
        } else if (!name.isEmpty() && !name.startsWith(QLatin1Char('/'))) {
            path = dir.filePath(name);
            if (!content.isNull())
                writeFile(path, content);
        }
        const UserFileEmpty empty = emptyRefused ? UserFileEmpty::Refused : UserFileEmpty::Allowed;
        const UserFileRead r = ReadUserFile(path, Limit, empty);
        QCOMPARE(int(r.fault), fault);
        // The text for an empty name has no %1, and arg() without a marker only prints a warning,
        // so such texts are compared as they are.
        QCOMPARE(r.message(), message.contains(QLatin1String("%1")) ? message.arg(path) : message);
        // The check goes by the stated size: /proc/self/status states 0, so it passes here with 0,
        // although the read finds more than 100 bytes. The other rows must give the same fault
        // both ways.
        QCOMPARE(int(CheckUserFile(path, Limit, empty).fault), fault == int(UserFileFault::TooLarge) ? 0 : fault);
    }

    void unreadableFile()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not bind root");
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("locked.bin")), "x");
        // Without the owner's read bit the open fails with EACCES, whose system text is the second
        // part of the message.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const UserFileRead r = ReadUserFile(path, Limit);
        QCOMPARE(r.fault, UserFileFault::CannotOpen);
        QCOMPARE(r.message(), QStringLiteral("Не удается открыть файл \"%1\". %2").arg(path, qt_error_string(EACCES)));
    }

    void translatedMessage()
    {
        const UserFileRead r = ReadUserFile(QStringLiteral("/dev/zero"), Limit);
        // The brackets must enclose the whole message: the function passed in gets the text as
        // UTF-8, and what it returns must end up in the result.
        QCOMPARE(r.message([](const char *text) { return QStringLiteral("[%1]").arg(QString::fromUtf8(text)); }),
                 QStringLiteral("[\"/dev/zero\" - устройство, а не файл: из него не читается]"));
    }
};

QTEST_GUILESS_MAIN(TestUserFile)
#include "tst_UserFile.moc"
