#pragma once
// The register's shift reports: X and Z reports from the shift's accumulators, Z reports into
// and from the register's report buffer, and the department, tax, cashier, hourly, ware and
// operation-register reports. Receipts add to the accumulators through addToShiftTotals; the
// Z report clears them. Every accumulator belongs to one operation, and the reports print each
// operation's apart: a total never adds a sale and a return.

#include "kestrel/emulator/EmuDevice.h"

#include <QList>

namespace kestrel::emu::reports {

enum TotalKind { Department = 1, Tax = 2, Cashier = 3, Hour = 4, Ware = 5, OperationRegister = 6 };

// Z reports the buffer holds at most.
constexpr int ZBufferCapacity = 8;

// The operations the totals are kept by: a receipt's 1 sale, 2 sale return, 3 purchase,
// 4 purchase return; a correction receipt's are these plus CorrectionOperations (5..8).
constexpr int CorrectionOperations = 4;
constexpr int Operations = 8;

struct Total
{
    int operation = 1;
    int key = 0;
    qint64 count = 0;
    qint64 sum = 0; // kopecks
};

// Money as the reports print it ("1234.50").
QString money(qint64 kopecks);

// Adds one operation of sum kopecks to the shift's accumulator of that kind, operation and key
// (the operation register's key is its operation).
void addToShiftTotals(Device &dev, TotalKind kind, int operation, int key, qint64 sum);
// The accumulators of the kind, by operation and key.
QList<Total> shiftTotals(Device &dev, TotalKind kind);
// Z reports waiting in the buffer.
int bufferedZReports(Device &dev);

} // namespace kestrel::emu::reports
