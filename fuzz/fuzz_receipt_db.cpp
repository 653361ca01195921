// The driver's receipt database files: any bytes as the file of an FN, read by the queries and
// reconciled with the FN's archive. A query either fails with a store error or answers a document
// that fits it (the number asked; the shift asked, past the number given; in a file the engine
// finds sound, also the first such, the one its number finds). A reconcile either fails with a
// reason, or moves a file it cannot use (or one whose document of the archive's first number is
// another: an earlier life of the FN) aside, a notice says so, and the next one builds a new
// file holding the whole archive as it is, or, in a sound file, leaves the file holding every
// document it found missing as the archive has it (it reads the newest back to the first the
// file holds, then the blocks whose count falls short), and a second reconcile reads the newest
// document alone.

#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/ReceiptDb.h"
#include "kestrel/emulator/EmuStore.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <sqlite3.h>

using namespace kestrel::receiptdb;
using kestrel::emu::StoreError;

namespace {

// The same document of the FN.
bool sameDocument(const Record &a, const Record &b)
{
    return a.number == b.number && a.session == b.session && a.docType == b.docType && a.total == b.total
           && a.fiscalSign == b.fiscalSign;
}

bool same(const Record &a, const Record &b) { return sameDocument(a, b) && a.when == b.when && a.text == b.text; }

// The archive the catch-up reads, newest first.
const QList<Record> &archive()
{
    static const QList<Record> records = [] {
        const QDateTime at(QDate(2026, 3, 2), QTime(10, 15, 30));
        return QList<Record>{
            {3, 2, ShiftOpen, at.addSecs(60), Currency(), QStringLiteral("1234567890"), QStringLiteral("ОТКРЫТИЕ СМЕНЫ")},
            {2, 1, Income, at, Currency::fromUnits(1234500), QStringLiteral("0987654321"),
             QStringLiteral("КАССОВЫЙ ЧЕК\nПРИХОД\nИТОГ =123.45")},
        };
    }();
    return records;
}

void removeFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// The engine's own check of the file: a damaged one may answer one query from its index and
// another from its table, and the two need not agree.
bool sound(const QString &path)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
         && sqlite3_step(st) == SQLITE_ROW && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

void checkQueries(const QString &path, bool consistent)
{
    for (const int number : {1, 2, 3, 4}) {
        try {
            const std::optional<Record> r = find(path, number);
            if (r)
                FUZZ_CHECK(r->number == number);
        } catch (const StoreError &) {
        }
    }
    for (const int session : {0, 1, 2}) {
        int after = 0;
        // A walk through the shift: each answer past the one before, each found by its number.
        for (int step = 0; step < 8; ++step) {
            std::optional<Record> r;
            try {
                r = nextInSession(path, session, after);
            } catch (const StoreError &) {
                break;
            }
            if (!r)
                break;
            FUZZ_CHECK(r->session == session && r->number > after);
            if (!consistent)
                break;
            const std::optional<Record> again = find(path, r->number);
            FUZZ_CHECK(again && same(*again, *r));
            FUZZ_CHECK(nextInSession(path, session, r->number - 1) && same(*nextInSession(path, session, r->number - 1), *r));
            after = r->number;
        }
    }
}

// The archive above, counting the documents it hands out.
class ListArchive final : public Archive
{
public:
    int visits = 0;

    std::optional<std::pair<int, int>> range(int from, int to) override
    {
        std::optional<std::pair<int, int>> r;
        for (const Record &d : archive())
            if (d.number >= from && d.number <= to)
                r = std::make_pair(d.number, r ? r->second : d.number);
        return r;
    }
    void walk(int from, int to, const std::function<bool(const Record &)> &visit) override
    {
        for (const Record &r : archive()) {
            if (r.number < from || r.number > to)
                continue;
            ++visits;
            if (!visit(r))
                return;
        }
    }
};

// One reconcile as the driver runs it.
int reconcile(const QString &serial, ListArchive &archive, QString &detail, bool *rebuild = nullptr,
              QString *notice = nullptr)
{
    CatchUp c(serial);
    c.reconcile(archive);
    const int code = c.finish(detail);
    if (rebuild)
        *rebuild = c.rebuildDue();
    if (notice)
        *notice = c.noticeText();
    return code;
}

// The files kept beside Path.
QStringList asideOf(const QString &path)
{
    const QFileInfo f(path);
    QStringList r;
    for (const QFileInfo &i : QDir(f.absolutePath()).entryInfoList({f.fileName() + QStringLiteral(".damaged-*"),
                                                                     f.fileName() + QStringLiteral(".newer-*"),
                                                                     f.fileName() + QStringLiteral(".previous-*")},
                                                                    QDir::Files))
        r << i.absoluteFilePath();
    return r;
}

// The layout a sound file names (its user version).
int layoutOf(const QString &path)
{
    sqlite3 *db = nullptr;
    int layout = -1;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        layout = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return layout;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A file of its own for every input, under a serial of its own: the driver keeps the file it
    // writes open, and only SQLite may touch a file it has open. The previous input's file goes
    // once the driver has moved on from it.
    static int input = 0;
    static QString previous;
    const QString serial = QStringLiteral("%1").arg(++input, 16, 10, QLatin1Char('0'));
    QString path;
    FUZZ_CHECK(filePath(QString(), serial, path) == kestrel::rc::Ok);
    removeFiles(path);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    file.close();

    // A damaged file need not show what was written into it either: the engine finds damage
    // when it reads the damaged part, not before.
    const bool soundFile = sound(path);
    checkQueries(path, soundFile);

    // The documents the file lacks, as the engine reads it. In a file of an earlier layout the
    // counts are taken from its documents; a file of this layout brings its own.
    QList<int> absent;
    if (soundFile && layoutOf(path) < 2)
        for (const Record &r : archive()) {
            try {
                if (!find(path, r.number))
                    absent << r.number;
            } catch (const StoreError &) {
            }
        }
    ListArchive first;
    QString detail;
    bool rebuild = false;
    QString notice;
    const int code = reconcile(serial, first, detail, &rebuild, &notice);
    if (!previous.isEmpty())
        for (const QString &p : QStringList{previous} + asideOf(previous))
            removeFiles(p);
    previous = path;
    if (code != kestrel::rc::Ok) {
        FUZZ_CHECK(code < 0 && !detail.isEmpty());
        return 0;
    }
    if (rebuild) {
        // Kept beside, never lost; the next reconcile builds the file anew from the archive.
        FUZZ_CHECK(!notice.isEmpty() && asideOf(path).size() == 1);
        ListArchive again;
        FUZZ_CHECK(reconcile(serial, again, detail) == kestrel::rc::Ok);
        for (const Record &r : archive()) {
            const std::optional<Record> now = find(path, r.number);
            FUZZ_CHECK(now && same(*now, r));
        }
        checkQueries(path, true);
        return 0;
    }
    FUZZ_CHECK(notice.isEmpty());
    if (!soundFile)
        return 0;
    // The newest document as the archive has it; below it, a gap is filled where the counts are
    // the file's own (a document held otherwise shows only at the newest).
    try {
        const std::optional<Record> newest = find(path, archive().first().number);
        FUZZ_CHECK(newest && sameDocument(*newest, archive().first()));
        for (const int number : std::as_const(absent))
            FUZZ_CHECK(find(path, number));
        checkQueries(path, true);
    } catch (const StoreError &) {
        // The lookups read fewer columns than a query: a file without the others holds the
        // documents all the same (nothing was added), and a query says it cannot be read.
        FUZZ_CHECK(absent.isEmpty());
    }
    // Nothing is missing now: the newest document is the first the walk meets in the file.
    ListArchive second;
    FUZZ_CHECK(reconcile(serial, second, detail) == kestrel::rc::Ok);
    FUZZ_CHECK(second.visits == 1);
    return 0;
}
