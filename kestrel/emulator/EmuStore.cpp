/*
 * Turns SQLite result codes into StoreError, and keeps statements, transactions, schema steps and
 * the moving of database files exception-safe around that. Queries bind values through Stmt and
 * step it for rows, while a Transaction around them rolls back unless committed. Schema migration
 * runs on top of both. Moving a file aside works outside SQLite: a FileClaim is taken first, then
 * the file's identity is compared, a free name is picked, and the main file is renamed before its
 * journal files. Claims on one path share a process-wide slot, so threads queue on its mutex and
 * processes on the lock file.
 */
#include "kestrel/emulator/EmuStore.h"

#include "common/PrivateFile.h"
#include "kestrel/emulator/EmuDevice.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::emu {

namespace {

// The text and code come from the connection's latest error, so this must run before another call
// on the same connection replaces them.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw StoreError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))),
                     sqlite3_errcode(db));
}

// Suits only calls whose success is SQLITE_OK. Stepping a statement answers SQLITE_ROW or
// SQLITE_DONE instead, so next() sorts its codes itself.
void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK)
        fail(db, what);
}

} // namespace

bool StoreError::damaged() const
{
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xFF gives 11, SQLITE_CORRUPT.
    const int primary = m_code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

StoreError StoreError::newerFile(const QString &module, int fileVersion, int knownVersion)
{
    // No engine code is passed, so it stays 0 and both damaged() and transient() answer false;
    // newer() alone identifies this error.
    StoreError e(QStringLiteral("записан более новой версией программы: таблицы \"%1\" версии %2, "
                                "эта версия программы знает версии до %3")
                     .arg(module).arg(fileVersion).arg(knownVersion));
    e.m_newer = true;
    return e;
}

bool StoreError::transient() const
{
    // Masked for the same reason as in damaged(): SQLITE_IOERR_READ, 266, must count as
    // SQLITE_IOERR, 10.
    switch (m_code & 0xFF) {
    case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_FULL: case SQLITE_IOERR: case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        return true;
    default:
        return false;
    }
}

namespace {

// A file or its folder the user may not write (the journal files are made in the folder).
bool readOnlyPlace(const QString &path)
{
    // A missing file is judged by its folder alone, since a file yet to be created needs only a
    // writable folder.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    return (file.exists() && !file.isWritable()) || (folder.exists() && !folder.isWritable());
}

QString whatIsWrong(const QString &path, const StoreError &e)
{
    if (e.newer())
        return QString(); // the error's own text says it
    // These codes settle the cause by themselves, so they are answered before the file system is
    // asked.
    switch (e.code() & 0xFF) {
    case SQLITE_FULL: return QStringLiteral("нет места на диске");
    case SQLITE_READONLY: return QStringLiteral("только для чтения");
    case SQLITE_CORRUPT: case SQLITE_NOTADB: return QStringLiteral("повреждён");
    case SQLITE_BUSY: case SQLITE_LOCKED: return QStringLiteral("занят другой программой");
    default: break;
    }
    // The engine names a folder it cannot write only as a file it cannot open or write.
    if (readOnlyPlace(path))
        return QStringLiteral("только для чтения");
    // Reached only when the path looks writable, so these vaguer codes can be reported as they
    // are.
    switch (e.code() & 0xFF) {
    case SQLITE_CANTOPEN: return QStringLiteral("не открывается");
    case SQLITE_IOERR: return QStringLiteral("ошибка чтения или записи");
    case SQLITE_NOMEM: return QStringLiteral("не хватает памяти");
    default: return QStringLiteral("не может быть использован");
    }
}

} // namespace

QString storeFailureText(const QString &path, const std::exception &error)
{
    const QString engine = QString::fromUtf8(error.what());
    const auto *e = dynamic_cast<const StoreError *>(&error);
    // An exception of another type carries no engine code to sort by, so it gets the general
    // wording plus its own text.
    const QString wrong = e ? whatIsWrong(path, *e) : QStringLiteral("не может быть использован");
    if (wrong.isEmpty())
        return QStringLiteral("файл %1: %2").arg(path, engine);
    return QStringLiteral("файл %1: %2 (%3)").arg(path, wrong, engine);
}

Stmt::~Stmt()
{
    // The pointer is null after a move, which leaves the cleanup to the new owner. Resetting does
    // not clear parameters, so they are cleared separately; otherwise the next user of a cached
    // statement would inherit old values. The statement is not finalized here.
    if (m_st) {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
}

Stmt &Stmt::bind(int i, qint64 v) { check(m_db, sqlite3_bind_int64(m_st, i, v), "bind"); return *this; }
Stmt &Stmt::bind(int i, double v) { check(m_db, sqlite3_bind_double(m_st, i, v), "bind"); return *this; }
Stmt &Stmt::bindNull(int i) { check(m_db, sqlite3_bind_null(m_st, i), "bind"); return *this; }

Stmt &Stmt::bind(int i, const QString &v)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because this buffer dies on
    // return. A null QString is stored as empty text, not NULL; use bindNull for that.
    const QByteArray u = v.toUtf8();
    check(m_db, sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Stmt &Stmt::bind(int i, const QByteArray &v)
{
    // An empty blob must stay a blob, not NULL.
    check(m_db, sqlite3_bind_blob(m_st, i, v.isEmpty() ? "" : v.constData(), int(v.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Stmt &Stmt::bind(int i, const QVariant &v)
{
    // The type groups match those in variantKind, so the column holds what variantFrom will read
    // for that kind. Keep the two switches in step.
    switch (v.metaType().id()) {
    case QMetaType::UnknownType: return bindNull(i);
    case QMetaType::Bool: return bind(i, qint64(v.toBool()));
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return bind(i, v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return bind(i, v.toDouble());
    case QMetaType::QByteArray: return bind(i, v.toByteArray());
    default: return bind(i, v.toString());
    }
}

bool Stmt::next()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail() never returns, so no value is needed after it.
    fail(m_db, "step");
}

int Stmt::exec()
{
    // Rows are discarded, but stepping must reach the end for the statement to finish. The count
    // is that of the connection's latest INSERT, UPDATE or DELETE, so it has meaning only after
    // one of those.
    while (next()) {}
    return sqlite3_changes(m_db);
}

// Columns count from 0, unlike parameters, and may be read only after next() returned true. Ask
// for NULL before reading the value: integer() and real() turn NULL into 0, and a type conversion
// makes the reported column type undefined.
bool Stmt::isNull(int col) const { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
qint64 Stmt::integer(int col) const { return sqlite3_column_int64(m_st, col); }
double Stmt::real(int col) const { return sqlite3_column_double(m_st, col); }

QString Stmt::text(int col) const
{
    // Fetch the text before its byte count: this call may convert the value to UTF-8, and the
    // count must be of the converted form. SQL NULL gives a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, col));
    if (!p)
        return QString();
    // Not QString::fromUtf8: it drops a leading U+FEFF as a byte-order mark, which is text here.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(p, sqlite3_column_bytes(m_st, col)));
}

QByteArray Stmt::blob(int col) const
{
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // as an empty array; isNull() tells them apart.
    const void *p = sqlite3_column_blob(m_st, col);
    const int n = sqlite3_column_bytes(m_st, col);
    return p && n > 0 ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
}

// Autocommit is off exactly while a transaction is open on the connection, which makes this one an
// inner level.
Transaction::Transaction(sqlite3 *db) : m_db(db), m_nested(sqlite3_get_autocommit(db) == 0)
{
    execSql(db, m_nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::Transaction(Device &dev)
{
    // Passes 0, 1 and 2 may each find the file moved and follow it; pass 3 keeps whatever file it
    // has, so the loop ends. A nested transaction returns at once, since switching files would
    // abandon the outer one.
    for (int tries = 0;; ++tries) {
        // Read anew on each pass, because following a moved file may change the connection.
        m_db = dev.db();
        m_nested = sqlite3_get_autocommit(m_db) == 0;
        execSql(m_db, m_nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
        // With the write lock held no program moves the file until this transaction ends (a
        // move takes it too), so a file not moved now stays the one at the path.
        if (m_nested || tries == 3 || !dev.fileMoved())
            return;
        // The transaction just begun on the old file is ended before the device turns to the new
        // one.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        dev.followMovedFile();
    }
}

Transaction::~Transaction()
{
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow. Plain
    // sqlite3_exec is used because execSql could throw out of a destructor.
    if (!m_done)
        sqlite3_exec(m_db, m_nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // Marked done only after the statement succeeds: if COMMIT throws, the destructor still rolls
    // back.
    execSql(m_db, m_nested ? "RELEASE nested" : "COMMIT");
    m_done = true;
}

void execSql(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err); rc != SQLITE_OK) {
        // The message is copied before its buffer, which SQLite allocated, is freed. When SQLite
        // gave none, the code's general text stands in.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw StoreError(msg, rc);
    }
}

int schemaVersion(Device &dev, const QString &module)
{
    // Created here as well as in setSchemaVersion, so either may be called first on a new file.
    execSql(dev.db(), "CREATE TABLE IF NOT EXISTS schema_versions (module TEXT PRIMARY KEY, version INTEGER NOT NULL)");
    Stmt q = dev.sql("SELECT version FROM schema_versions WHERE module = ?1");
    q.bind(1, module);
    return q.next() ? int(q.integer(0)) : 0;
}

void setSchemaVersion(Device &dev, const QString &module, int version)
{
    execSql(dev.db(), "CREATE TABLE IF NOT EXISTS schema_versions (module TEXT PRIMARY KEY, version INTEGER NOT NULL)");
    // A module's first version inserts a row and later ones overwrite it, keeping one row a
    // module.
    Stmt q = dev.sql("INSERT INTO schema_versions (module, version) VALUES (?1, ?2)"
                     " ON CONFLICT (module) DO UPDATE SET version = excluded.version");
    q.bind(1, module).bind(2, version);
    q.exec();
}

void migrate(Device &dev, const ModuleSchema &schema)
{
    // With three steps and a file at version 1, steps[1] and steps[2] run and 3 is recorded. A
    // file already at 3 runs nothing and writes no version.
    const int known = int(schema.steps.size());
    const int version = schemaVersion(dev, schema.module);
    // Tested before any step runs, so the tables of a newer program are left alone.
    if (version > known)
        throw StoreError::newerFile(schema.module, version, known);
    for (int step = version; step < known; ++step)
        schema.steps[size_t(step)](dev);
    if (version != known)
        setSchemaVersion(dev, schema.module, known);
}

void addColumn(Device &dev, const char *table, const char *column, const char *definition)
{
    // SQLite has no IF NOT EXISTS for columns and a repeated ADD COLUMN fails, hence the lookup
    // first. Identifiers cannot be bound in ALTER TABLE, so the arguments are joined into the SQL
    // unquoted and must be fixed names from the code.
    Stmt q = dev.sql("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    q.bind(1, QString::fromLatin1(table)).bind(2, QString::fromLatin1(column));
    if (!q.next())
        execSql(dev.db(), (QByteArray("ALTER TABLE ") + table + " ADD COLUMN " + column + ' ' + definition).constData());
}

// Bool and integers share one SQLite storage class, so the letter is what separates them on
// reading. variantFrom depends on these letters; changing one would misread values already kept.
QString variantKind(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType: return QStringLiteral("n");
    case QMetaType::Bool: return QStringLiteral("b");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return QStringLiteral("i");
    case QMetaType::Double: case QMetaType::Float: return QStringLiteral("d");
    case QMetaType::QByteArray: return QStringLiteral("y");
    default: return QStringLiteral("s");
    }
}

QVariant variantFrom(const QString &kind, const Stmt &st, int col)
{
    // A NULL column wins over the kind, so a missing value never turns into 0, false or empty
    // text.
    if (kind == QLatin1String("n") || st.isNull(col))
        return QVariant();
    if (kind == QLatin1String("b"))
        return QVariant(st.integer(col) != 0);
    if (kind == QLatin1String("i")) {
        // The original width is not kept: 2147483647 comes back as an int, 2147483648 as a qint64.
        const qint64 v = st.integer(col);
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? QVariant(int(v)) : QVariant(v);
    }
    if (kind == QLatin1String("d"))
        return QVariant(st.real(col));
    if (kind == QLatin1String("y"))
        return QVariant(st.blob(col));
    // Text is also the answer for a kind not listed above.
    return QVariant(st.text(col));
}

// ---- Owner-only state files ----

void prepareStateFiles(const QString &dbPath)
{
    PreparePrivateFile(dbPath);
    for (const char *side : {"-wal", "-shm", "-journal"})
        NarrowToOwner(dbPath + QLatin1String(side));
}

std::optional<FileId> fileIdAt(const QString &path)
{
    // stat follows symbolic links, so the identity is that of the target. Any failure gives no
    // identity, not only a missing file.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

// One slot a file, kept for the life of the process (a program shares few files).
struct FileClaim::Slot
{
    // Guards depth and fd. It is recursive so that the thread holding a claim can take a nested
    // one without blocking itself.
    std::recursive_mutex mutex;
    int depth = 0;
    int fd = -1;
};

namespace {

FileClaim::Slot *claimSlot(const QString &dbPath)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<FileClaim::Slot>> held;
    // Covers only the lookup in the map. The slot's own mutex is taken after this one is released,
    // so waiting for one file does not hold up claims on others.
    QMutexLocker lock(&mutex);
    auto &slot = held[QFileInfo(dbPath).absoluteFilePath()];
    if (!slot)
        slot = std::make_unique<FileClaim::Slot>();
    return slot.get();
}

FileStepHook g_stepHook = nullptr;

} // namespace

FileClaim::FileClaim(const QString &dbPath) : m_slot(claimSlot(dbPath))
{
    // Stays locked until the destructor even when the lock file fails below, so threads of this
    // process exclude each other although held() is false.
    m_slot->mutex.lock();
    // A nested claim opens nothing and shares the outer one's outcome, a failure included.
    if (m_slot->depth++ > 0)
        return;
    // flock, not fcntl: closing this descriptor must drop this lock alone, and two registers of
    // one process must exclude each other as two processes do.
    const QByteArray name = QFile::encodeName(dbPath + QStringLiteral(".lock"));
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock on. O_NOFOLLOW makes a symbolic link at this name fail.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    // Waits without a time limit for another holder; a signal only restarts the wait.
    int rc;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
    if (rc != 0) {
        ::close(fd);
        return;
    }
    m_slot->fd = fd;
}

FileClaim::~FileClaim()
{
    // Only the outermost claim closes the descriptor, which drops the flock. It is reset to -1
    // before the mutex is released, so the next owner never sees a closed descriptor.
    if (--m_slot->depth == 0 && m_slot->fd >= 0) {
        ::close(m_slot->fd);
        m_slot->fd = -1;
    }
    m_slot->mutex.unlock();
}

bool FileClaim::held() const { return m_slot->fd >= 0; }

void setFileStepHook(FileStepHook hook) { g_stepHook = hook; }

void fileStep()
{
    if (g_stepHook)
        g_stepHook();
}

QString asideFileName(const QString &dbPath, const QString &tag)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.%2-%3").arg(dbPath, tag, stamp);
    // lstat, unlike stat, also finds a symbolic link whose target is gone, which still occupies
    // the name.
    const auto taken = [](const QString &name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
    };
    // A second move within the same second gets the suffix -2, a third -3. The name is only free
    // at this moment, so the rename itself must still refuse a taken one.
    for (int n = 2; taken(aside); ++n)
        aside = QStringLiteral("%1.%2-%3-%4").arg(dbPath, tag, stamp).arg(n);
    return aside;
}

// Not QFile::rename, which copies the file when the rename fails.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, such as EEXIST for a taken name, are final, and errno is left for the caller
    // to report.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a link to a taken name fails as well.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

void renameAside(const QString &dbPath, const QString &aside)
{
    // A rename keeps the file's own time stamps and mode.
    fileStep();
    if (!renameNoReplace(dbPath, aside))
        throw StoreError(QStringLiteral("cannot move the file aside to %1: %2").arg(aside, QString::fromLocal8Bit(strerror(errno))),
                         SQLITE_CANTOPEN);
    // The journal files belong to the old file; a new file must not pick them up.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(dbPath + QLatin1String(suffix))) {
            fileStep();
            renameNoReplace(dbPath + QLatin1String(suffix), aside + QLatin1String(suffix));
        }
    // The folder is flushed rather than the file, because the changed names are its entries.
    syncToDisk(QFileInfo(dbPath).absolutePath());
}

QString moveFileAside(const QString &dbPath, const QString &tag, const std::optional<FileId> &expected)
{
    // Held to the end of the function, so the identity check, the choice of name and the renames
    // happen under one claim.
    const FileClaim claim(dbPath);
    if (!claim.held())
        throw StoreError(QStringLiteral("cannot lock %1.lock").arg(dbPath), SQLITE_CANTOPEN);
    // A path with no file has no identity and so differs from the expected one too; the result is
    // then empty as well.
    if (expected && fileIdAt(dbPath) != expected)
        return QString();
    const QString aside = asideFileName(dbPath, tag);
    renameAside(dbPath, aside);
    return aside;
}

void syncToDisk(const QString &path)
{
    // Read-only access is enough for fsync and is the way a folder can be opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace kestrel::emu
