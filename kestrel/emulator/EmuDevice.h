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
#include <functional>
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
    Transaction transaction() { return Transaction(*this); }

    // The file this register has open is no longer the one at the path: another program moved
    // it aside (SQLite's own test, one stat).
    bool fileMoved() const;
    // Before an operation reads or writes: a file another program moved is let go, the operator
    // told where it is now, and the file now at the path opened. True when it happened.
    bool followMovedFile();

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
    // is kept before the reset changes it: copied aside whole when it fails (it does not open as
    // it should), and with IfNotEmpty (the operator's reset) also when it holds anything of the
    // register's; moved aside, never deleted, when it cannot be reset in place (damaged,
    // read-only, tables the engine refuses, written by a newer program), and a new one made. A
    // busy file or a full disk is left as it is and raises StoreError.
    enum class KeepCopy { IfFailing, IfNotEmpty };
    void factoryReset(const QString &profile = QString(), KeepCopy keep = KeepCopy::IfFailing);

    // The schema steps of the register's own tables (the modules' come from the engine).
    static const ModuleSchema &deviceSchema();

    // An operation failed on the file. When the engine calls it damaged (a bad page inside it,
    // which the check at open does not read), the file is kept aside and the register starts
    // from factory state, as at open, with the same notice; raises StoreError when that fails.
    // A failure of what the file holds (a table or column lost) is remembered until the file
    // opens again, so a reset keeps a copy. Failures outside the file change nothing.
    // What the operator learns of it comes with the other registers' (takeStateNotices).
    void operationFailed(const std::exception &error);

private:
    void addPaper(int kind, int font, const QString &text);
    // Opens the file under its claim, after tidying what a step cut short left beside it; a
    // damaged one is moved aside and the register starts from factory state.
    void open();
    // Keeps the damaged file aside and opens a new one at factory state.
    void startAfresh(const StoreError &e);
    void prepareFolder();
    // The connection and the schema steps.
    void openFile();
    // The connection alone, with SQLite's check of the pages.
    void connectFile();
    void checkPages();
    void close();
    // Closes a file another program moved and tells where it went; true when it was moved.
    bool letGoOfMovedFile();
    void tellMoved(const FileId &old);
    // The notices kept beside the file by a program that ended before it showed them.
    void tellRecords();
    // Under the file's claim, renames the file found unusable (and its journal files) aside
    // once no other program is writing it, announcing Notice (given the new name) at once and
    // keeping it beside the file until shown. A file another program has put at the path is
    // left alone (that program moved the old one): empty then.
    QString moveAside(const QString &tag, const std::function<QString(const QString &)> &notice);
    // Before a reset changes the file: when the engine reads it but it fails (it does not open
    // as the next program would open it, or an operation failed on it since it opened: tables
    // or columns lost), or when Keep asks for every file that holds anything, the engine copies
    // it aside. The copy's name, its notice's Record and Reason, the failure; empty when no copy
    // was made. Raises what the reset's own way out handles (a damaged, newer or unreachable
    // file).
    QString keepCopy(KeepCopy keep, QString &reason, QString &record);
    QString copyAside(const QString &tag);
    // Anything beyond a new file's factory rows.
    bool holdsState();
    void rebuild(const QString &profile, const QString &copy = QString());
    void refuseNewer();

    QString m_id;
    QString m_path;
    QMutex m_mutex;
    sqlite3 *m_db = nullptr;
    std::optional<FileId> m_fileId; // of the file the connection opened
    QString m_failure; // why an operation failed on the file since it opened (operationFailed)
    QHash<QByteArray, sqlite3_stmt *> m_stmts;
};

} // namespace kestrel::emu
