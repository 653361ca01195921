#include "kestrel/ReceiptDb.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuStore.h"
#include "shell/common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <sqlite3.h>

#include <vector>

namespace kestrel::receiptdb {

namespace {

using emu::Stmt;
using emu::StoreError;

const QString kFolderKey = QStringLiteral("ReceiptDB/Folder");
// Layout of the files this program writes; a file of a later layout is not touched.
constexpr int kLayout = 1;
// "<data>/Orvella/Kestrel/ReceiptDB": the last three levels are ours.
constexpr int kOwnLevels = 3;

// One open file for the length of one operation.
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
        for (sqlite3_stmt *st : m_stmts)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    DbFile(const DbFile &) = delete;
    DbFile &operator=(const DbFile &) = delete;

    sqlite3 *db() const { return m_db; }

    Stmt sql(const char *text)
    {
        sqlite3_stmt *st = nullptr;
        if (const int rc = sqlite3_prepare_v2(m_db, text, -1, &st, nullptr); rc != SQLITE_OK)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)), rc);
        m_stmts.push_back(st);
        return Stmt(m_db, st);
    }

    int layout()
    {
        Stmt q = sql("PRAGMA user_version");
        return q.next() ? int(q.integer(0)) : 0;
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_stmts;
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
    const QString stored = settingsStore().value(kFolderKey).toString();
    return stored.isEmpty() ? defaultFolder() : stored;
}

void setFolderSetting(const QString &folder)
{
    QSettings s = settingsStore();
    PrepareSettingsFile(s);
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder()))
        s.remove(kFolderKey);
    else
        s.setValue(kFolderKey, folder);
    s.sync();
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

int append(const QString &serial, const QList<Record> &records, QString &detail)
{
    QString path;
    if (const int code = filePath(QString(), serial, path); code != rc::Ok) {
        detail = QStringLiteral("%1 (%2)").arg(rc::text(code), folderSetting());
        return code;
    }
    try {
        emu::prepareStateFiles(path);
        DbFile f(path, true);
        checkLayout(f, path);
        emu::Transaction tr(f.db());
        createLayout(f);
        Stmt q = f.sql("INSERT OR REPLACE INTO documents (number, session, doc_type, at, total, fiscal_sign, text)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        for (const Record &r : records) {
            q.bind(1, r.number).bind(2, r.session).bind(3, r.docType).bind(4, timeText(r.when));
            q.bind(5, r.total.units()).bind(6, r.fiscalSign).bind(7, r.text);
            q.exec();
        }
        tr.commit();
    } catch (const StoreError &e) {
        detail = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
        return rc::StorageFailure;
    }
    return rc::Ok;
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
