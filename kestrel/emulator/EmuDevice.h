#pragma once
// One emulated register: its non-volatile memory lives in an SQLite database file, so two
// processes (Tarvik and Morwen) see the same register. Everything is read from the database
// at the time of the call; nothing that another process may change is cached.
//
// Locking: a caller holds mutex() for the whole of one operation (the driver does this before
// calling a handler). Never wait for another thread while holding it.

#include "kestrel/emulator/EmuProfiles.h"
#include "kestrel/emulator/EmuStore.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <optional>

namespace kestrel::emu {

struct PaperLine
{
    enum Kind { Text, Cut, Feed, Raster, Barcode }; // a barcode: its type, parameters and data
    Kind kind = Text;
    int font = 0;
    QString text; // a raster row: one character a dot (graphics::DotChar printed, a space not)
};

// The document a register command sequence is building (receipt, report, registration).
struct OpenDocument
{
    int number = 0;
    int type = 0;
    int items = 0;
    QByteArray tlv;       // document-level tags
    QByteArray itemTlv;   // tags bound to the last item
};

class Device
{
public:
    Device(const QString &id, const QString &dbPath);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    QString id() const { return m_id; }
    QString databasePath() const { return m_path; }
    QMutex &mutex() { return m_mutex; }

    // Raw access for modules that keep their own tables. The database opens on first use;
    // modules create their tables in an Engine::onOpen hook.
    sqlite3 *db();
    Stmt sql(const char *text); // cached per text
    Transaction transaction() { return Transaction(db()); }

    // Persisted key-value area (module state: FN phase, counters, flags).
    QVariant value(const QString &key, const QVariant &def = QVariant());
    void setValue(const QString &key, const QVariant &v);
    void removeValue(const QString &key);

    // Model.
    const ModelProfile &profile();
    void setProfile(const QString &id);
    std::optional<QVariant> modelParam(int number);
    void setModelParam(int number, const QVariant &v); // an invalid variant removes the number
    QString serialNumber();
    bool pointPosition();
    void setPointPosition(bool twoDecimals);
    // Register clock: the host clock plus a stored offset.
    QDateTime now();
    qint64 clockOffset();
    void setClockOffset(qint64 seconds);

    // Device tables, after any mapping of logical numbers.
    const TableDef *table(int number) { return profile().table(number); }
    QVariant tableValue(int table, int row, int field);
    void setTableValue(int table, int row, int field, const QVariant &v);
    void resetTables();

    // Printer.
    void print(const QString &line, int font);
    void printRaster(const QString &dots);
    void feed(int lines);
    void cut();
    QList<PaperLine> paper();
    // Lines the paper roll keeps; older ones are dropped.
    static constexpr int PaperKeptLines = 20000;
    void clearPaper();

    // Documents: at most one open at a time; closed documents stay in the archive.
    std::optional<OpenDocument> openDocument();
    int beginDocument(int type);
    void appendDocumentTlv(const QByteArray &tlv);
    void addDocumentItem(const QByteArray &itemTlv);
    void appendItemTlv(const QByteArray &tlv);
    // Replaces the open document's tags: its own, or those bound to its last item.
    void setOpenDocumentTlv(const QByteArray &tlv, bool item);
    void closeDocument();
    void cancelDocument();
    QByteArray documentTlv(int number);
    int documentType(int number);
    int lastDocumentNumber();

    // Factory state of everything in the database, the modules' tables made anew, as the given
    // model when one is named; one transaction, and the file opened again afterwards. A file
    // that does not open as it should is kept: copied aside before the reset changes it, or,
    // when it cannot be reset in place (damaged, read-only, tables the engine refuses, written
    // by a newer program), moved aside, never deleted, and a new one made. A busy file or a
    // full disk is left as it is and raises StoreError.
    void factoryReset(const QString &profile = QString());

    // The schema steps of the register's own tables (the modules' come from the engine).
    static const ModuleSchema &deviceSchema();

    // An operation failed on the file. When the engine calls it damaged (a bad page inside it,
    // which the check at open does not read), the file is kept aside and the register starts
    // from factory state, as at open, with the same notice; raises StoreError when that fails.
    // A failure of what the file holds (a table or column lost) is remembered until the file
    // opens again, so a reset keeps a copy. Failures outside the file change nothing.
    void operationFailed(const std::exception &error);

    // What the user must learn once about the state file (a damaged one was moved aside);
    // empty when nothing happened. Cleared by reading.
    QString takeNotice();

private:
    void addPaper(int kind, int font, const QString &text);
    // Opens the file; a damaged one is moved aside and the register starts from factory state.
    void open();
    // Keeps the damaged file aside and opens a new one at factory state.
    void startAfresh(const StoreError &e);
    void addNotice(const QString &text);
    void prepareFolder();
    // The connection and the schema steps.
    void openFile();
    // The connection alone, with SQLite's check of the pages.
    void connectFile();
    void checkPages();
    void close();
    // Renames the file (and its journal files) aside (moveFileAside); returns the new name.
    QString moveAside(const QString &tag);
    // Before a reset changes the file: when the engine reads it but it fails (it does not open
    // as the next program would open it, or an operation failed on it since it opened: tables
    // or columns lost), the engine copies it aside. The copy's name and Reason, the failure;
    // empty when the file works. Raises what the reset's own way out handles (a damaged, newer
    // or unreachable file).
    QString copyIfFailing(QString &reason);
    void rebuild(const QString &profile);
    void refuseNewer();

    QString m_id;
    QString m_path;
    QMutex m_mutex;
    sqlite3 *m_db = nullptr;
    QString m_notice;
    QString m_failure; // why an operation failed on the file since it opened (operationFailed)
    QHash<QByteArray, sqlite3_stmt *> m_stmts;
};

} // namespace kestrel::emu
