#pragma once
// The fiscal memory of registers without an FN: the tax inspector's password and its lock,
// the fiscalizations, one record per Z report (shift, date, the shift's receipt totals), the
// fiscal reports by dates or shifts and the legacy shift itself. The EKLZ module reads the
// shift records from here.

#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"

#include <QDate>
#include <array>
#include <optional>

namespace kestrel::emu::fiscalmemory {

constexpr int Fiscalizations = 16; // fiscalizations the memory holds
constexpr int ShiftRecords = 2100; // Z report records the memory holds
constexpr int FactoryTaxPassword = 0;

// Totals of a shift record, kopecks: sales, purchases, sale returns, purchase returns.
using Totals = std::array<qint64, 4>;

struct ShiftRecord
{
    int session = 0;
    QDate date;
    Totals totals{};
};

// True on models without an FN (model parameter 71 false): this module answers for them.
bool isLegacy(Device &dev);

// Opens the register's shift (the one shift state the FN's shift uses too), as OpenSession
// does on a register without an FN; a receipt engine opens a closed shift this way.
int openLegacyShift(Device &dev);

// A receipt closed on a register without an FN stores no document: the open one is dropped,
// the register's document counter numbers it, and a check code over the register's serial
// number, the document's number and time stands where an FN puts its fiscal sign.
fiscal::Document closeReceipt(Device &dev, fiscal::Document d);

// Checks Password against the tax inspector's password. On success EnteredTaxPassword holds it
// and Ok is returned; a wrong password is refused and, on a model with the lock (parameter 40),
// locks the register until the right one comes (the lock survives the failed command).
int checkTaxPassword(Call &c);
// The prelude of every tax-inspector operation: Unsupported on a register with an FN, the
// password check, and Busy while a full fiscal report prints (unless the operation may run then).
int taxOperation(Call &c, bool duringFullReport = false);
// Printing is refused while a wrong tax-inspector password locks the register.
bool lockedByTaxPassword(Device &dev);

// Shift records: the first and last, and the sums over a range of shifts (both ends included).
std::optional<ShiftRecord> firstShift(Device &dev);
std::optional<ShiftRecord> lastShift(Device &dev);
Totals sumShifts(Device &dev, int first, int last);
// The shifts whose Z report falls in the date range, nullopt when none.
std::optional<std::pair<ShiftRecord, ShiftRecord>> shiftsInDates(Device &dev, QDate first, QDate last);
std::optional<ShiftRecord> shiftRecord(Device &dev, int session);

// The range outputs (First/LastSessionNumber, First/LastSessionDate) of two shift records, and
// the printed lines of totals.
void putRange(Call &c, const ShiftRecord &first, const ShiftRecord &last);
QStringList totalLines(const Totals &t);

// The register's last closed shift.
int lastClosedShift(Device &dev);
// RNM and INN of the last fiscalization, nullopt before the first.
std::optional<std::pair<QString, QString>> registration(Device &dev);

// The full fiscal report prints line by line on the register clock: advance prints the lines
// that are due (true when it printed anything); running while lines remain.
bool advanceFullReport(Device &dev);
bool fullReportRunning(Device &dev);

} // namespace kestrel::emu::fiscalmemory

namespace kestrel::emu {
// The fiscal reports (EmuFiscalMemoryReports.cpp), registered by the fiscal memory module.
void registerFiscalReportOps(Engine &e);
}
