// The driver's receipt database files: any bytes as the file of an FN, read by the queries and
// caught up from the FN's archive. A query either fails with a store error or answers a document
// that fits it (the number asked; the shift asked, past the number given; in a file the engine
// finds sound, also the first such, the one its number finds); in a sound file a catch-up
// either fails with a reason or leaves the file holding every document the walk found
// missing as the archive has it (the walk stops at the first the file holds: same number,
// shift, type, total and fiscal sign), and a second catch-up finds nothing missing.

#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/ReceiptDb.h"
#include "kestrel/emulator/EmuStore.h"

#include <QDir>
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

    QList<Record> missing;
    std::optional<Record> held;
    const auto walk = [&](const std::function<bool(const Record &)> &visit) {
        for (const Record &r : archive()) {
            if (!visit(r)) {
                held = r;
                break;
            }
            missing << r;
        }
    };
    QString detail;
    const int code = catchUp(serial, walk, detail);
    if (!previous.isEmpty())
        removeFiles(previous);
    previous = path;
    if (code != kestrel::rc::Ok) {
        FUZZ_CHECK(code < 0 && !detail.isEmpty());
        return 0;
    }
    if (!soundFile)
        return 0;
    for (const Record &r : std::as_const(missing)) {
        const std::optional<Record> now = find(path, r.number);
        FUZZ_CHECK(now && same(*now, r));
    }
    // The walk's lookup reads fewer columns than a query: a file without the others holds the
    // document all the same, and a query says the file cannot be read.
    if (held) {
        try {
            const std::optional<Record> now = find(path, held->number);
            FUZZ_CHECK(now && sameDocument(*now, *held));
        } catch (const StoreError &) {
            FUZZ_CHECK(missing.isEmpty());
        }
    }
    if (!missing.isEmpty())
        checkQueries(path, true);
    // Nothing is missing now: the newest document is the first the walk meets in the file.
    bool visited = false;
    FUZZ_CHECK(catchUp(serial, [&visited](const std::function<bool(const Record &)> &visit) {
        visited = visit(archive().first());
    }, detail) == kestrel::rc::Ok);
    FUZZ_CHECK(!visited);
    return 0;
}
