#pragma once
// Thin wrapper over the SQLite C API for the emulated register's non-volatile memory.
// Failures raise StoreError; the driver turns it into a result code, never lets it escape.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel::emu {

class Device;

class StoreError : public std::runtime_error
{
public:
    // code: the storage engine's result code, 0 when the failure is not the engine's.
    explicit StoreError(const QString &what, int code = 0) : std::runtime_error(what.toStdString()), m_code(code) {}
    // A file whose tables a later program version wrote: this one must not change them.
    static StoreError newerFile(const QString &module, int fileVersion, int knownVersion);

    int code() const { return m_code; }
    // The file is not a database or its content is corrupt (the engine's verdict).
    bool damaged() const;
    bool newer() const { return m_newer; }
    // The failure lies outside the file's content (busy, a full disk, an I/O fault, no memory):
    // another file would fail the same way, so the file stays where it is.
    bool transient() const;

private:
    int m_code;
    bool m_newer = false;
};

// What failed, in the words the driver's result description uses: the file, then what is
// wrong with it ("нет места на диске", "только для чтения", "повреждён", ...), then the
// engine's own text.
QString storeFailureText(const QString &path, const std::exception &error);

// A prepared statement, reset when this object goes out of scope so a cached statement can
// be reused by the next query.
class Stmt
{
public:
    Stmt(sqlite3 *db, sqlite3_stmt *st) : m_db(db), m_st(st) {}
    Stmt(Stmt &&o) noexcept : m_db(o.m_db), m_st(o.m_st) { o.m_st = nullptr; }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    ~Stmt();

    // Parameters are numbered from 1, as in SQL's "?1".
    Stmt &bind(int i, qint64 v);
    Stmt &bind(int i, int v) { return bind(i, qint64(v)); }
    Stmt &bind(int i, const QString &v);
    Stmt &bind(int i, const QByteArray &v);
    Stmt &bind(int i, double v);
    Stmt &bindNull(int i);
    // Binds by the variant's type (bool and integers as integers).
    Stmt &bind(int i, const QVariant &v);

    // True while a row is available; false when done.
    bool next();
    // Runs to completion; returns the number of changed rows.
    int exec();

    bool isNull(int col) const;
    qint64 integer(int col) const;
    double real(int col) const;
    QString text(int col) const;
    QByteArray blob(int col) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st;
};

// One transaction (BEGIN IMMEDIATE, so two processes never deadlock on an upgrade);
// rolled back unless commit() is called. Inside another transaction it is a savepoint of it,
// so a state setter may run within an operation's or the test control's transaction.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db);
    // On a register's file: a file another program moved aside before this transaction took the
    // write lock is let go, and the transaction runs on the file now at the path.
    explicit Transaction(Device &dev);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_nested;
    bool m_done = false;
};

void execSql(sqlite3 *db, const char *sql);

// Schema versions. A module that keeps tables declares them as an ordered list of steps and
// hands it to Engine::schema in its register function:
//
//     e.schema(QStringLiteral("receipts"), {
//         [](Device &d) { execSql(d.db(), "CREATE TABLE IF NOT EXISTS receipts (...)"); }, // 1
//         [](Device &d) { addColumn(d, "receipts", "kind", "INTEGER NOT NULL DEFAULT 0"); }, // 2
//     });
//
// Step n takes the module's tables from version n-1 to n. The file keeps each module's version
// (table schema_versions); when a register opens, the steps a file has not had yet run, every
// module's, in one transaction: a failed step leaves the file as it was. Append steps, never
// edit or reorder one that has shipped. A step must also work on a file that already has it
// (files written before versions were kept carry the first layout at version 0), so create
// with IF NOT EXISTS and add columns with addColumn. A file from a newer program (a version
// above the steps known) is refused, never downgraded.
using SchemaStep = std::function<void(Device &)>;

struct ModuleSchema
{
    QString module;
    std::vector<SchemaStep> steps;
};

// Version of a module's tables in the file (0: none recorded).
int schemaVersion(Device &dev, const QString &module);
void setSchemaVersion(Device &dev, const QString &module, int version);
// Brings a module's tables to its last step; call inside the opening transaction.
void migrate(Device &dev, const ModuleSchema &schema);
// ALTER TABLE ... ADD COLUMN unless the column exists.
void addColumn(Device &dev, const char *table, const char *column, const char *definition);

// A variant kept with its kind, so a Boolean comes back as a Boolean.
QString variantKind(const QVariant &v);
QVariant variantFrom(const QString &kind, const Stmt &st, int col);

// Owner-only state files. Before a state file is opened: makes its folder (new levels 0700),
// creates the file with mode 0600 or narrows it, and narrows SQLite's side files left from
// earlier runs; SQLite gives new side files the database's mode. A state file moved aside by a
// rename keeps 0600; one copied or written anew goes through PreparePrivateFile
// (common/PrivateFile.h).
void prepareStateFiles(const QString &dbPath);

// A file's identity. A path names the file a program has open only while the two agree.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId &) const = default;
};
// The identity of the file at Path, as the descriptor open on it has it; none when there is none.
std::optional<FileId> fileIdAt(const QString &path);

// The claim every program takes before it moves a state file aside, copies it for a reset or
// tidies what such a step cut short left: an exclusive lock on "<file>.lock" beside it, which
// excludes other processes and the other registers of this one. The thread holding it may take
// it again. Not held when the lock file cannot be made (a folder nobody may write in, where no
// file can be moved either). The lock file stays: removing it would let two claims pass.
class FileClaim
{
public:
    explicit FileClaim(const QString &dbPath);
    ~FileClaim();
    FileClaim(const FileClaim &) = delete;
    FileClaim &operator=(const FileClaim &) = delete;
    bool held() const;

    struct Slot; // one a file in this process

private:
    Slot *m_slot;
};

// A free name "<file>.<tag>-<time>" beside a state file.
QString asideFileName(const QString &dbPath, const QString &tag);

// Renames From to To unless To is taken: a name taken meanwhile fails rather than losing the
// file there. False, with errno, when it failed.
bool renameNoReplace(const QString &from, const QString &to);

// Renames a state file and its journal files, which belong to it, to Aside, never over a file
// that is there. Raises StoreError when the file itself cannot be renamed.
void renameAside(const QString &dbPath, const QString &aside);

// Keeps a state file that cannot be used beside the new one, never deleting it: under the file's
// claim renames it (and its journal files) to "<file>.<tag>-<time>" and returns that name. When
// Expected names the file found unusable and the path now names another (a program moved that
// one and made a new file), nothing is renamed and the result is empty. The file must not be
// open. Raises StoreError when the claim cannot be taken or the rename fails.
QString moveFileAside(const QString &dbPath, const QString &tag, const std::optional<FileId> &expected = std::nullopt);

// Flushes a file, or a folder's entries (a rename, a new file), to the disk; best effort.
void syncToDisk(const QString &path);

// Tests end a process at a chosen step of a move or copy aside: the hook is called before each
// step outside the storage engine (a record of a notice written or removed, a rename). Null in
// the programs.
using FileStepHook = void (*)();
void setFileStepHook(FileStepHook hook);
void fileStep();

} // namespace kestrel::emu
