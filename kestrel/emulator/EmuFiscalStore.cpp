/*
 * Keeps an emulated fiscal memory in SQLite as one JSON state row plus a table of documents and a
 * table of registrations. A caller loads an FnState, passes it through the changing calls and then
 * stores it with saveState. Those calls write their table rows at once but adjust counters just in
 * the caller's copy, so leaving out the final save makes the state row disagree with the tables.
 * The counters and remembered numbers in the state stand in for archive queries, and the later
 * schema steps compute them once for files that lack them.
 */
#include "kestrel/emulator/EmuFiscalStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "kestrel/emulator/EmuDevice.h"
#include "kestrel/emulator/EmuOfdTicket.h"

namespace kestrel::emu::fiscal {

namespace {

// One list of the persisted fields serves both directions, so a field cannot be saved and
// then forgotten on load.
template <class State, class Visit>
void visitFields(State &s, Visit &&visit)
{
    // The strings are the key names inside the stored JSON, and serial() also reads '$.serial'
    // directly. Renaming one makes existing rows load that field at its default.
    visit("serial", s.serial);
    visit("softVersion", s.softVersion);
    visit("softType", s.softType);
    visit("implementation", s.implementation);
    visit("expiry", s.expiry);
    visit("life", s.life);
    visit("currentDoc", s.currentDoc);
    visit("docData", s.docData);
    visit("sessionState", s.sessionState);
    visit("sessionNumber", s.sessionNumber);
    visit("receiptNumber", s.receiptNumber);
    visit("warningFlags", s.warningFlags);
    visit("lastDocNumber", s.lastDocNumber);
    visit("unconfirmedCount", s.unconfirmedCount);
    visit("firstUnconfirmed", s.firstUnconfirmed);
    visit("shiftOpenedBy", s.shiftOpenedBy);
    visit("freeReregistrations", s.freeReregistrations);
    visit("reregistrationsDone", s.reregistrationsDone);
    visit("registrationCount", s.registrationCount);
    visit("pendingReportType", s.pendingReportType);
    visit("osuQueryCode", s.osuQueryCode);
    visit("osuStatus", s.osuStatus);
    visit("unconfirmedBytes", s.unconfirmedBytes);
    visit("markingFillPercentage", s.markingFillPercentage);
    visit("updateKeysResultCode", s.updateKeysResultCode);
    visit("updateKeysStatus", s.updateKeysStatus);
    visit("nextFiscalSign", s.nextFiscalSign);
}

QJsonValue toJsonValue(const QString &v) { return v; }
QJsonValue toJsonValue(TDateTime v) { return v.value(); }
// The two overloads above win for QString and TDateTime; other field types pass through qint64. A
// new floating-point field would need its own pair of overloads, or its fraction would be cut off.
template <class T> QJsonValue toJsonValue(T v) { return qint64(v); }

void fromJsonValue(const QJsonValue &j, QString &v) { v = j.toString(); }
void fromJsonValue(const QJsonValue &j, TDateTime &v) { v = TDateTime(j.toDouble()); }
template <class T> void fromJsonValue(const QJsonValue &j, T &v) { v = static_cast<T>(j.toInteger()); }

QJsonObject toJson(const FnState &s)
{
    QJsonObject o;
    visitFields(s, [&](const char *key, const auto &v) { o[QLatin1String(key)] = toJsonValue(v); });
    return o;
}

// A key absent from the row leaves the FnState initialiser in place instead of a zero. This
// matters for rows written before a field existed: nextFiscalSign stays -1, while 0 would be taken
// by appendDocument as a requested sign.
FnState fromJson(const QJsonObject &o)
{
    FnState s;
    visitFields(s, [&](const char *key, auto &v) {
        if (o.contains(QLatin1String(key)))
            fromJsonValue(o[QLatin1String(key)], v);
    });
    return s;
}

// Columns are read by position, so the indexes must follow the order of kDocColumns.
Document readDocument(const Stmt &q)
{
    Document d;
    d.number = quint32(q.integer(0));
    d.type = (int)q.integer(1);
    d.when = TDateTime(q.real(2));
    d.fiscalSign = quint32(q.integer(3));
    d.ticket = (int)q.integer(4) != 0;
    d.sessionNumber = (int)q.integer(5);
    d.operationType = (int)q.integer(6);
    d.sum = Currency::fromUnits(q.integer(7));
    d.documentCount = (int)q.integer(8);
    d.firstUnconfirmed = TDateTime(q.real(9));
    d.registrationIndex = (int)q.integer(10);
    d.tlv = q.blob(11);
    return d;
}

// Reads by position as well; the order is that of the SELECT in registration().
Registration readRegistration(const Stmt &q)
{
    Registration r;
    r.index = (int)q.integer(0);
    r.docNumber = quint32(q.integer(1));
    r.docType = (int)q.integer(2);
    r.when = TDateTime(q.real(3));
    r.fiscalSign = quint32(q.integer(4));
    r.inn = q.text(5);
    r.innOfd = q.text(6);
    r.rnm = q.text(7);
    r.automatNumber = q.text(8);
    r.taxType = (int)q.integer(9);
    r.workMode = (int)q.integer(10);
    r.workModeEx = (int)q.integer(11);
    r.reasonCode = (int)q.integer(12);
    r.reasonCodeEx = quint32(q.integer(13));
    r.timeZone = (int)q.integer(14);
    r.ffd = (int)q.integer(15);
    return r;
}

// Adding a column here means extending readDocument with the matching index; put it at the end so
// that the existing indexes stay valid.
constexpr const char *kDocColumns =
    "number, type, at, fiscal_sign, ticket, session, operation, sum, doc_count, first_unconfirmed, reg, tlv";

} // namespace

quint32 fiscalSignFor(const QString &serial, quint32 number, TDateTime when)
{
    // splitmix64 over the serial, the number and the moment: every bit pattern is reachable.
    quint64 x = qHash(serial, 0x5eed) ^ (quint64(number) << 32) ^ quint64(when.value() * 86400000.0);
    // The number was placed in the upper 32 bits and the moment counted in milliseconds (half a
    // day is 43200000), so two documents of the same instant already differ before the mixing
    // starts.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    // Folds the upper half into the lower one, so all 64 mixed bits influence the 32 that are
    // kept.
    return quint32(x ^ (x >> 32));
}

FiscalStore::FiscalStore(Device &dev) : m_dev(dev) {}

// A step's place in the list is its version, so new steps go at the end. Steps 2 to 4 load and
// save the state with the current field list, not with the one of their own time.
std::vector<SchemaStep> FiscalStore::schemaSteps()
{
    return {
        // 1: state row, archive, registration records.
        [](Device &dev) {
            // The CHECK holds fn_state to a single row. The partial index contains just the rows
            // with ticket = 0, which lets setTicket find the next unconfirmed number without
            // passing over confirmed ones.
            execSql(dev.db(),
                    "CREATE TABLE IF NOT EXISTS fn_state (id INTEGER PRIMARY KEY CHECK (id = 1), data TEXT NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS fn_documents (number INTEGER PRIMARY KEY, type INTEGER NOT NULL,"
                    " at REAL NOT NULL, fiscal_sign INTEGER NOT NULL, ticket INTEGER NOT NULL DEFAULT 0,"
                    " session INTEGER NOT NULL DEFAULT 0, operation INTEGER NOT NULL DEFAULT 0,"
                    " sum INTEGER NOT NULL DEFAULT 0, doc_count INTEGER NOT NULL DEFAULT 0,"
                    " first_unconfirmed REAL NOT NULL DEFAULT 0, reg INTEGER NOT NULL DEFAULT 0, tlv BLOB);"
                    "CREATE INDEX IF NOT EXISTS fn_documents_unconfirmed ON fn_documents (number) WHERE ticket = 0;"
                    "CREATE TABLE IF NOT EXISTS fn_registrations (idx INTEGER PRIMARY KEY, doc INTEGER NOT NULL,"
                    " doc_type INTEGER NOT NULL, at REAL NOT NULL, fiscal_sign INTEGER NOT NULL, inn TEXT, inn_ofd TEXT,"
                    " rnm TEXT, automat TEXT, tax INTEGER, work_mode INTEGER, work_mode_ex INTEGER, reason INTEGER,"
                    " reason_ex INTEGER, time_zone INTEGER, ffd INTEGER);");
        },
        // 2: the unconfirmed count and first unconfirmed number move into the state, counted
        // here once from the archive.
        [](Device &dev) {
            updateStoredState(dev, [&dev](FnState &s) {
                // MIN over no rows is NULL; COALESCE turns it into 0, the state's value for
                // "none". An aggregate without GROUP BY yields exactly one row, so the result of
                // next() needs no check.
                Stmt q = dev.sql("SELECT COUNT(*), COALESCE(MIN(number), 0) FROM fn_documents WHERE ticket = 0");
                q.next();
                s.unconfirmedCount = int(q.integer(0));
                s.firstUnconfirmed = quint32(q.integer(1));
            });
        },
        // 3: the state keeps the shift's opening document, found here once.
        [](Device &dev) {
            updateStoredState(dev, [&dev](FnState &s) {
                // Numbers grow with each append, so the highest one of this type is the latest
                // shift opening.
                Stmt q = dev.sql("SELECT COALESCE(MAX(number), 0) FROM fn_documents WHERE type = ?1");
                q.bind(1, int(DocOpenSession));
                q.next();
                s.shiftOpenedBy = quint32(q.integer(0));
            });
        },
        // 4: the state keeps the stored size of the unconfirmed documents, summed here once.
        [](Device &dev) {
            updateStoredState(dev, [&dev](FnState &s) {
                // LENGTH of a blob counts bytes, the same measure appendDocument adds with
                // tlv.size(). Bodies of 120 and 80 bytes give 200, and an archive with nothing
                // unconfirmed gives 0.
                Stmt q = dev.sql("SELECT COALESCE(SUM(LENGTH(tlv)), 0) FROM fn_documents WHERE ticket = 0");
                q.next();
                s.unconfirmedBytes = q.integer(0);
            });
        },
    };
}

bool FiscalStore::hasState() const
{
    Stmt q = m_dev.sql("SELECT COUNT(*) FROM fn_state");
    q.next();
    return q.integer(0) != 0;
}

void FiscalStore::updateStoredState(Device &dev, const std::function<void(FnState &)> &fn)
{
    FiscalStore store(dev);
    if (!store.hasState())
        return; // a new file: its state row starts at factory values
    // The whole state is loaded, changed and written back, so fields that fn leaves alone survive
    // the step.
    FnState s = store.state();
    fn(s);
    store.saveState(s);
}

// Writes only when the row is absent, so reopening a file keeps its counters and its original
// expiry date. The expiry is set here because FnState itself has no default for it.
void FiscalStore::ensureState()
{
    if (!hasState()) {
        FnState s;
        s.expiry = TDateTime::fromDate(QDate::currentDate().addMonths(36));
        saveState(s);
    }
}

// Without a row this returns defaults and stores nothing. Text that does not parse as JSON gives
// an empty object and therefore defaults too.
FnState FiscalStore::state() const
{
    Stmt q = m_dev.sql("SELECT data FROM fn_state WHERE id = 1");
    if (!q.next())
        return FnState();
    return fromJson(QJsonDocument::fromJson(q.text(0).toUtf8()).object());
}

QString FiscalStore::serial() const
{
    // One field of the state row, without decoding the whole of it.
    Stmt q = m_dev.sql("SELECT json_extract(data, '$.serial') FROM fn_state WHERE id = 1");
    // json_extract gives NULL when the key is absent; the fallback is then the same default that
    // state() would report.
    return q.next() && !q.isNull(0) ? q.text(0) : FnState().serial;
}

// Replaces the entire row. If two copies of the state are changed separately, the one saved last
// wipes out the other's changes, so pass a single copy through an operation.
void FiscalStore::saveState(const FnState &s)
{
    Stmt q = m_dev.sql("INSERT OR REPLACE INTO fn_state (id, data) VALUES (1, ?)");
    q.bind(1, QString::fromUtf8(QJsonDocument(toJson(s)).toJson(QJsonDocument::Compact)));
    q.exec();
}

// The number and fiscal sign in the argument are overwritten, so callers must use the returned
// document. With lastDocNumber 41 and nothing unconfirmed, a 120-byte document without a ticket
// becomes 42, raises the count to 1, adds 120 bytes and sets firstUnconfirmed to 42.
Document FiscalStore::appendDocument(FnState &s, Document d)
{
    d.number = s.lastDocNumber + 1;
    // A preset sign is used once and then cleared to -1. Zero is a valid preset, and the field is
    // 64-bit so that -1 stays distinct from every 32-bit sign.
    if (s.nextFiscalSign >= 0) {
        d.fiscalSign = quint32(s.nextFiscalSign);
        s.nextFiscalSign = -1;
    } else {
        // The number must be assigned before this point, since it is part of the hash.
        d.fiscalSign = fiscalSignFor(s.serial, d.number, d.when);
    }
    Stmt q = m_dev.sql("INSERT INTO fn_documents (number, type, at, fiscal_sign, ticket, session, operation, sum,"
                 " doc_count, first_unconfirmed, reg, tlv) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, qint64(d.number)).bind(2, qint64(d.type)).bind(3, d.when.value()).bind(4, qint64(d.fiscalSign))
        .bind(5, qint64(d.ticket)).bind(6, qint64(d.sessionNumber)).bind(7, qint64(d.operationType))
        .bind(8, d.sum.units()).bind(9, qint64(d.documentCount)).bind(10, d.firstUnconfirmed.value())
        .bind(11, qint64(d.registrationIndex)).bind(12, d.tlv);
    q.exec();
    s.lastDocNumber = d.number;
    if (d.type == DocOpenSession)
        s.shiftOpenedBy = d.number;
    if (!d.ticket) {
        s.unconfirmedCount += 1;
        s.unconfirmedBytes += d.tlv.size();
        // Later documents have higher numbers, so the first unconfirmed one changes only when
        // there was none.
        if (s.firstUnconfirmed == 0)
            s.firstUnconfirmed = d.number;
    }
    return d;
}

// Only the body is written; other fields changed in d are not stored. An unknown number leaves
// both the table and the state untouched.
void FiscalStore::setDocumentTlv(FnState &s, const Document &d)
{
    {
        Stmt cur = m_dev.sql("SELECT ticket, LENGTH(tlv) FROM fn_documents WHERE number = ?1");
        cur.bind(1, qint64(d.number));
        if (!cur.next())
            return;
        // The old length has to be read before the UPDATE replaces it. Changing a 100-byte body to
        // 140 bytes adds 40; a confirmed document is not part of the total.
        if (cur.integer(0) == 0)
            s.unconfirmedBytes += d.tlv.size() - cur.integer(1);
    }
    Stmt q = m_dev.sql("UPDATE fn_documents SET tlv = ?1 WHERE number = ?2");
    q.bind(1, d.tlv).bind(2, qint64(d.number));
    q.exec();
}

// Zero can mean either a missing document or an empty body.
int FiscalStore::documentSize(quint32 number) const
{
    Stmt q = m_dev.sql("SELECT LENGTH(tlv) FROM fn_documents WHERE number = ?1");
    q.bind(1, qint64(number));
    return q.next() ? int(q.integer(0)) : 0;
}

std::optional<Document> FiscalStore::document(quint32 number) const
{
    const QByteArray sql = QByteArray("SELECT ") + kDocColumns + " FROM fn_documents WHERE number = ?";
    Stmt q = m_dev.sql(sql.constData());
    q.bind(1, qint64(number));
    if (!q.next())
        return std::nullopt;
    return readDocument(q);
}

// The bound is exclusive and there is no upper one: starting from an older shift's opening also
// delivers the receipts of later shifts. The query is still open while fn runs.
void FiscalStore::forEachReceiptAfter(quint32 number, const std::function<void(int, const QByteArray &)> &fn) const
{
    Stmt q = m_dev.sql("SELECT type, tlv FROM fn_documents WHERE number > ?1 AND type IN (?2, ?3, ?4, ?5) ORDER BY number");
    q.bind(1, qint64(number)).bind(2, qint64(DocReceipt)).bind(3, qint64(DocBso)).bind(4, qint64(DocCorrectionReceipt))
        .bind(5, qint64(DocBsoCorrection));
    while (q.next())
        fn(int(q.integer(0)), q.blob(1));
}

// An unknown number or a flag that already has the requested value changes nothing, so a repeated
// acknowledgement cannot lower the counters twice.
void FiscalStore::setTicket(FnState &s, quint32 number, bool received)
{
    Stmt cur = m_dev.sql("SELECT ticket, LENGTH(tlv) FROM fn_documents WHERE number = ?1");
    cur.bind(1, qint64(number));
    if (!cur.next() || (cur.integer(0) != 0) == received)
        return;
    const int size = int(cur.integer(1));
    Stmt q = m_dev.sql("UPDATE fn_documents SET ticket = ?1 WHERE number = ?2");
    q.bind(1, qint64(received)).bind(2, qint64(number));
    q.exec();
    ofd::recordTicket(m_dev, number, received);
    // Confirming takes the body's size off the total, withdrawing a confirmation puts it back. The
    // floor of 0 keeps the total from going negative.
    s.unconfirmedBytes = qMax<qint64>(0, s.unconfirmedBytes + (received ? -size : size));
    if (!received) {
        s.unconfirmedCount += 1;
        // A withdrawn confirmation can lie before the current first: with 5 as the first,
        // reopening 3 makes it 3.
        if (s.firstUnconfirmed == 0 || number < s.firstUnconfirmed)
            s.firstUnconfirmed = number;
        return;
    }
    s.unconfirmedCount = qMax(0, s.unconfirmedCount - 1);
    // With 5, 6 and 8 unconfirmed, confirming 6 leaves 5 as the first, and confirming 5 moves it
    // to the next one still open. Searching upwards is enough because the first is the lowest.
    if (number == s.firstUnconfirmed) {
        // The next unconfirmed one, found through the index of unconfirmed documents.
        Stmt next = m_dev.sql("SELECT number FROM fn_documents WHERE ticket = 0 AND number > ?1 ORDER BY number LIMIT 1");
        next.bind(1, qint64(number));
        s.firstUnconfirmed = next.next() ? quint32(next.integer(0)) : 0;
    }
}

// The index is the count plus one, so the count doubles as the index of the newest record, which
// lastRegistration relies on. The caller must save the state afterwards.
int FiscalStore::appendRegistration(FnState &s, Registration r)
{
    r.index = s.registrationCount + 1;
    Stmt q = m_dev.sql("INSERT INTO fn_registrations (idx, doc, doc_type, at, fiscal_sign, inn, inn_ofd, rnm, automat,"
                 " tax, work_mode, work_mode_ex, reason, reason_ex, time_zone, ffd)"
                 " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, qint64(r.index)).bind(2, qint64(r.docNumber)).bind(3, qint64(r.docType)).bind(4, r.when.value())
        .bind(5, qint64(r.fiscalSign)).bind(6, r.inn).bind(7, r.innOfd).bind(8, r.rnm).bind(9, r.automatNumber)
        .bind(10, qint64(r.taxType)).bind(11, qint64(r.workMode)).bind(12, qint64(r.workModeEx))
        .bind(13, qint64(r.reasonCode)).bind(14, qint64(r.reasonCodeEx)).bind(15, qint64(r.timeZone))
        .bind(16, qint64(r.ffd));
    q.exec();
    s.registrationCount = r.index;
    return r.index;
}

std::optional<Registration> FiscalStore::registration(int index) const
{
    Stmt q = m_dev.sql("SELECT idx, doc, doc_type, at, fiscal_sign, inn, inn_ofd, rnm, automat, tax, work_mode,"
                 " work_mode_ex, reason, reason_ex, time_zone, ffd FROM fn_registrations WHERE idx = ?");
    q.bind(1, qint64(index));
    if (!q.next())
        return std::nullopt;
    return readRegistration(q);
}

std::optional<Registration> FiscalStore::lastRegistration(const FnState &s) const
{
    return s.registrationCount > 0 ? registration(s.registrationCount) : std::nullopt;
}

TDateTime FiscalStore::documentDate(quint32 number) const
{
    // Zero is the state's mark for "no such document", so it gets the empty date without a query.
    if (number == 0)
        return TDateTime();
    Stmt q = m_dev.sql("SELECT at FROM fn_documents WHERE number = ?1");
    q.bind(1, qint64(number));
    return q.next() ? TDateTime(q.real(0)) : TDateTime();
}

TDateTime FiscalStore::firstUnconfirmedDate(const FnState &s) const { return documentDate(s.firstUnconfirmed); }
TDateTime FiscalStore::shiftOpenedDate(const FnState &s) const { return documentDate(s.shiftOpenedBy); }

// The given state is stored as it is, expiry included; ensureState will not fill it in later
// because the row then exists. Its counters should match the emptied tables: lastDocNumber 0 makes
// the next document number 1.
void FiscalStore::reset(const FnState &factory)
{
    execSql(m_dev.db(), "DELETE FROM fn_documents; DELETE FROM fn_registrations;");
    saveState(factory);
}

} // namespace kestrel::emu::fiscal
