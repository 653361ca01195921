#include "common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t OwnerBits = S_IRWXU;
constexpr mode_t OthersBits = S_IRWXG | S_IRWXO;

// Keeps the owner's bits of one of our folders, drops group's and others'. Only our own: chmod
// of another user's would fail anyway.
bool narrow(const QByteArray &path, const struct stat &st)
{
    if ((st.st_mode & OthersBits) == 0)
        return true;
    if (st.st_uid != geteuid())
        return false;
    return ::chmod(path.constData(), st.st_mode & OwnerBits) == 0;
}

// An existing file of ours, narrowed through a descriptor of its own: a link at the path is not
// followed (it may lead to a device or to another user's file), and only a regular file
// changes. The descriptor is a path one: it opens no device and waits on no FIFO, and closing
// it keeps the locks the storage engine of this process holds on the same file, which closing
// any other descriptor of the file would drop. Its mode changes through the process's own
// link to it, the one way a path descriptor allows.
bool narrowFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && (st.st_mode & OthersBits) != 0)
        ok = st.st_uid == geteuid()
             && ::chmod(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), st.st_mode & OwnerBits) == 0;
    ::close(fd);
    return ok;
}

// One level, exactly 0700: the umask may only take bits away, chmod puts the owner's back.
bool makeLevel(const QByteArray &path)
{
    if (::mkdir(path.constData(), OwnerBits) != 0)
        return errno == EEXIST;
    return ::chmod(path.constData(), OwnerBits) == 0;
}

} // namespace

bool MakePrivateFolder(const QString &Folder, int OwnLevels, int MaxNewLevels)
{
    const QString path = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The first missing level decides how many are new; too many creates none of them.
    qsizetype firstMissing = parts.size();
    while (firstMissing > 0 && !QFileInfo::exists(QLatin1Char('/') + parts.mid(0, firstMissing).join(QLatin1Char('/'))))
        --firstMissing;
    if (MaxNewLevels >= 0 && parts.size() - firstMissing > MaxNewLevels)
        return false;
    QString level;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        level += QLatin1Char('/') + parts.at(i);
        const QByteArray name = QFile::encodeName(level);
        struct stat st {};
        if (i >= firstMissing) {
            if (!makeLevel(name))
                return false;
            continue;
        }
        if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (i >= parts.size() - OwnLevels)
            narrow(name, st);
    }
    return true;
}

bool PreparePrivateFile(const QString &FileName, int OwnLevels)
{
    const QFileInfo info(FileName);
    if (!MakePrivateFolder(info.absolutePath(), OwnLevels))
        return false;
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    // With O_EXCL a link at the name, even one to nowhere, is not followed: it exists.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        ::close(fd);
        return ok;
    }
    if (errno != EEXIST)
        return false;
    return narrowFile(name);
}

bool PrepareSettingsFile(const QSettings &Settings)
{
    return PreparePrivateFile(Settings.fileName(), 1);
}

void NarrowToOwner(const QString &FileName)
{
    narrowFile(QFile::encodeName(FileName));
}
