#pragma once
// The register's accumulating registers: cash registers 0..255 (money), extended cash registers
// 4096..4522 (money, 27 of them counts) and operation registers 0..255 (counts). Receipts and
// cash operations add to them through the functions below; that is the one mapping, so every
// receipt engine (the FN's, the legacy one) feeds the same numbers.
//
// Operation types: 1 sale, 2 sale return, 3 purchase, 4 purchase return. Money in kopecks.
// "Shift" registers hold the current shift and start from zero when the FN's shift changes
// (opened or closed); the others run for the register's life.
//
// Cash registers (shift unless said):
//   0..63     4*(d-1)+(op-1): turnover of department d (1..16) by operation
//   64..67    receipts total by operation
//   68..131   68+4*(p-1)+(op-1): payments of type p (1..16) by operation
//   132..155  132+6*(op-1)+(r-1): tax of rate r (1..6) by operation
//   156..159  correction receipts total by operation
//   160, 161  cash in, cash out; 162 cash in the drawer (life)
//   163..166  non-clearable receipt totals by operation (life)
// Extended cash registers (shift):
//   4228, 4229, 4230            counts: receipts, correction receipts, cash in and out operations
//   4231+13*(op-1) .. +12       receipts of the operation: total, cash, electronic, prepaid,
//                               credit, counter-provision, tax of rates 1..6, count (+12)
//   4294+13*(op-1) .. +12       the same for correction receipts
//   4283/4284, 4285/4286, 4287/4288   count/sum of cash in, cash out, cancelled receipts
//   the other count registers (see isCountRegister) and numbers are reserve, zero
// Operation registers (shift unless said):
//   0..63     4*(d-1)+(op-1): items of department d by operation
//   64..67    receipts by operation; 68..71 correction receipts by operation
//   72, 73, 74  cash in, cash out, cancelled receipts
//   three 32-bit life counters kept as a low and a high 16-bit register each:
//     documents (185, 186): the FN's documents with an FN, receipts and cash operations without;
//     receipts (196, 197) with an FN, (195, 196) without;
//     closed shifts (198, 199) with an FN, (197, 198) without.

#include "kestrel/emulator/EmuDevice.h"

#include <array>
#include <optional>

namespace kestrel::emu::registers {

constexpr int CashCount = 256;
constexpr int ExtendedFirst = 4096;
constexpr int ExtendedLast = 4522;
constexpr int OperationCount = 256;

// The 27 extended registers that hold counts, ascending.
bool isCountRegister(int number);

struct ReceiptFacts
{
    int operation = 1;
    bool correction = false;
    qint64 total = 0;
    std::array<qint64, 16> payments{};     // by payment type 1..16 (cash first)
    std::array<qint64, 6> taxes{};         // by rate 1..6
    std::array<qint64, 16> departments{};  // turnover by department 1..16
    std::array<int, 16> departmentItems{}; // items by department 1..16
};

// A closed receipt; a cash operation; a cancelled receipt.
void addReceipt(Device &dev, const ReceiptFacts &r);
void addCashMove(Device &dev, bool income, qint64 sum, qint64 drawerAfter);
void addCancelled(Device &dev, qint64 total);
// A document the FN stored; a shift closed (with an FN or without).
void addFnDocument(Device &dev);
void addClosedShift(Device &dev);

// Rebuilds the registers the FN's counters hold (receipt totals and counts of the shift by
// operation, the non-clearable totals, the drawer, the documents and the closed shifts); the
// others keep their values.
void syncWithFn(Device &dev);

// The non-clearable sums: every receipt of an operation the register ever closed, correction
// receipts apart, as the registers keep them (the receipts' totals and the corrections' have
// registers of their own). One definition for the short form, the extended one and the sync:
// by operation 1..4; of one operation by payment type (the extended form's types 1..4); and
// the correction receipts' totals by operation (its type 5).
std::array<qint64, 4> nonClearable(Device &dev);
std::array<qint64, 16> nonClearableByPayment(Device &dev, int operation);
std::array<qint64, 4> correctionTotals(Device &dev);

// The FN's shift as a number that changes when a shift opens or closes.
qint64 shiftKey(Device &dev);

// The register's document counter (the life counter of registers 185 and 186); without an FN
// the number of the register's last document.
qint64 documentCount(Device &dev);

// Reading: the name and value (kopecks, or a count); nullopt past the register's last number.
struct Value
{
    QString name;
    qint64 value = 0;
};
std::optional<Value> cash(Device &dev, int number);
std::optional<Value> extended(Device &dev, int number);
std::optional<Value> operation(Device &dev, int number);

// The test side: set a value, and how many cash and operation registers the model has.
enum Kind { Cash = 0, Extended = 1, Operation = 2 };
void setValue(Device &dev, Kind kind, int number, qint64 value);
void setCounts(Device &dev, int cashCount, int operationCount);

} // namespace kestrel::emu::registers
