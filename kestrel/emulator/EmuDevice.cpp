#include "kestrel/emulator/EmuDevice.h"

#include "common/PrivateFile.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuStateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

namespace kestrel::emu {

namespace {

// The engine read the file, and what it holds is not what the register's statements expect
// (a table or column lost, a value of another type): no fault of the folder or the disk.
bool contentFailure(const StoreError &e)
{
    switch (e.code() & 0xFF) {
    case SQLITE_ERROR: case SQLITE_SCHEMA: case SQLITE_MISMATCH: case SQLITE_CONSTRAINT:
        return true;
    default:
        return false;
    }
}

// A closed or cancelled document takes a structured tag begun in it along.
void forgetOpenDocument(Device &d)
{
    d.removeValue(QStringLiteral("doc.open"));
    d.removeValue(QStringLiteral("stlv.tag"));
    d.removeValue(QStringLiteral("stlv.data"));
}

// A table's name as SQL quotes it.
QByteArray quotedName(const QString &name)
{
    return '"' + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
}

} // namespace

Device::Device(const QString &id, const QString &dbPath) : m_id(id), m_path(dbPath) {}

Device::~Device() { close(); }

sqlite3 *Device::db()
{
    if (!m_db)
        open();
    return m_db;
}

void Device::close()
{
    for (sqlite3_stmt *st : std::as_const(m_stmts))
        sqlite3_finalize(st);
    m_stmts.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void Device::prepareFolder()
{
    // The folder is the owner's only, made here when missing.
    const QString folder = QFileInfo(m_path).absolutePath();
    MakePrivateFolder(folder);
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("cannot create the folder %1").arg(folder), SQLITE_CANTOPEN);
}

void Device::open()
{
    prepareFolder();
    // Opening waits for a program moving or copying the file, and finds what it left whole.
    const FileClaim claim(m_path);
    if (claim.held())
        statefile::tidy(m_path);
    prepareStateFiles(m_path);
    try {
        openFile();
    } catch (const StoreError &e) {
        if (!e.damaged())
            throw;
        startAfresh(e);
    }
    if (claim.held())
        tellRecords();
}

void Device::operationFailed(const std::exception &error)
{
    const auto *e = dynamic_cast<const StoreError *>(&error);
    if (e && e->damaged())
        startAfresh(*e);
    else if (e && contentFailure(*e))
        m_failure = QString::fromUtf8(e->what());
}

void Device::startAfresh(const StoreError &e)
{
    // Never lose a user's register: the damaged file is kept beside the new one.
    const FileClaim claim(m_path);
    const QString reason = QString::fromUtf8(e.what());
    moveAside(QStringLiteral("damaged"), [&](const QString &aside) {
        return QStringLiteral("Файл состояния %1 повреждён (%2) и сохранён как %3; ККТ начала работу "
                              "с заводского состояния").arg(m_path, reason, aside);
    });
    prepareStateFiles(m_path);
    openFile();
}

void Device::openFile()
{
    connectFile();
    try {
        Transaction tr(m_db);
        migrate(*this, deviceSchema());
        for (const ModuleSchema &schema : engine().schemas())
            migrate(*this, schema);
        for (const auto &hook : engine().openHooks())
            hook(*this);
        tr.commit();
    } catch (...) {
        close();
        throw;
    }
    m_failure.clear();
}

void Device::connectFile()
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw StoreError(msg, rc);
    }
    // Two programs share the register: readers never block the writer, and a writer waits
    // briefly for the other instead of failing.
    sqlite3_busy_timeout(db, 5000);
    m_db = db;
    m_fileId = fileIdAt(m_path);
    try {
        // A file the engine could open only for reading would fail at the first change.
        if (sqlite3_db_readonly(db, "main") == 1)
            throw StoreError(QStringLiteral("the file is read-only"), SQLITE_READONLY);
        execSql(db, "PRAGMA journal_mode=WAL");
        execSql(db, "PRAGMA synchronous=NORMAL");
        checkPages();
    } catch (...) {
        close();
        throw;
    }
}

void Device::checkPages()
{
    // A file cut short opens without complaint and fails only at some later page. When the
    // engine knows of more pages than the file holds (a file cut short, but also pages still in
    // the write-ahead log after a crash or beside another process), the engine checks every page:
    // it reads through the log, so a checkpoint cut short passes, as it must. A file that holds
    // every page skips that walk, whose cost grows with the archive. The size comes from stat:
    // nothing but the engine opens the file while it is open.
    const auto pragma = [this](const char *text) {
        Stmt q = sql(text);
        return q.next() ? q.integer(0) : 0;
    };
    if (pragma("PRAGMA page_count") * pragma("PRAGMA page_size") <= QFileInfo(m_path).size())
        return;
    Stmt q = sql("PRAGMA quick_check(1)");
    const QString verdict = q.next() ? q.text(0) : QString();
    if (verdict != QLatin1String("ok"))
        throw StoreError(QStringLiteral("database disk image is malformed: %1").arg(verdict), SQLITE_CORRUPT);
}

const ModuleSchema &Device::deviceSchema()
{
    // The register's own tables: key-value area, model parameters, device tables, paper and
    // the open document.
    static const ModuleSchema schema{QStringLiteral("device"), {
        [](Device &d) {
            execSql(d.db(),
                    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                    "CREATE TABLE IF NOT EXISTS model_params (number INTEGER PRIMARY KEY, kind TEXT NOT NULL, value);"
                    "CREATE TABLE IF NOT EXISTS table_values (tbl INTEGER, row INTEGER, field INTEGER, kind TEXT NOT NULL,"
                    "  value, PRIMARY KEY (tbl, row, field)) WITHOUT ROWID;"
                    "CREATE TABLE IF NOT EXISTS paper (id INTEGER PRIMARY KEY, kind INTEGER, font INTEGER, text TEXT);"
                    "CREATE TABLE IF NOT EXISTS documents (number INTEGER PRIMARY KEY, type INTEGER NOT NULL,"
                    "  open INTEGER NOT NULL, created TEXT, items INTEGER NOT NULL DEFAULT 0, tlv BLOB, item_tlv BLOB);");
        },
    }};
    return schema;
}

Stmt Device::sql(const char *text)
{
    sqlite3 *d = db();
    const QByteArray key(text);
    sqlite3_stmt *st = m_stmts.value(key);
    if (!st) {
        if (sqlite3_prepare_v3(d, text, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw StoreError(QStringLiteral("prepare: %1").arg(QString::fromUtf8(sqlite3_errmsg(d))), sqlite3_errcode(d));
        m_stmts.insert(key, st);
    }
    return Stmt(d, st);
}

QVariant Device::value(const QString &key, const QVariant &def)
{
    Stmt st = sql("SELECT kind, value FROM kv WHERE key = ?1");
    st.bind(1, key);
    if (!st.next())
        return def;
    return variantFrom(st.text(0), st, 1);
}

void Device::setValue(const QString &key, const QVariant &v)
{
    Stmt st = sql("INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    st.bind(1, key).bind(2, variantKind(v)).bind(3, v);
    st.exec();
}

void Device::removeValue(const QString &key)
{
    Stmt st = sql("DELETE FROM kv WHERE key = ?1");
    st.bind(1, key);
    st.exec();
}

const ModelProfile &Device::profile()
{
    const ModelProfile *p = findProfile(value(QStringLiteral("profile")).toString());
    return p ? *p : defaultProfile();
}

void Device::setProfile(const QString &id)
{
    setValue(QStringLiteral("profile"), id);
    // Another model has another table layout and its own parameters.
    resetTables();
    sql("DELETE FROM model_params").exec();
    removeValue(QStringLiteral("serial"));
}

std::optional<QVariant> Device::modelParam(int number)
{
    Stmt st = sql("SELECT kind, value FROM model_params WHERE number = ?1");
    st.bind(1, number);
    if (st.next()) {
        const QVariant v = variantFrom(st.text(0), st, 1);
        return v.isValid() ? std::optional<QVariant>(v) : std::nullopt;
    }
    const auto &params = profile().params;
    const auto it = params.constFind(number);
    return it == params.cend() ? std::nullopt : std::optional<QVariant>(*it);
}

void Device::setModelParam(int number, const QVariant &v)
{
    Stmt st = sql("INSERT INTO model_params (number, kind, value) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT (number) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    st.bind(1, number).bind(2, variantKind(v)).bind(3, v);
    st.exec();
}

QString Device::serialNumber() { return value(QStringLiteral("serial"), profile().serialNumber).toString(); }

bool Device::pointPosition()
{
    const QVariant v = tableValue(1, 1, 30);
    return !v.isValid() || v.toInt() > 0;
}

void Device::setPointPosition(bool twoDecimals)
{
    if (table(1) && table(1)->field(30))
        setTableValue(1, 1, 30, twoDecimals ? 2 : 0);
}

qint64 Device::clockOffset() { return value(QStringLiteral("clock.offset"), 0).toLongLong(); }
void Device::setClockOffset(qint64 seconds) { setValue(QStringLiteral("clock.offset"), seconds); }
QDateTime Device::now() { return QDateTime::currentDateTime().addSecs(clockOffset()); }

QVariant Device::tableValue(int tableNo, int row, int fieldNo)
{
    const TableDef *t = table(tableNo);
    const FieldDef *f = t ? t->field(fieldNo) : nullptr;
    if (!f || row < 1 || row > t->rows)
        return QVariant();
    Stmt st = sql("SELECT kind, value FROM table_values WHERE tbl = ?1 AND row = ?2 AND field = ?3");
    st.bind(1, tableNo).bind(2, row).bind(3, fieldNo);
    const QVariant v = st.next() ? variantFrom(st.text(0), st, 1) : t->factoryValue(row, fieldNo);
    if (f->text)
        return v.toString();
    return QVariant(qint64(quint32(v.toLongLong())));
}

void Device::setTableValue(int tableNo, int row, int fieldNo, const QVariant &v)
{
    const TableDef *t = table(tableNo);
    const FieldDef *f = t ? t->field(fieldNo) : nullptr;
    if (!f)
        return;
    const QVariant stored = f->text ? QVariant(v.toString()) : QVariant(qint64(quint32(v.toLongLong())));
    Stmt st = sql("INSERT INTO table_values (tbl, row, field, kind, value) VALUES (?1, ?2, ?3, ?4, ?5) "
                  "ON CONFLICT (tbl, row, field) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    st.bind(1, tableNo).bind(2, row).bind(3, fieldNo).bind(4, variantKind(stored)).bind(5, stored);
    st.exec();
}

void Device::resetTables() { sql("DELETE FROM table_values").exec(); }

// The roll keeps its newest lines only: a register printing without end (a load test) must
// not grow its file without end. Deleting by the key's range costs the same at any length.
void Device::addPaper(int kind, int font, const QString &text)
{
    Stmt st = sql("INSERT INTO paper (kind, font, text) VALUES (?1, ?2, ?3)");
    st.bind(1, kind).bind(2, font).bind(3, text);
    st.exec();
    sql("DELETE FROM paper WHERE id <= last_insert_rowid() - ?1").bind(1, PaperKeptLines).exec();
}

void Device::print(const QString &line, int font) { addPaper(int(PaperLine::Text), font, line); }

void Device::printRaster(const QString &dots) { addPaper(int(PaperLine::Raster), 0, dots); }

void Device::feed(int lines) { addPaper(int(PaperLine::Feed), 0, QString::number(lines)); }

void Device::cut() { addPaper(int(PaperLine::Cut), 0, QString()); }

QList<PaperLine> Device::paper()
{
    QList<PaperLine> r;
    Stmt st = sql("SELECT kind, font, text FROM paper ORDER BY id");
    while (st.next())
        r.append({PaperLine::Kind(st.integer(0)), int(st.integer(1)), st.text(2)});
    return r;
}

void Device::clearPaper() { sql("DELETE FROM paper").exec(); }

std::optional<OpenDocument> Device::openDocument()
{
    const int number = value(QStringLiteral("doc.open"), 0).toInt();
    if (number <= 0)
        return std::nullopt;
    Stmt st = sql("SELECT type, items, tlv, item_tlv FROM documents WHERE number = ?1");
    st.bind(1, number);
    if (!st.next())
        return std::nullopt;
    OpenDocument d;
    d.number = number;
    d.type = int(st.integer(0));
    d.items = int(st.integer(1));
    d.tlv = st.blob(2);
    d.itemTlv = st.blob(3);
    return d;
}

int Device::beginDocument(int type)
{
    Stmt st = sql("INSERT INTO documents (type, open, created, items, tlv, item_tlv) VALUES (?1, 1, ?2, 0, ?3, ?3)");
    st.bind(1, type).bind(2, now().toString(Qt::ISODate)).bind(3, QByteArray());
    st.exec();
    const int number = int(sqlite3_last_insert_rowid(db()));
    setValue(QStringLiteral("doc.open"), number);
    return number;
}

void Device::appendDocumentTlv(const QByteArray &tlv)
{
    Stmt st = sql("UPDATE documents SET tlv = tlv || ?2 WHERE number = ?1");
    st.bind(1, value(QStringLiteral("doc.open"), 0).toInt()).bind(2, tlv);
    st.exec();
}

void Device::addDocumentItem(const QByteArray &itemTlv)
{
    // The finished item's tags join the document; the new item collects its own.
    Stmt st = sql("UPDATE documents SET tlv = tlv || item_tlv, item_tlv = ?2, items = items + 1 WHERE number = ?1");
    st.bind(1, value(QStringLiteral("doc.open"), 0).toInt()).bind(2, itemTlv);
    st.exec();
}

void Device::appendItemTlv(const QByteArray &tlv)
{
    Stmt st = sql("UPDATE documents SET item_tlv = item_tlv || ?2 WHERE number = ?1");
    st.bind(1, value(QStringLiteral("doc.open"), 0).toInt()).bind(2, tlv);
    st.exec();
}

void Device::setOpenDocumentTlv(const QByteArray &tlv, bool item)
{
    Stmt st = sql(item ? "UPDATE documents SET item_tlv = ?2 WHERE number = ?1" : "UPDATE documents SET tlv = ?2 WHERE number = ?1");
    st.bind(1, value(QStringLiteral("doc.open"), 0).toInt()).bind(2, tlv);
    st.exec();
}

void Device::closeDocument()
{
    Stmt st = sql("UPDATE documents SET open = 0, tlv = tlv || item_tlv, item_tlv = x'' WHERE number = ?1");
    st.bind(1, value(QStringLiteral("doc.open"), 0).toInt());
    st.exec();
    forgetOpenDocument(*this);
}

void Device::cancelDocument()
{
    Stmt st = sql("DELETE FROM documents WHERE number = ?1 AND open = 1");
    st.bind(1, value(QStringLiteral("doc.open"), 0).toInt());
    st.exec();
    forgetOpenDocument(*this);
}

QByteArray Device::documentTlv(int number)
{
    Stmt st = sql("SELECT tlv || item_tlv FROM documents WHERE number = ?1");
    st.bind(1, number);
    return st.next() ? st.blob(0) : QByteArray();
}

int Device::documentType(int number)
{
    Stmt st = sql("SELECT type FROM documents WHERE number = ?1");
    st.bind(1, number);
    return st.next() ? int(st.integer(0)) : 0;
}

int Device::lastDocumentNumber()
{
    Stmt st = sql("SELECT MAX(number) FROM documents");
    return st.next() ? int(st.integer(0)) : 0;
}

bool Device::holdsState()
{
    // A new file holds rows only in its schema versions and the FN's factory state, and a file
    // reset with a copy the name of that copy; anything the register did or was set to since (a
    // document, a line of paper, a table value, a model or serial number) is a row elsewhere.
    QStringList tables;
    {
        Stmt q = sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"
                     " AND name NOT IN ('schema_versions', 'fn_state')");
        while (q.next())
            tables << q.text(0);
    }
    for (const QString &table : std::as_const(tables)) {
        const QByteArray probe = "SELECT 1 FROM " + quotedName(table)
                                 + (table == QLatin1String("kv") ? " WHERE key <> 'reset.copy'" : "") + " LIMIT 1";
        sqlite3_stmt *st = nullptr;
        const bool rows = sqlite3_prepare_v2(m_db, probe.constData(), -1, &st, nullptr) != SQLITE_OK
                          || sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (rows)
            return true;
    }
    return false;
}

void Device::rebuild(const QString &profile, const QString &copy)
{
    // Not open(): the schema steps and hooks of a broken file would fail before the reset.
    if (!m_db) {
        prepareFolder();
        prepareStateFiles(m_path);
        connectFile();
    }
    refuseNewer();
    // Cached statements may name the tables about to go.
    for (sqlite3_stmt *st : std::as_const(m_stmts))
        sqlite3_finalize(st);
    m_stmts.clear();
    {
        // Every table is made anew by the schema steps, as in a new file: a table or column
        // lost from the file comes back, whatever else the file held.
        Transaction tr = transaction();
        QList<QPair<QString, QString>> objects;
        {
            Stmt q = sql("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'trigger')"
                         " AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
            while (q.next())
                objects.append({q.text(0), q.text(1)});
        }
        for (const auto &[type, name] : std::as_const(objects))
            execSql(m_db, ("DROP " + type.toUpper().toUtf8() + " IF EXISTS " + quotedName(name)).constData());
        migrate(*this, deviceSchema());
        for (const ModuleSchema &schema : engine().schemas())
            migrate(*this, schema);
        for (const auto &hook : engine().openHooks())
            hook(*this);
        for (const auto &hook : engine().resetHooks())
            hook(*this);
        if (!profile.isEmpty())
            setProfile(profile);
        // The copy kept for this reset, so a record of it is told only once the reset is done.
        if (!copy.isEmpty())
            setValue(QStringLiteral("reset.copy"), QFileInfo(copy).fileName());
        tr.commit();
    }
    // The register must work afterwards: the file opens again as the next program would open it.
    close();
    openFile();
}

void Device::refuseNewer()
{
    const auto check = [this](const ModuleSchema &schema) {
        const int version = schemaVersion(*this, schema.module);
        if (version > int(schema.steps.size()))
            throw StoreError::newerFile(schema.module, version, int(schema.steps.size()));
    };
    check(deviceSchema());
    for (const ModuleSchema &schema : engine().schemas())
        check(schema);
}

} // namespace kestrel::emu
