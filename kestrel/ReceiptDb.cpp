#include "kestrel/ReceiptDb.h"

#include "common/PrivateFile.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/emulator/EmuStore.h"
#include "kestrel/ResultCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <tuple>

namespace kestrel::receiptdb {

namespace {

using emu::Stmt;
using emu::StoreError;

const QString kFolderKey = QStringLiteral("ReceiptDB/Folder");
// Layout of the files this program writes; a file of a later layout is not changed. 1: the
// documents; 2: their count in each block of numbers, kept by triggers, so a row deleted by any
// program shows.
constexpr int kLayout = 2;
// The blocks of the counts: number >> 10 in the triggers.
constexpr qint64 kBlockSize = 1024;
constexpr int kLastNumber = std::numeric_limits<int>::max();
// "<data>/Orvella/Kestrel/ReceiptDB": the last three levels are ours.
constexpr int kOwnLevels = 3;

// Which file a path named: by the time a failure is handled it may name another one.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// The file at Path, looked at without opening it: the engine's own open of a FIFO would wait
// for a writer for ever, and of a device act on it, and a descriptor of ours beside the engine's
// would drop its locks when closed. Anything but a regular file is refused. A link is followed
// only for reading: the writer makes the file owner-only and writes it, never through a link.
// None when nothing is there (or it cannot be looked at: the engine's open says why).
std::optional<FileId> regularFileAt(const QString &path, bool followLink)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return std::nullopt;
    if (S_ISREG(st.st_mode))
        return FileId{st.st_dev, st.st_ino};
    const QString kind = S_ISLNK(st.st_mode)                           ? QStringLiteral("символическая ссылка")
                         : S_ISDIR(st.st_mode)                         ? QStringLiteral("папка")
                         : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? QStringLiteral("канал или сокет")
                                                                        : QStringLiteral("устройство");
    throw StoreError(QStringLiteral("%1, а не файл").arg(kind), SQLITE_CANTOPEN);
}

// A query's file the engine found damaged, and which file that was.
class DamagedRead : public StoreError
{
public:
    DamagedRead(const StoreError &e, const FileId &file) : StoreError(QString::fromUtf8(e.what()), e.code()), file(file) {}
    FileId file;
};

// One open file: a reader's for one query, or the writer's, kept open between operations.
class DbFile
{
public:
    DbFile(const QString &path, bool write)
    {
        const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw StoreError(msg, rc);
        }
        // Another process may be appending: wait for it rather than fail.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~DbFile()
    {
        for (sqlite3_stmt *st : std::as_const(m_stmts))
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    DbFile(const DbFile &) = delete;
    DbFile &operator=(const DbFile &) = delete;

    sqlite3 *db() const { return m_db; }

    // Cached per text.
    Stmt sql(const char *text)
    {
        sqlite3_stmt *st = m_stmts.value(QByteArray(text));
        if (!st) {
            if (const int rc = sqlite3_prepare_v3(m_db, text, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr); rc != SQLITE_OK)
                throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)), rc);
            m_stmts.insert(QByteArray(text), st);
        }
        return Stmt(m_db, st);
    }

    int layout()
    {
        Stmt q = sql("PRAGMA user_version");
        return q.next() ? int(q.integer(0)) : 0;
    }

    // The engine's own test: the file was renamed or removed since it was opened (the
    // setting's folder cleared, the file replaced).
    bool moved() const
    {
        int moved = 0;
        return sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
    }

private:
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_stmts;
};

void checkLayout(DbFile &f)
{
    if (const int layout = f.layout(); layout > kLayout)
        throw StoreError::newerFile(QStringLiteral("documents"), layout, kLayout);
}

// A file of this layout holds its tables with their columns; one that claims the layout without
// them (written by another program, or its schema damaged) cannot take a document and is
// treated as a damaged file: kept aside and built anew.
void checkTables(DbFile &f, bool withCounts = true)
{
    static const QMap<QString, QStringList> wanted{
        {QStringLiteral("documents"),
         {QStringLiteral("number"), QStringLiteral("session"), QStringLiteral("doc_type"), QStringLiteral("at"),
          QStringLiteral("total"), QStringLiteral("fiscal_sign"), QStringLiteral("text")}},
        {QStringLiteral("blocks"), {QStringLiteral("block"), QStringLiteral("held")}},
    };
    for (auto t = wanted.cbegin(); t != wanted.cend(); ++t) {
        if (!withCounts && t.key() == QLatin1String("blocks"))
            continue;
        QStringList have;
        Stmt q = f.sql("SELECT name FROM pragma_table_info(?1)");
        q.bind(1, t.key());
        while (q.next())
            have << q.text(0);
        for (const QString &column : t.value())
            if (!have.contains(column))
                throw StoreError(QStringLiteral("в таблице \"%1\" нет столбца \"%2\"").arg(t.key(), column),
                                 SQLITE_CORRUPT);
    }
}

// Brings the file to this program's layout, in one transaction; the layout is read again inside
// it, as another process may have done the same meanwhile. A file of a newer layout is left as
// it is; one of this layout is only checked.
void migrateLayout(DbFile &f)
{
    checkLayout(f);
    if (f.layout() == kLayout) {
        checkTables(f);
        return;
    }
    emu::Transaction tr(f.db());
    const int layout = f.layout();
    checkLayout(f);
    if (layout < 1)
        emu::execSql(f.db(), "CREATE TABLE IF NOT EXISTS documents (number INTEGER PRIMARY KEY, session INTEGER NOT NULL,"
                             " doc_type INTEGER NOT NULL, at TEXT NOT NULL, total INTEGER NOT NULL,"
                             " fiscal_sign TEXT NOT NULL, text TEXT NOT NULL);");
    checkTables(f, false); // the counts are taken from the documents
    if (layout < 1)
        emu::execSql(f.db(), "CREATE INDEX IF NOT EXISTS documents_session ON documents (session, number);");
    if (layout < 2)
        emu::execSql(f.db(), "CREATE TABLE IF NOT EXISTS blocks (block INTEGER PRIMARY KEY, held INTEGER NOT NULL);"
                             "DELETE FROM blocks;"
                             "INSERT INTO blocks (block, held) SELECT number >> 10, COUNT(*) FROM documents GROUP BY 1;"
                             "CREATE TRIGGER IF NOT EXISTS documents_added AFTER INSERT ON documents BEGIN"
                             " INSERT INTO blocks (block, held) VALUES (new.number >> 10, 1)"
                             " ON CONFLICT (block) DO UPDATE SET held = held + 1; END;"
                             "CREATE TRIGGER IF NOT EXISTS documents_removed AFTER DELETE ON documents BEGIN"
                             " UPDATE blocks SET held = held - 1 WHERE block = old.number >> 10; END;"
                             "CREATE TRIGGER IF NOT EXISTS documents_renumbered AFTER UPDATE OF number ON documents BEGIN"
                             " UPDATE blocks SET held = held - 1 WHERE block = old.number >> 10;"
                             " INSERT INTO blocks (block, held) VALUES (new.number >> 10, 1)"
                             " ON CONFLICT (block) DO UPDATE SET held = held + 1; END;");
    checkTables(f); // a failure rolls the migration back
    emu::execSql(f.db(), "PRAGMA user_version = 2");
    tr.commit();
}

QString timeText(const QDateTime &when) { return when.toString(Qt::ISODate); }

Record recordOf(const Stmt &q)
{
    Record r;
    r.number = int(q.integer(0));
    r.session = int(q.integer(1));
    r.docType = int(q.integer(2));
    r.when = QDateTime::fromString(q.text(3), Qt::ISODate);
    r.total = Currency::fromUnits(q.integer(4));
    r.fiscalSign = q.text(5);
    r.text = q.text(6);
    return r;
}

// One row of the file; none when the file is missing or holds no documents yet.
template <class Bind>
std::optional<Record> selectOne(const QString &path, const char *query, Bind &&bind)
{
    const auto file = regularFileAt(path, true);
    if (!file)
        return std::nullopt;
    try {
        DbFile f(path, false);
        checkLayout(f);
        if (f.layout() == 0)
            return std::nullopt; // created, never written
        Stmt q = f.sql(query);
        bind(q);
        if (!q.next())
            return std::nullopt;
        return recordOf(q);
    } catch (const StoreError &e) {
        if (e.damaged())
            throw DamagedRead(e, *file);
        throw;
    }
}

} // namespace

int docTypeOf(int ffdType, int operationType)
{
    switch (ffdType) {
    case 3: // receipt
    case 4: // strict-reporting form
        switch (operationType) {
        case 1: return Income;
        case 2: return IncomeReturn;
        case 3: return Expense;
        case 4: return ExpenseReturn;
        default: return OtherReport;
        }
    case 31:
    case 41:
        return Correction;
    case 2: return ShiftOpen;
    case 5: return ShiftClose;
    default: return OtherReport;
    }
}

bool isFnSerial(const QString &serial)
{
    if (serial.size() != 16)
        return false;
    for (const QChar ch : serial)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvella/Kestrel/ReceiptDB");
}

QString folderSetting()
{
    const QString stored = storedSetting(kFolderKey).toString();
    return stored.isEmpty() ? defaultFolder() : stored;
}

QString setFolderSetting(const QString &folder)
{
    return writeSettings([&](QSettings &s) {
        if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder()))
            s.remove(kFolderKey);
        else
            s.setValue(kFolderKey, folder);
    });
}

int filePath(const QString &folder, const QString &serial, QString &path)
{
    // The serial first: typed text never reaches the file system.
    if (!isFnSerial(serial))
        return rc::DbBadSerial;
    const QString dir = folder.isEmpty() ? folderSetting() : folder;
    if (QDir::cleanPath(dir) == QDir::cleanPath(defaultFolder()))
        MakePrivateFolder(dir, kOwnLevels);
    if (!QFileInfo(dir).isDir())
        return rc::DbNoFolder;
    path = QDir(dir).filePath(serial + QStringLiteral(".db"));
    return rc::Ok;
}

namespace {

// The one file this process writes, kept open as the state file is: a durable open and check
// for every document would cost more than the document itself.
struct Writer
{
    QMutex mutex;
    QString path;
    std::unique_ptr<DbFile> file;
    std::atomic<bool> enabled{true};
    // The folder setting as last read, and the state of the settings file then.
    QString folder;
    std::optional<std::tuple<ino_t, off_t, qint64, qint64>> settingsSeen;

    // The folder setting, read again only when the settings file changed (it changes on disk
    // with every store of a setting): reading the settings costs more than a document.
    QString folderSetting()
    {
        static const QByteArray settingsFile = QFile::encodeName(settingsFileName());
        struct stat st {};
        std::optional<std::tuple<ino_t, off_t, qint64, qint64>> seen;
        if (::stat(settingsFile.constData(), &st) == 0)
            seen = std::make_tuple(st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec));
        if (folder.isEmpty() || seen != settingsSeen) {
            folder = receiptdb::folderSetting();
            settingsSeen = seen;
        }
        return folder;
    }

    DbFile &open(const QString &wanted)
    {
        if (file && (path != wanted || file->moved()))
            file.reset();
        if (!file) {
            regularFileAt(wanted, false);
            emu::prepareStateFiles(wanted);
            auto f = std::make_unique<DbFile>(wanted, true);
            // Checked and brought to this layout before anything else here changes the file.
            migrateLayout(*f);
            // The state file's settings: a commit survives a crash of the program; the
            // write-ahead log lets another process read meanwhile.
            emu::execSql(f->db(), "PRAGMA journal_mode=WAL");
            emu::execSql(f->db(), "PRAGMA synchronous=NORMAL");
            file = std::move(f);
            path = wanted;
        }
        return *file;
    }
};

Writer &writer()
{
    static Writer w;
    return w;
}

// What tells one document of a number from another: shift, type, total, fiscal sign.
using DocKey = std::tuple<qint64, qint64, qint64, QString>;

DocKey keyOf(const Record &r) { return {r.session, r.docType, r.total.units(), r.fiscalSign}; }

// The file's document of the number; none when the file holds no such number.
std::optional<DocKey> storedAs(DbFile &f, int number)
{
    Stmt q = f.sql("SELECT session, doc_type, total, fiscal_sign FROM documents WHERE number = ?1");
    q.bind(1, number);
    if (!q.next())
        return std::nullopt;
    return std::make_tuple(q.integer(0), q.integer(1), q.integer(2), q.text(3));
}

// The file holds this document as the FN has it. A factory reset of the register numbers its
// documents from 1 again under the same serial; the file's older document of the number differs
// (its fiscal sign follows the moment it was made).
bool holds(DbFile &f, const Record &r)
{
    return storedAs(f, r.number) == keyOf(r);
}

// A file this program cannot write in as it is: one the engine finds damaged, or one of a
// newer layout. It is moved aside and a new one built; any other failure (a full disk, a
// folder that cannot be written, a busy file) would meet the new file as well.
bool unusable(const StoreError &e) { return e.damaged() || e.newer(); }

// Moves the writer's file at Path aside under Tag, unless another process has done so already
// (the file open here is no longer at Path). The name it is kept under, or empty.
QString setAside(Writer &w, const QString &path, const QString &tag)
{
    const bool gone = w.file && w.path == path && w.file->moved();
    w.file.reset();
    if (gone || !QFileInfo::exists(path))
        return QString();
    return emu::moveFileAside(path, tag);
}

// The file of the FN in the writer's folder; empty for a serial that is no FN's.
QString ownPath(const QString &folder, const QString &serial)
{
    return isFnSerial(serial) ? QDir(folder).filePath(serial + QStringLiteral(".db")) : QString();
}

} // namespace

void setEnabled(bool on) { writer().enabled = on; }
bool enabled() { return writer().enabled; }

QString restoredText() { return QStringLiteral("Документ восстановлен из архива ФН, его текст не сохранён"); }

struct CatchUp::Private
{
    QString serial;
    std::unique_lock<QMutex> lock{writer().mutex, std::defer_lock};
    DbFile *file = nullptr;
    QString path;
    std::optional<emu::Transaction> transaction;
    QList<Record> missing;
    QList<qint64> recount; // blocks read document by document: counted again when written
    int failure = rc::Ok;
    QString detail;
    bool rebuild = false;
    QString notice;

    bool going() const { return failure == rc::Ok && !rebuild; }
    bool start();
    // Ends the catch-up's work on the file: nothing of it is written.
    void drop();
    void fail(const StoreError &e);
    // The file at Path kept aside under Tag for Why: a new one is to be built from the archive.
    void keepAside(const QString &tag, const QString &why);
    // False when the file holds the documents of an earlier life of the FN: it is kept aside.
    bool sameLife(Archive &archive, int first);
    // Runs a step on the file; a failure ends the catch-up.
    template <class Step>
    bool onFile(Step &&step)
    {
        if (!going() || (!file && !start()))
            return false;
        try {
            step();
            return true;
        } catch (const StoreError &e) {
            fail(e);
            return false;
        }
    }
    // Notes the document unless the file holds it; false once the catch-up has failed.
    bool note(const Record &r);
    // The archive from its newest document back to the first the file holds: that one's number,
    // or 0 when there is none (or the catch-up ended).
    int newest(Archive &archive, const std::pair<int, int> &range);
    // The file's documents numbered From to To.
    qint64 heldBetween(qint64 from, qint64 to);
};

// The file opened for writing, in a transaction: only an archive with documents gets here.
bool CatchUp::Private::start()
{
    Writer &w = writer();
    if (!w.enabled)
        return false;
    lock.lock();
    // The folder is checked (the default one made) until the file is open there.
    const QString folder = w.folderSetting();
    path = ownPath(folder, serial);
    if (!w.file || w.path != path || w.file->moved()) {
        if (const int code = filePath(folder, serial, path); code != rc::Ok) {
            failure = code;
            detail = QStringLiteral("%1 (%2)").arg(rc::text(code), folder);
            return false;
        }
    }
    try {
        file = &w.open(path);
        transaction.emplace(file->db()); // the lookups and the appends in one transaction
        return true;
    } catch (const StoreError &e) {
        fail(e);
        return false;
    }
}

void CatchUp::Private::drop()
{
    transaction.reset();
    missing.clear();
    recount.clear();
    file = nullptr;
}

void CatchUp::Private::fail(const StoreError &e)
{
    drop();
    if (unusable(e)) {
        const QString what = QString::fromUtf8(e.what());
        if (e.newer())
            keepAside(QStringLiteral("newer"), what);
        else
            keepAside(QStringLiteral("damaged"), QStringLiteral("повреждён: %1").arg(what));
        return;
    }
    failure = rc::StorageFailure;
    detail = emu::storeFailureText(path, e);
    writer().file.reset(); // opened afresh next time
}

void CatchUp::Private::keepAside(const QString &tag, const QString &why)
{
    try {
        const QString aside = setAside(writer(), path, tag);
        rebuild = true;
        if (!aside.isEmpty())
            notice = QStringLiteral("Файл БД чеков %1 сохранён как %2 (%3); новый файл построен по архиву ФН").arg(path, aside, why);
    } catch (const StoreError &moving) {
        failure = rc::StorageFailure;
        detail = emu::storeFailureText(path, moving);
    }
}

// The register brought back to its factory state numbers its FN's documents from 1 again under
// the same serial: a file whose document of the archive's first number is another one holds an
// earlier life of the FN. Written over, it would mix the two lives (the old rows of the new
// numbers replaced, the rest left); it is kept whole and a new one started. One row is compared,
// however long either life.
bool CatchUp::Private::sameLife(Archive &archive, int first)
{
    std::optional<DocKey> stored;
    if (!onFile([&] { stored = storedAs(*file, first); }))
        return false;
    if (!stored)
        return true; // a gap, filled like any other
    std::optional<Record> fn;
    archive.walk(first, first, [&fn](const Record &r) {
        fn = r;
        return false;
    });
    if (!fn || *stored == keyOf(*fn))
        return true;
    drop();
    keepAside(QStringLiteral("previous"), QStringLiteral("в нём документы прежнего ФН с тем же заводским номером"));
    return false;
}

bool CatchUp::Private::note(const Record &r)
{
    return onFile([&] {
        if (!holds(*file, r))
            missing.append(r);
    });
}

int CatchUp::Private::newest(Archive &archive, const std::pair<int, int> &range)
{
    // The newest alone first: a file that holds it is of the FN's present life and holds its
    // newest documents. Otherwise the life is checked before anything is noted.
    std::optional<Record> top;
    archive.walk(range.second, range.second, [&top](const Record &r) {
        top = r;
        return false;
    });
    if (!top)
        return 0;
    bool topHeld = false;
    if (!onFile([&] { topHeld = holds(*file, *top); }))
        return 0;
    if (topHeld)
        return top->number;
    if (!sameLife(archive, range.first))
        return 0;
    missing.append(*top);
    if (top->number <= range.first)
        return 0;
    int held = 0;
    archive.walk(range.first, top->number - 1, [&](const Record &r) {
        bool missingHere = false;
        if (!onFile([&] { missingHere = !holds(*file, r); }))
            return false;
        if (!missingHere) {
            held = r.number;
            return false;
        }
        missing.append(r);
        return true;
    });
    return going() ? held : 0;
}

qint64 CatchUp::Private::heldBetween(qint64 from, qint64 to)
{
    Stmt q = file->sql("SELECT COUNT(*) FROM documents WHERE number BETWEEN ?1 AND ?2");
    q.bind(1, from).bind(2, to);
    return q.next() ? q.integer(0) : 0;
}

CatchUp::CatchUp(const QString &serial) : d(std::make_unique<Private>()) { d->serial = serial; }

CatchUp::~CatchUp() = default;

void CatchUp::newest(Archive &archive)
{
    if (const auto range = archive.range(0, kLastNumber))
        d->newest(archive, *range);
}

void CatchUp::reconcile(Archive &archive)
{
    const auto range = archive.range(0, kLastNumber);
    if (!range)
        return;
    // The newest first: a number the register reused after its factory reset shows there.
    const qint64 first = range->first;
    const qint64 top = d->newest(archive, *range);
    if (top == 0)
        return;
    // Numbers are unique: a file with as many documents in the archive's range as the range has
    // numbers holds every one of them. The counts of the blocks, less the documents of the two
    // outer blocks that lie outside the range: a file that holds more (an earlier life of the
    // register, numbered from 1 again) costs no more.
    bool whole = false;
    if (!d->onFile([&] {
            const qint64 firstBlock = first / kBlockSize;
            const qint64 topBlock = top / kBlockSize;
            Stmt q = d->file->sql("SELECT COALESCE(SUM(held), 0) FROM blocks WHERE block BETWEEN ?1 AND ?2");
            q.bind(1, firstBlock).bind(2, topBlock);
            const qint64 counted = q.next() ? q.integer(0) : 0;
            whole = counted - d->heldBetween(firstBlock * kBlockSize, first - 1)
                        - d->heldBetween(top + 1, topBlock * kBlockSize + kBlockSize - 1)
                    == top - first + 1;
        }))
        return;
    if (whole)
        return;
    // Otherwise block by block, from the archive's documents (its numbers need not follow each
    // other: an empty stretch costs one lookup): a block whose count falls short of the numbers
    // the archive has there is read document by document.
    for (qint64 below = top; below >= first;) {
        const auto last = archive.range(int(first), int(below));
        if (!last)
            return;
        const qint64 block = last->second / kBlockSize;
        const qint64 start = block * kBlockSize;
        const qint64 end = start + kBlockSize - 1;
        const qint64 to = last->second;
        const qint64 from = archive.range(int(qMax(first, start)), int(to))->first;
        qint64 have = 0;
        // The block's documents outside the archive's numbers there are not counted.
        if (!d->onFile([&] {
                Stmt q = d->file->sql("SELECT held FROM blocks WHERE block = ?1");
                q.bind(1, block);
                have = q.next() ? q.integer(0) : 0;
                if (from > start)
                    have -= d->heldBetween(start, from - 1);
                if (to < end)
                    have -= d->heldBetween(to + 1, end);
            }))
            return;
        if (have != to - from + 1) {
            d->recount.append(block);
            archive.walk(int(from), int(to), [this](const Record &r) { return d->note(r); });
            if (!d->going())
                return;
        }
        below = start - 1;
    }
}

int CatchUp::finish(QString &detail)
{
    if (d->going() && d->transaction) {
        d->onFile([&] {
            for (const Record &r : std::as_const(d->missing)) {
                // A statement of its own each time: leaving the scope resets it for the next binds.
                Stmt q = d->file->sql("INSERT INTO documents (number, session, doc_type, at, total, fiscal_sign, text)"
                                      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (number) DO UPDATE SET"
                                      " session = excluded.session, doc_type = excluded.doc_type, at = excluded.at,"
                                      " total = excluded.total, fiscal_sign = excluded.fiscal_sign, text = excluded.text");
                q.bind(1, r.number).bind(2, r.session).bind(3, r.docType).bind(4, timeText(r.when));
                q.bind(5, r.total.units()).bind(6, r.fiscalSign).bind(7, r.text);
                q.exec();
            }
            // The triggers keep the counts; a block read whole is counted afresh, whatever
            // another program did to the file without them.
            for (const qint64 block : std::as_const(d->recount)) {
                Stmt q = d->file->sql("INSERT OR REPLACE INTO blocks (block, held) SELECT ?1, COUNT(*) FROM documents"
                                      " WHERE number BETWEEN ?2 AND ?3");
                q.bind(1, block).bind(2, block * kBlockSize).bind(3, block * kBlockSize + kBlockSize - 1);
                q.exec();
            }
            d->transaction->commit();
        });
    }
    d->transaction.reset();
    if (d->lock.owns_lock())
        d->lock.unlock();
    detail = d->detail;
    return d->failure;
}

bool CatchUp::queryFailed(const QString &path, const std::exception &error)
{
    const auto *damaged = dynamic_cast<const DamagedRead *>(&error);
    Writer &w = writer();
    if (!damaged || !w.enabled)
        return false;
    d->lock.lock();
    d->path = ownPath(w.folderSetting(), d->serial);
    const auto absolute = [](const QString &p) { return QDir::cleanPath(QFileInfo(p).absoluteFilePath()); };
    if (d->path.isEmpty() || absolute(path) != absolute(d->path)) {
        d->lock.unlock();
        return false;
    }
    // Only the file the query found damaged: another program may have put a new one in its
    // place already, which the query then reads.
    struct stat st {};
    if (::lstat(QFile::encodeName(d->path).constData(), &st) == 0 && FileId{st.st_dev, st.st_ino} == damaged->file)
        d->keepAside(QStringLiteral("damaged"), QStringLiteral("повреждён: %1").arg(QString::fromUtf8(error.what())));
    else
        d->rebuild = true;
    return true;
}

bool CatchUp::rebuildDue() const { return d->rebuild; }

QString CatchUp::noticeText() const { return d->notice; }

std::optional<Record> find(const QString &path, int number)
{
    return selectOne(path, "SELECT number, session, doc_type, at, total, fiscal_sign, text FROM documents WHERE number = ?1",
                     [&](Stmt &q) { q.bind(1, number); });
}

std::optional<Record> nextInSession(const QString &path, int session, int afterNumber)
{
    return selectOne(path,
                     "SELECT number, session, doc_type, at, total, fiscal_sign, text FROM documents"
                     " WHERE session = ?1 AND number > ?2 ORDER BY number LIMIT 1",
                     [&](Stmt &q) { q.bind(1, session).bind(2, afterNumber); });
}

} // namespace kestrel::receiptdb
