#pragma once
// The driver's receipt database: every fiscal document the driver saw closed on a register,
// kept with the text it printed so it can be found, printed again and listed by shift. One
// SQLite file per FN, named by the FN's 16-digit serial number, in one folder: the driver's
// setting, or the folder a query names. The files are the owner's only.
//
// Every path that closes a fiscal document ends in append(): the driver calls it after each
// operation that added documents to the FN (receipts, corrections, shift reports), and any
// later closing path (the receipts of older registers) calls it the same way.

#include "kestrel/KestrelTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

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
// Stores the folder; an empty text or the default folder itself stores nothing.
void setFolderSetting(const QString &folder);

// The file of the FN's documents in Folder (empty: the setting). Ok and Path set, or a
// negative result: DbBadSerial for anything but 16 digits (checked first), DbNoFolder when the
// folder is missing. The default folder is made when missing; a folder the user named is not.
int filePath(const QString &folder, const QString &serial, QString &path);

// The single entry point for closed documents: appends them to the FN's file in the folder
// of the setting, in one transaction (a document of a number already there replaces it).
// Ok, or a negative result with the reason in Detail.
int append(const QString &serial, const QList<Record> &records, QString &detail);

// Reading a file named by filePath. A file that does not exist holds no documents. Raises
// emu::StoreError when the file cannot be read.
std::optional<Record> find(const QString &path, int number);
// The first document of the shift after the number AfterNumber (0: the shift's first).
std::optional<Record> nextInSession(const QString &path, int session, int afterNumber);

} // namespace kestrel::receiptdb
