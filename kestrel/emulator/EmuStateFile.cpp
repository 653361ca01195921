#include "kestrel/emulator/EmuStateFile.h"

#include "common/PrivateFile.h"
#include "common/UserFile.h"
#include "kestrel/emulator/EmuDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::emu {

namespace {

// A notice's text is a few lines; anything longer is not one of ours.
constexpr qint64 kRecordLimit = 64 * 1024;

const QString kMoved = QStringLiteral("moved");
const QString kCopied = QStringLiteral("copy");

QString recordPrefix(const QString &dbPath) { return dbPath + QStringLiteral(".notice-"); }

struct Pending
{
    QString kept;
    QString text;
    QString record;
};

struct Notices
{
    QMutex mutex;
    QList<Pending> pending;
};

Notices &notices()
{
    static Notices n;
    return n;
}

} // namespace

StateNotices takeStateNotices()
{
    Notices &n = notices();
    QMutexLocker lock(&n.mutex);
    StateNotices taken;
    QStringList texts;
    for (const Pending &p : std::as_const(n.pending)) {
        texts << p.text;
        if (!p.record.isEmpty())
            taken.records << p.record;
    }
    n.pending.clear();
    taken.text = texts.join(QStringLiteral("; "));
    return taken;
}

void stateNoticesShown(const QStringList &records)
{
    for (const QString &record : records)
        statefile::dropRecord(record);
}

namespace statefile {

QString writeRecord(const QString &dbPath, Step step, const QString &kept, const QString &text)
{
    const QString name = recordPrefix(dbPath) + (step == Step::Moved ? kMoved : kCopied) + QLatin1Char('.')
                         + kept.mid(dbPath.size() + 1);
    fileStep();
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QString();
    const QByteArray bytes = text.toUtf8();
    // A full disk leaves the record empty, never cut short: its name still tells.
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        (void)::ftruncate(fd, 0);
    ::fsync(fd);
    ::close(fd);
    return name;
}

void dropRecord(const QString &record)
{
    if (!QFileInfo::exists(record))
        return;
    fileStep();
    QFile::remove(record);
}

QList<Record> records(const QString &dbPath)
{
    QList<Record> r;
    const QFileInfo file(dbPath);
    const QString prefix = recordPrefix(file.fileName());
    const QStringList names = QDir(file.absolutePath()).entryList({file.fileName() + QStringLiteral(".notice-*")}, QDir::Files);
    for (const QString &name : names) {
        Record rec;
        rec.path = file.absolutePath() + QLatin1Char('/') + name;
        const QString rest = name.mid(prefix.size());
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString step = rest.left(dot);
        if (step != kMoved && step != kCopied)
            continue;
        rec.step = step == kMoved ? Step::Moved : Step::Copied;
        rec.kept = dbPath + QLatin1Char('.') + rest.mid(dot + 1);
        const UserFileRead read = ReadUserFile(rec.path, kRecordLimit);
        if (read.ok())
            rec.text = QString::fromUtf8(read.data);
        r << rec;
    }
    return r;
}

Record recordOf(const QString &dbPath, const QString &kept)
{
    for (const Record &r : records(dbPath))
        if (r.kept == kept)
            return r;
    return Record();
}

void tidy(const QString &dbPath)
{
    QFile::remove(partialCopyName(dbPath));
    // An empty file at the path is one a program made before it opened it: it holds nothing yet.
    const bool stateThere = QFileInfo(dbPath).size() > 0;
    for (const Record &r : records(dbPath)) {
        if (!QFileInfo::exists(r.kept)) {
            dropRecord(r.path); // the step never happened
            continue;
        }
        // Renamed, its journal files not yet: they hold its last transactions, and a new file at
        // the path would delete them.
        if (r.step == Step::Moved && !stateThere)
            for (const char *suffix : {"-wal", "-shm"})
                if (QFileInfo::exists(dbPath + QLatin1String(suffix)) && !QFileInfo::exists(r.kept + QLatin1String(suffix)))
                    renameNoReplace(dbPath + QLatin1String(suffix), r.kept + QLatin1String(suffix));
    }
}

void announce(const QString &kept, const QString &text, const QString &record)
{
    Notices &n = notices();
    QMutexLocker lock(&n.mutex);
    // Met again before it was shown (a file opened again finds the record of its own move).
    for (Pending &p : n.pending)
        if (!kept.isEmpty() && p.kept == kept) {
            if (p.record.isEmpty())
                p.record = record;
            return;
        }
    n.pending.append({kept, text, record});
}

QString keptFile(const QString &dbPath, const FileId &id)
{
    const QFileInfo file(dbPath);
    const QStringList names = QDir(file.absolutePath()).entryList({file.fileName() + QStringLiteral(".*-*")}, QDir::Files);
    for (const QString &name : names) {
        const QString path = file.absolutePath() + QLatin1Char('/') + name;
        if (fileIdAt(path) == id)
            return path;
    }
    return QString();
}

QString partialCopyName(const QString &dbPath) { return dbPath + QStringLiteral(".copying"); }

QString plainText(const Record &r, const QString &dbPath)
{
    if (r.step == Step::Copied)
        return QStringLiteral("Файл состояния %1 сброшен к заводскому состоянию, прежний сохранён как %2").arg(dbPath, r.kept);
    return QStringLiteral("Файл состояния %1 заменён новым, прежний сохранён как %2").arg(dbPath, r.kept);
}

} // namespace statefile

// ---- The register's file among the programs that share it ----

namespace {

QString resetText(const QString &path, const QString &reason, const QString &copy)
{
    if (reason.isEmpty())
        return QStringLiteral("Файл состояния %1 сброшен к заводскому состоянию, прежний сохранён как %2").arg(path, copy);
    return QStringLiteral("Файл состояния %1 сброшен к заводскому состоянию (%2), прежний сохранён как %3").arg(path, reason, copy);
}

} // namespace

bool Device::fileMoved() const
{
    int moved = 0;
    return m_db && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool Device::followMovedFile()
{
    if (!letGoOfMovedFile())
        return false;
    open();
    return true;
}

bool Device::letGoOfMovedFile()
{
    if (!fileMoved())
        return false;
    // The mover's record is read whole.
    const FileClaim claim(m_path);
    const std::optional<FileId> old = m_fileId;
    close();
    if (old)
        tellMoved(*old);
    return true;
}

void Device::tellMoved(const FileId &old)
{
    const QString kept = statefile::keptFile(m_path, old);
    if (kept.isEmpty()) {
        statefile::announce(QString(), QStringLiteral("Файл состояния %1 перемещён или удалён другой программой; ККТ работает "
                                                      "с файлом, который теперь находится по этому пути").arg(m_path));
        return;
    }
    const statefile::Record r = statefile::recordOf(m_path, kept);
    const QString text = !r.text.isEmpty() ? r.text
                                           : QStringLiteral("Файл состояния %1 перемещён другой программой и сохранён как %2; "
                                                            "ККТ работает с файлом, который теперь находится по этому пути")
                                                 .arg(m_path, kept);
    statefile::announce(kept, text, r.path);
}

void Device::tellRecords()
{
    for (const statefile::Record &r : statefile::records(m_path)) {
        if (!QFileInfo::exists(r.kept))
            continue;
        if (r.step == statefile::Step::Copied) {
            // A reset's copy is told once the reset is done: the reset names it in the file.
            QString done;
            try {
                done = value(QStringLiteral("reset.copy")).toString();
            } catch (const StoreError &) {
                continue;
            }
            if (done != QFileInfo(r.kept).fileName()) {
                statefile::dropRecord(r.path);
                continue;
            }
        }
        statefile::announce(r.kept, r.text.isEmpty() ? statefile::plainText(r, m_path) : r.text, r.path);
    }
}

QString Device::moveAside(const QString &tag, const std::function<QString(const QString &)> &notice)
{
    const FileClaim claim(m_path);
    if (!claim.held())
        throw StoreError(QStringLiteral("cannot lock %1.lock").arg(m_path), SQLITE_CANTOPEN);
    const std::optional<FileId> found = m_fileId;
    if (found && fileIdAt(m_path) != found) {
        close();
        tellMoved(*found);
        return QString();
    }
    // No program commits into the file while it moves: one holding its write lock finishes
    // first, one taking it afterwards finds the file moved. A file whose first page is damaged
    // takes no transaction, from anyone.
    sqlite3 *writer = m_db;
    if (!writer && sqlite3_open_v2(QFile::encodeName(m_path).constData(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr) != SQLITE_OK) {
        sqlite3_close(writer);
        writer = nullptr;
    }
    const auto release = [this, &writer] {
        if (writer && writer != m_db)
            sqlite3_close(writer);
        close();
    };
    if (writer) {
        sqlite3_busy_timeout(writer, 5000);
        const int rc = sqlite3_get_autocommit(writer) ? sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
            const StoreError busy(QString::fromUtf8(sqlite3_errmsg(writer)), rc);
            release();
            throw busy;
        }
    }
    const QString aside = asideFileName(m_path, tag);
    const QString text = notice(aside);
    const QString record = statefile::writeRecord(m_path, statefile::Step::Moved, aside, text);
    try {
        renameAside(m_path, aside);
    } catch (...) {
        statefile::dropRecord(record);
        release();
        throw;
    }
    // Told from here on, whatever becomes of the new file.
    statefile::announce(aside, text, record);
    // Moved, the file is closed without a checkpoint: its log stays with it.
    release();
    return aside;
}


void Device::factoryReset(const QString &profile, KeepCopy keep)
{
    prepareFolder();
    // One reset, copy or move of the file at a time among the programs sharing it.
    const FileClaim claim(m_path);
    if (claim.held())
        statefile::tidy(m_path);
    letGoOfMovedFile();
    prepareStateFiles(m_path);
    QString reason;
    QString record;
    QString copy;
    const auto dropCopy = [&] {
        // The record first: a copy without one is told by nobody, a record without its copy goes.
        statefile::dropRecord(record);
        if (!copy.isEmpty())
            QFile::remove(copy);
        copy.clear();
    };
    try {
        copy = keepCopy(keep, reason, record);
        rebuild(profile, copy);
    } catch (const StoreError &e) {
        // Busy, a full disk or an I/O fault is no fault of the file: it stays where it is, and
        // the reset's transaction rolled back, so a copy made of it for the reset goes too.
        if (e.transient()) {
            dropCopy();
            throw;
        }
        // Any other file that cannot be reset in place (damaged, read-only, from a newer
        // program, tables the engine refuses) is kept beside a new one, never deleted.
        close();
        if (QFileInfo::exists(m_path)) {
            const QString what = QString::fromUtf8(e.what());
            const QString aside = moveAside(e.newer() ? QStringLiteral("newer") : QStringLiteral("damaged"), [&](const QString &kept) {
                return QStringLiteral("Файл состояния %1 заменён новым (%2), прежний сохранён как %3").arg(m_path, what, kept);
            });
            // The file itself is kept now: the copy made of it a moment ago adds nothing.
            if (!aside.isEmpty())
                dropCopy();
        }
        rebuild(profile);
    }
    if (!copy.isEmpty())
        statefile::announce(copy, resetText(m_path, reason, copy), record);
}

QString Device::keepCopy(KeepCopy keep, QString &reason, QString &record)
{
    reason = m_failure;
    close();
    try {
        openFile();
    } catch (const StoreError &e) {
        // Damaged, from a newer program or out of reach: the reset keeps the file as it stands.
        if (e.transient() || e.damaged() || e.newer())
            throw;
        reason = QString::fromUtf8(e.what());
    }
    if (reason.isEmpty() && (keep == KeepCopy::IfFailing || !holdsState()))
        return QString();
    // The engine reads the file and writes the copy: no second descriptor on a file it has open.
    if (!m_db)
        connectFile();
    const QString copy = copyAside(reason.isEmpty() ? QStringLiteral("reset") : QStringLiteral("damaged"));
    // Before the reset: a crash after it still tells of the copy (once the reset names it).
    record = statefile::writeRecord(m_path, statefile::Step::Copied, copy, resetText(m_path, reason, copy));
    return copy;
}

QString Device::copyAside(const QString &tag)
{
    // Written under a name no kept copy has, and named as one only when whole: a copy cut short
    // is never taken for one.
    const QString partial = statefile::partialCopyName(m_path);
    QFile::remove(partial);
    try {
        if (!PreparePrivateFile(partial))
            throw StoreError(QStringLiteral("cannot create %1").arg(partial), SQLITE_CANTOPEN);
        Stmt st = sql("VACUUM INTO ?1");
        st.bind(1, partial);
        st.exec();
        // On the disk before it gets a kept copy's name.
        syncToDisk(partial);
        const QString copy = asideFileName(m_path, tag);
        fileStep();
        if (!renameNoReplace(partial, copy))
            throw StoreError(QStringLiteral("cannot name the copy %1").arg(copy), SQLITE_CANTOPEN);
        syncToDisk(QFileInfo(m_path).absolutePath());
        return copy;
    } catch (...) {
        QFile::remove(partial); // a copy cut short holds nothing of the user's
        throw;
    }
}

} // namespace kestrel::emu
