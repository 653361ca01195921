#pragma once
// The receipt the register is building and the sums it keeps between receipts, shared by the
// receipt module and the cash-drawer module. Everything lives in the device's key-value area,
// so a receipt survives a restart of the program and is rolled back with a failed command.

#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"

#include <QStringList>
#include <array>
#include <optional>

namespace kestrel::emu::receipt {

// Money the register counts in kopecks.
qint64 kopecks(Currency value);
Currency money(qint64 kopecks);

// Cash in the drawer.
qint64 drawer(Device &dev);
void setDrawer(Device &dev, qint64 kopecks);

// Cancels the open document (a receipt or another) and forgets the receipt being built, as the
// system administrator's cancel and a reboot do.
void cancelOpen(Device &dev);

// Prints a document and keeps its lines for a copy; the first alreadyPrinted lines are on the
// paper already (a receipt prints as it is built).
void printDocument(Device &dev, const QStringList &lines, int alreadyPrinted = 0);
QStringList lastPrinted(Device &dev);

// The receipt both engines build (the FN's operations and the register's older item
// operations): one receipt, one closing, one archive.

// An item: operation 1..4 of the receipt, tax rate 1..10, price in kopecks.
struct ItemInput
{
    int type = 1;
    int rate = 4;
    int paymentType = 4;
    int kind = 1;
    int status = 0;
    int measure = 0;
    int department = 1;
    double quantity = 1;
    qint64 price = 0;
    QString name;
    bool divisional = false;
    QString numerator;
    QString denominator;
    std::optional<qint64> sum; // given instead of price x quantity
    std::optional<qint64> tax; // given instead of the computed one
    int ware = -1;             // sold by this code of the ware base (its registers count it)
};

// An item to take back: department, rate, price and quantity as it was sold; with a ware code
// only an item sold by that code.
struct StornoInput
{
    int department = 1;
    int rate = 4;
    qint64 price = 0;
    double quantity = 1;
    int ware = -1;
};

struct Closing
{
    std::array<qint64, 16> pay{}; // payment types 1..16, cash first
    qint64 rounding = 0;          // kopecks taken off, 0..99
    qint64 discount = 0;          // taken off the total (a charge is negative)
    int taxSystem = -1;           // one bit; -1 takes the first registered
    std::array<qint64, 10> taxValues{};
    bool addTaxes = false;
    QString text;
    fiscal::Document *document = nullptr; // receives the stored document
};

// What a closed receipt or correction receipt brings to the register's accumulators.
struct Tally
{
    int operation = 1; // 1..4
    bool correction = false;
    qint64 total = 0;
    std::array<qint64, 16> pay{};        // by payment type, cash first, the change taken off
    std::array<qint64, 10> taxes{};      // by rate 1..10
    std::array<qint64, 17> departments{}; // turnover by department 0..16
    std::array<int, 17> departmentItems{};
    QList<QPair<int, qint64>> wares; // sums by ware code
};
// The cash in the drawer once the receipt's cash has come in (a sale, a purchase return) or
// gone out (the others); nullopt when the drawer holds too little to pay it out.
std::optional<qint64> drawerAfter(Device &dev, int operation, qint64 cash);
// Counts a stored receipt (a correction receipt apart) in the registers, the shift totals, the
// drawer and the non-clearable sums: one path for every road that closes one.
void count(Call &c, const Tally &t, const fiscal::Document &d);

// Opens a receipt of OpenCheck's type code (0 sale, 1 purchase, 2 sale return, 3 purchase
// return); a closed shift is opened first.
int openReceipt(Call &c, int checkType);
int addItem(Call &c, const ItemInput &item);
int closeReceipt(Call &c, const Closing &closing);
// The receipt operation (1 sale, 2 sale return, 3 purchase, 4 purchase return) of OpenCheck's
// type code, 0 for another code.
int operationOf(int checkType);
// The open document is a receipt or a correction receipt.
bool receiptOpen(Device &dev);
// The operation (1..4) of the open receipt, 0 when none is open.
int openOperation(Device &dev);
qint64 receiptTotal(Device &dev);
// The last paper line before the open receipt's first, nullopt when no receipt is open.
std::optional<qint64> paperStart(Device &dev);
// Takes the quantity back from the newest item it matches (the whole item when that is all of
// it), with every sum that counted it; the sum taken back, nullopt when no item holds that much.
std::optional<qint64> storno(Device &dev, const StornoInput &item);
// A charge (positive) or discount (negative) on the subtotal, printed with its caption; false
// when the total would fall below zero.
bool adjustTotal(Device &dev, qint64 delta, const QString &caption);

} // namespace kestrel::emu::receipt
