#pragma once
// Thin wrapper over the SQLite C API for the emulated register's non-volatile memory.
// Failures raise StoreError; the driver turns it into a result code, never lets it escape.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel::emu {

class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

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
// rolled back unless commit() is called.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_done = false;
};

void execSql(sqlite3 *db, const char *sql);

// A variant kept with its kind, so a Boolean comes back as a Boolean.
QString variantKind(const QVariant &v);
QVariant variantFrom(const QString &kind, const Stmt &st, int col);

// Owner-only state files. Before a state file is opened: makes its folder (new levels 0700),
// creates the file with mode 0600 or narrows it, and narrows SQLite's side files left from
// earlier runs; SQLite gives new side files the database's mode. A state file moved aside by a
// rename keeps 0600; one copied or written anew goes through PreparePrivateFile
// (shell/common/PrivateFile.h).
void prepareStateFiles(const QString &dbPath);

} // namespace kestrel::emu
