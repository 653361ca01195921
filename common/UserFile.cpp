/*
 * Both entry points share one routine that carries a single result record through every check,
 * from the file name to the final byte count; the first check that fails ends it and sets the
 * fault. The record keeps the fault as a code beside the name, size and limit, and turns it into
 * text only when message() is called with the caller's translator. No state is kept between calls.
 */
#include "common/UserFile.h"

#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks a text for Tarvik's catalogue; the caller's translator looks it up.
constexpr const char *N_NOOP(const char *text) { return text; }

// The buffer grows by this step, so a file that reports size 0 does not cost a buffer of the whole
// limit.
constexpr qint64 ChunkSize = 64 * 1024;

UserFileFault faultOfKind(mode_t mode)
{
    if (S_ISREG(mode))
        return UserFileFault::None;
    if (S_ISDIR(mode))
        return UserFileFault::Folder;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return UserFileFault::Pipe;
    return UserFileFault::Device;
}

// Takes the record by value and drops its data, so a refused file never hands out part of its
// bytes; name, limit and size stay for the message. With error 0 systemError stays empty.
UserFileRead refuse(UserFileRead r, UserFileFault fault, int error = 0)
{
    r.fault = fault;
    if (error != 0)
        r.systemError = qt_error_string(error);
    r.data.clear();
    return r;
}

UserFileRead run(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty, bool Read)
{
    UserFileRead r;
    r.fileName = FileName;
    r.limit = MaxSize;
    if (FileName.isEmpty())
        return refuse(r, UserFileFault::NotFound);
    const QByteArray path = QFile::encodeName(FileName);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        // Copied at once: later calls may overwrite errno.
        const int error = errno;
        // ENOTDIR means that a part of the path is not a folder, as in "a.txt/b", so the file
        // cannot exist.
        return refuse(r, error == ENOENT || error == ENOTDIR ? UserFileFault::NotFound : UserFileFault::CannotOpen, error);
    }
    if (const UserFileFault kind = faultOfKind(st.st_mode); kind != UserFileFault::None)
        return refuse(r, kind);
    // O_NONBLOCK keeps the open from waiting if a FIFO took the path's place after the check
    // above; O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return refuse(r, error == ENOENT ? UserFileFault::NotFound : UserFileFault::CannotOpen, error);
    }
    // Closes on every return below. Where errno is passed to refuse, it is read before this close
    // runs.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &st) != 0)
        return refuse(r, UserFileFault::ReadFailed, errno);
    if (const UserFileFault kind = faultOfKind(st.st_mode); kind != UserFileFault::None)
        return refuse(r, kind);
    r.size = st.st_size;
    if (r.size > MaxSize)
        return refuse(r, UserFileFault::TooLarge);
    // The check alone judges emptiness by the reported size, as it reads no byte.
    if (!Read)
        return r.size == 0 && Empty == UserFileEmpty::Refused ? refuse(r, UserFileFault::Empty) : r;

    // One byte past the limit at most, whatever the size said: the file may grow meanwhile, and
    // some files (in /proc) give no size at all.
    const qint64 most = MaxSize + 1;
    r.data.reserve(qMin(r.size + 1, most));
    qint64 have = 0;
    while (have < most) {
        // With a limit of 100000, most is 100001: the first read asks for 65536 bytes and, if it
        // gets them, the second for 34465.
        const qint64 want = qMin(ChunkSize, most - have);
        r.data.resize(have + want);
        const ssize_t got = ::read(fd, r.data.data() + have, size_t(want));
        if (got < 0) {
            // A signal came before any data; have is unchanged, so the same range is asked for
            // again.
            if (errno == EINTR)
                continue;
            return refuse(r, UserFileFault::ReadFailed, errno);
        }
        if (got == 0)
            break;
        have += got;
    }
    // Cuts off the room the last resize made and no read filled.
    r.data.truncate(have);
    // The counted bytes replace the reported size. With a limit of 10, a file that grew to 50
    // stops at 11, and 11 is what the message shows.
    r.size = have;
    if (have > MaxSize)
        return refuse(r, UserFileFault::TooLarge);
    if (have == 0 && Empty == UserFileEmpty::Refused)
        return refuse(r, UserFileFault::Empty);
    return r;
}

} // namespace

QString TranslateWith(UserFileTranslate Translate, const char *Source)
{
    return Translate ? Translate(Source) : QString::fromUtf8(Source);
}

QString UserFileRead::message(UserFileTranslate Translate) const
{
    const auto text = [Translate](const char *source) { return TranslateWith(Translate, source); };
    switch (fault) {
    case UserFileFault::None:
        return QString();
    case UserFileFault::NotFound:
        if (fileName.isEmpty())
            return text(N_NOOP("Файл не указан"));
        return text(N_NOOP("Файл \"%1\" не найден")).arg(fileName);
    case UserFileFault::CannotOpen:
        // Both values go into one arg() call: a file name that itself holds "%2" stays intact,
        // while chained calls would replace it.
        return text(N_NOOP("Не удается открыть файл \"%1\". %2")).arg(fileName, systemError);
    case UserFileFault::Folder:
        return text(N_NOOP("\"%1\" - папка, а не файл")).arg(fileName);
    case UserFileFault::Pipe:
        return text(N_NOOP("\"%1\" - канал или сокет, а не файл: из него не читается")).arg(fileName);
    case UserFileFault::Device:
        return text(N_NOOP("\"%1\" - устройство, а не файл: из него не читается")).arg(fileName);
    case UserFileFault::TooLarge:
        return text(N_NOOP("Файл \"%1\" слишком велик: %2 байт, допустимо не более %3")).arg(fileName, QString::number(size), QString::number(limit));
    case UserFileFault::Empty:
        return text(N_NOOP("Файл \"%1\" пуст")).arg(fileName);
    case UserFileFault::ReadFailed:
        return text(N_NOOP("Ошибка чтения файла \"%1\". %2")).arg(fileName, systemError);
    }
    return QString();
}

UserFileRead ReadUserFile(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty)
{
    return run(FileName, MaxSize, Empty, true);
}

UserFileRead CheckUserFile(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty)
{
    return run(FileName, MaxSize, Empty, false);
}
