#pragma once
// The driver's receipt database: every fiscal document the driver saw closed on a register,
// kept with the text it printed so it can be found, printed again and listed by shift. One
// SQLite file per FN, named by the FN's 16-digit serial number, in one folder: the driver's
// setting, or the folder a query names. The files are the owner's only.
//
// The FN commits a document before the receipt database can: the database catches up from the
// register's archive instead of trusting that every append arrived. The driver runs a CatchUp
// after each operation that closed documents (its newest documents), and when it opens the link
// to a register and before a query of the database answers (the whole archive, reconciled); a
// crash between the two commits, a row deleted or a file lost leaves a gap the next open fills.
// The file being written is kept open, in the state file's journal mode.

#include "kestrel/KestrelTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kestrel::receiptdb {

// DBDocType: receipts numbered as the test pages name them, the other documents above 4.
enum DocType : int {
    Income = 1,        // "ПРИХОД"
    Expense = 2,       // "РАСХОД"
    IncomeReturn = 3,  // "ВОЗВРАТ ПРИХОДА"
    ExpenseReturn = 4, // "ВОЗВРАТ РАСХОДА"
    Correction = 5,    // a correction receipt of any kind
    ShiftOpen = 6,
    ShiftClose = 7,
    OtherReport = 8,   // registration, calculation state, closing of the fiscal mode
};

// DBDocType of an FN document from its FFD type and, for receipts, the operation type
// (1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода).
int docTypeOf(int ffdType, int operationType);

struct Record
{
    int number = 0;
    int session = 0;
    int docType = 0;
    QDateTime when;
    Currency total;
    QString fiscalSign;
    QString text; // the lines as printed, joined by '\n'
};

// Exactly 16 digits 0-9: anything else never reaches a file name.
bool isFnSerial(const QString &serial);

// The folder used when the setting is empty: "ReceiptDB" beside the driver's other data.
QString defaultFolder();
// The driver setting "БД чеков": the stored folder, or the default one.
QString folderSetting();
// Stores the folder; an empty text or the default folder itself stores nothing. Why it was not
// stored (the settings file refused, a failed write); empty when it was.
QString setFolderSetting(const QString &folder);

// The file of the FN's documents in Folder (empty: the setting). Ok and Path set, or a
// negative result: DbBadSerial for anything but 16 digits (checked first), DbNoFolder when the
// folder is missing. The default folder is made when missing; a folder the user named is not.
int filePath(const QString &folder, const QString &serial, QString &path);

// The FN's archive as a catch-up reads it, the register's lock held.
class Archive
{
public:
    virtual ~Archive() = default;
    // The numbers of its first and last documents numbered From to To; none when it has none
    // there.
    virtual std::optional<std::pair<int, int>> range(int from, int to) = 0;
    // Its documents numbered From to To, the newest first, while Visit answers true.
    virtual void walk(int from, int to, const std::function<bool(const Record &)> &visit) = 0;
};

// The text stored with a document whose printed text the register no longer keeps.
QString restoredText();

// Brings the FN's file in the folder of the setting up to the FN. The archive is read first
// (the documents the file lacks, or holds otherwise), then finish() appends them in one
// transaction. No file is made for an empty
// archive. The file stays locked for this process from the first read to finish(), so the
// register's own transaction may commit in between: the reading runs inside it, and the
// database is written only once the FN has committed.
//
// A file that cannot be used as it is (damaged, or of a newer layout) is moved aside, never
// deleted, and noticeText() says so; a new file is then filled by a reconcile, which the
// caller runs when rebuildDue(). So is a file of an earlier life of the FN: the register back
// at its factory state numbers its documents from 1 again under the same serial, and a file
// whose document of the archive's first number is another one is kept whole (".previous").
class CatchUp
{
public:
    explicit CatchUp(const QString &serial);
    ~CatchUp(); // an unfinished catch-up writes nothing
    CatchUp(const CatchUp &) = delete;
    CatchUp &operator=(const CatchUp &) = delete;

    // The documents closed last: the archive from its newest document back to the first one
    // the file holds.
    void newest(Archive &archive);
    // Every document of the archive. After the newest, the file's count of documents in the
    // archive's range is held against the range; where they differ, block by block of numbers,
    // and only a block where the two differ is read document by document. On a file that holds
    // the archive this costs the same however long the archive.
    void reconcile(Archive &archive);
    // Ok, or a negative result with the reason in Detail.
    int finish(QString &detail);

    // A query of the file at Path met Error. When that is the engine finding damaged the file
    // this catch-up writes (the setting's folder, this FN), the file is kept aside as one met by
    // a catch-up is, unless another program has replaced it already: true, and finish() then
    // tells how that went. False for any other file or failure: a file in a folder a query
    // names is only read, and another FN's has no archive here to be built from. Instead of the
    // reading steps.
    bool queryFailed(const QString &path, const std::exception &error);

    // A file was moved aside: the new one is still to be filled from the archive.
    bool rebuildDue() const;
    // What the user must learn once about a file moved aside; empty when none was.
    QString noticeText() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// On by default; benchmarks compare the driver with and without the database (and the texts
// the register keeps for it).
void setEnabled(bool on);
bool enabled();

// Reading a file named by filePath. A file that does not exist holds no documents. Raises
// emu::StoreError when the file cannot be read.
std::optional<Record> find(const QString &path, int number);
// The first document of the shift after the number AfterNumber (0: the shift's first).
std::optional<Record> nextInSession(const QString &path, int session, int afterNumber);

} // namespace kestrel::receiptdb
