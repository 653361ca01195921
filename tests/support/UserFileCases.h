#pragma once
// The files a reader of user-chosen files must refuse or take: a FIFO (none writing, or a writer
// that never writes), /dev/zero, a folder, a regular file one byte over the reader's limit, and
// one exactly at it. Files at and over the limit are sparse: a limit of tens of megabytes costs
// no disk.
//
// A reader that waits on a FIFO would hang the test; a watchdog then opens and closes the FIFO's
// other end after a while, so the wrong reader returns (with the wrong result) instead.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

enum class UserFileCase { Fifo, FifoWithWriter, DevZero, Folder, OverLimit, AtLimit };
Q_DECLARE_METATYPE(UserFileCase)

inline const char *userFileCaseName(UserFileCase c)
{
    switch (c) {
    case UserFileCase::Fifo: return "FIFO";
    case UserFileCase::FifoWithWriter: return "FIFO with an idle writer";
    case UserFileCase::DevZero: return "/dev/zero";
    case UserFileCase::Folder: return "folder";
    case UserFileCase::OverLimit: return "one byte over the limit";
    case UserFileCase::AtLimit: return "at the limit";
    }
    return "";
}

inline QList<UserFileCase> allUserFileCases()
{
    return {UserFileCase::Fifo, UserFileCase::FifoWithWriter, UserFileCase::DevZero,
            UserFileCase::Folder, UserFileCase::OverLimit, UserFileCase::AtLimit};
}

// The words of the refusal each case must give (the file's own name is checked apart).
inline QString userFileRefusal(UserFileCase c)
{
    switch (c) {
    case UserFileCase::Fifo:
    case UserFileCase::FifoWithWriter: return QStringLiteral("канал или сокет, а не файл");
    case UserFileCase::DevZero: return QStringLiteral("устройство, а не файл");
    case UserFileCase::Folder: return QStringLiteral("папка, а не файл");
    case UserFileCase::OverLimit: return QStringLiteral("слишком велик");
    case UserFileCase::AtLimit: return QString();
    }
    return QString();
}

// One case's path, made in Folder for a reader with that limit; kept until destroyed. Name,
// when given, is the file's name in Folder (not for /dev/zero).
class UserFileCaseFile
{
public:
    UserFileCaseFile(UserFileCase c, const QString &Folder, qint64 Limit, const QString &Name = QString())
    {
        const auto named = [&](const char *fallback) {
            return Folder + QLatin1Char('/') + (Name.isEmpty() ? QString::fromLatin1(fallback) : Name);
        };
        switch (c) {
        case UserFileCase::Fifo:
        case UserFileCase::FifoWithWriter:
            m_path = named("pipe");
            if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) != 0)
                qFatal("mkfifo failed");
            if (c == UserFileCase::FifoWithWriter) {
                // A reader end of our own lets the writer open; the writer never writes.
                m_ownReader = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
                m_writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
                if (m_ownReader < 0 || m_writer < 0)
                    qFatal("cannot open the FIFO");
            }
            m_watchdog = std::thread([this] { watch(); });
            break;
        case UserFileCase::DevZero:
            m_path = QStringLiteral("/dev/zero");
            break;
        case UserFileCase::Folder:
            m_path = named("folder.bin");
            QDir().mkpath(m_path);
            break;
        case UserFileCase::OverLimit:
        case UserFileCase::AtLimit: {
            m_path = named("sized.bin");
            QFile f(m_path);
            if (!f.open(QIODevice::WriteOnly) || !f.resize(c == UserFileCase::OverLimit ? Limit + 1 : Limit))
                qFatal("cannot size the file");
            break;
        }
        }
    }
    ~UserFileCaseFile()
    {
        if (m_watchdog.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_done = true;
            }
            m_wake.notify_all();
            m_watchdog.join();
        }
        if (m_writer >= 0)
            ::close(m_writer);
        if (m_ownReader >= 0)
            ::close(m_ownReader);
    }
    UserFileCaseFile(const UserFileCaseFile &) = delete;
    UserFileCaseFile &operator=(const UserFileCaseFile &) = delete;

    QString path() const { return m_path; }
    // The watchdog had to release a reader stuck on the FIFO.
    bool blocked() const
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; }))
            return;
        m_fired = true;
        // A blocked open waits for a writer; a blocked read for the last writer to go.
        const int w = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
        if (w >= 0)
            ::close(w);
        if (m_writer >= 0) {
            ::close(m_writer);
            m_writer = -1;
        }
    }

    QString m_path;
    int m_writer = -1;
    int m_ownReader = -1;
    std::thread m_watchdog;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
};

// The rows "<reader>: <case>" of every reader (anything with a "name") over every case, in the
// columns "reader" (its index) and "kind".
template <class Readers> void addUserFileReaderRows(const Readers &List)
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<UserFileCase>("kind");
    for (int i = 0; i < int(List.size()); ++i)
        for (const UserFileCase c : allUserFileCases())
            QTest::addRow("%s: %s", List[i].name, userFileCaseName(c)) << i << c;
}

// Makes the case's file for a reader with that limit, points Read at it and checks what the
// operator is shown: a refusal naming the file and the reason; at the limit neither a refusal
// for the size nor one for the kind of file. A reader for which a larger file is an answer
// rather than a refusal names that answer.
inline void checkUserFileReader(UserFileCase Kind, qint64 Limit, const std::function<QString(const QString &)> &Read,
                                const QString &OverLimitAnswer = QString())
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const UserFileCaseFile file(Kind, dir.path(), Limit);
    const QString shown = Read(file.path());
    QVERIFY2(!file.blocked(), "the reader waited on the FIFO");
    if (Kind == UserFileCase::AtLimit) {
        QVERIFY2(!shown.contains(QStringLiteral("слишком велик")) && !shown.contains(QStringLiteral("а не файл")),
                 qPrintable(shown));
        return;
    }
    if (Kind == UserFileCase::OverLimit && !OverLimitAnswer.isEmpty()) {
        QCOMPARE(shown, OverLimitAnswer);
        return;
    }
    QVERIFY2(shown.contains(u'"' + file.path() + u'"'), qPrintable(shown));
    QVERIFY2(shown.contains(userFileRefusal(Kind)), qPrintable(shown));
}
