#include "kestrel/ReceiptDb.h"

#include "common/PrivateFile.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/emulator/EmuStore.h"
#include "kestrel/ResultCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <sqlite3.h>

#include <atomic>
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
// Layout of the files this program writes; a file of a later layout is not touched.
constexpr int kLayout = 1;
// "<data>/Orvella/Kestrel/ReceiptDB": the last three levels are ours.
constexpr int kOwnLevels = 3;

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

void checkLayout(DbFile &f, const QString &path)
{
    if (f.layout() > kLayout)
        throw StoreError(QStringLiteral("%1: the file was written by a newer program").arg(path));
}

void createLayout(DbFile &f)
{
    emu::execSql(f.db(), "CREATE TABLE IF NOT EXISTS documents (number INTEGER PRIMARY KEY, session INTEGER NOT NULL,"
                         " doc_type INTEGER NOT NULL, at TEXT NOT NULL, total INTEGER NOT NULL,"
                         " fiscal_sign TEXT NOT NULL, text TEXT NOT NULL);"
                         "CREATE INDEX IF NOT EXISTS documents_session ON documents (session, number);"
                         "PRAGMA user_version = 1;");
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
    if (!QFileInfo::exists(path))
        return std::nullopt;
    DbFile f(path, false);
    checkLayout(f, path);
    if (f.layout() == 0)
        return std::nullopt; // created, never written
    Stmt q = f.sql(query);
    bind(q);
    if (!q.next())
        return std::nullopt;
    return recordOf(q);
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

void setFolderSetting(const QString &folder)
{
    const auto s = settingsStore();
    if (!s)
        return;
    PrepareSettingsFile(*s);
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder()))
        s->remove(kFolderKey);
    else
        s->setValue(kFolderKey, folder);
    s->sync();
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
            emu::prepareStateFiles(wanted);
            auto f = std::make_unique<DbFile>(wanted, true);
            // The state file's settings: a commit survives a crash of the program; the
            // write-ahead log lets another process read meanwhile.
            emu::execSql(f->db(), "PRAGMA journal_mode=WAL");
            emu::execSql(f->db(), "PRAGMA synchronous=NORMAL");
            checkLayout(*f, wanted);
            createLayout(*f);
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

// The file holds this document as the FN has it. A factory reset of the register numbers its
// documents from 1 again under the same serial; the file's older document of the number differs
// (its fiscal sign follows the moment it was made).
bool holds(DbFile &f, const Record &r)
{
    Stmt q = f.sql("SELECT session, doc_type, total, fiscal_sign FROM documents WHERE number = ?1");
    q.bind(1, r.number);
    return q.next() && q.integer(0) == r.session && q.integer(1) == r.docType && q.integer(2) == r.total.units() &&
           q.text(3) == r.fiscalSign;
}

} // namespace

void setEnabled(bool on) { writer().enabled = on; }
bool enabled() { return writer().enabled; }

struct CatchUp::Private
{
    QString serial;
    std::unique_lock<QMutex> lock{writer().mutex, std::defer_lock};
    DbFile *file = nullptr;
    QString path;
    std::optional<emu::Transaction> transaction;
    QList<Record> missing;
    int failure = rc::Ok;
    QString detail;
};

CatchUp::CatchUp(const QString &serial) : d(std::make_unique<Private>()) { d->serial = serial; }

CatchUp::~CatchUp() = default;

bool CatchUp::visit(const Record &r)
{
    Writer &w = writer();
    if (!w.enabled || d->failure != rc::Ok)
        return false;
    try {
        if (!d->file) {
            // Only an archive with documents makes a file. The folder is checked (the default
            // one made) until the file is open there.
            d->lock.lock();
            const QString folder = w.folderSetting();
            d->path = isFnSerial(d->serial) ? QDir(folder).filePath(d->serial + QStringLiteral(".db")) : QString();
            if (!w.file || w.path != d->path || w.file->moved()) {
                if (const int code = filePath(folder, d->serial, d->path); code != rc::Ok) {
                    d->failure = code;
                    d->detail = QStringLiteral("%1 (%2)").arg(rc::text(code), folder);
                    return false;
                }
            }
            d->file = &w.open(d->path);
            d->transaction.emplace(d->file->db()); // the lookups and the appends in one transaction
        }
        if (holds(*d->file, r))
            return false;
        d->missing.prepend(r);
        return true;
    } catch (const StoreError &e) {
        d->failure = rc::StorageFailure;
        d->detail = emu::storeFailureText(d->path, e);
        return false;
    }
}

int CatchUp::finish(QString &detail)
{
    Writer &w = writer();
    try {
        if (d->failure == rc::Ok && d->transaction) {
            for (const Record &r : std::as_const(d->missing)) {
                // A statement of its own each time: leaving the scope resets it for the next binds.
                Stmt q = d->file->sql("INSERT OR REPLACE INTO documents (number, session, doc_type, at, total, fiscal_sign,"
                                      " text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
                q.bind(1, r.number).bind(2, r.session).bind(3, r.docType).bind(4, timeText(r.when));
                q.bind(5, r.total.units()).bind(6, r.fiscalSign).bind(7, r.text);
                q.exec();
            }
            d->transaction->commit();
        }
    } catch (const StoreError &e) {
        d->failure = rc::StorageFailure;
        d->detail = emu::storeFailureText(d->path, e);
    }
    d->transaction.reset();
    if (d->failure == rc::StorageFailure && d->lock.owns_lock())
        w.file.reset(); // opened afresh next time
    if (d->lock.owns_lock())
        d->lock.unlock();
    detail = d->detail;
    return d->failure;
}

int catchUp(const QString &serial, const ArchiveWalk &walk, QString &detail)
{
    CatchUp c(serial);
    walk([&c](const Record &r) { return c.visit(r); });
    return c.finish(detail);
}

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
