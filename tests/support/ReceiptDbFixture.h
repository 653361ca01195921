#pragma once
// Receipts closed through the driver, for the tests of its receipt database.

#include "kestrel/TKestrel.h"
#include "support/FnFixture.h"

#include <QFile>
#include <sqlite3.h>

// Opens, fills with one item of Price and closes a receipt paid by card (no cash needed for
// the payouts). CheckType as the
// receipt page sends it: 0 приход, 1 расход, 2 возврат прихода, 3 возврат расхода.
inline int closeReceipt(TKestrel &drv, int checkType, Currency price)
{
    drv.CheckType = checkType;
    if (const int r = drv.OpenCheck(); r != 0)
        return r;
    if (const int r = sellFnItem(drv, QStringLiteral("Товар"), price.toDouble(), 1.0, 1, 1, itemOperationOf(checkType)))
        return r;
    return closeFnReceipt(drv, 0, price.toDouble());
}

// A bad page inside a database file: the page that holds every copy of Marker is overwritten,
// so the engine calls only the rows kept there corrupt. The write-ahead log is checkpointed
// into the file first. The page's number, or 0 when the marker is not on one page (or on the
// first, which every reader needs).
inline qint64 SpoilPageHolding(const QString &path, const QByteArray &marker)
{
    sqlite3 *db = nullptr;
    qint64 pageSize = 0;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            pageSize = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QFile f(path);
    if (pageSize <= 0 || !f.open(QIODevice::ReadWrite))
        return 0;
    const QByteArray bytes = f.readAll();
    qint64 page = -1;
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        if (page >= 0 && at / pageSize != page)
            return 0;
        page = at / pageSize;
    }
    if (page <= 0 || !f.seek(page * pageSize) || f.write(QByteArray(pageSize, '\xA5')) != pageSize)
        return 0;
    return page + 1;
}
