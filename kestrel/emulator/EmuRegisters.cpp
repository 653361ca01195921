// The register's accumulating registers (see EmuRegisters.h for the mapping) and the operations
// that read them.

#include "kestrel/emulator/EmuRegisters.h"

#include "kestrel/CountRegisters.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalMemory.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuReports.h"

namespace kestrel::emu::registers {

namespace {

// Kinds of stored values beside the three register kinds.
enum StoredKind { LifeCounter = 3, NonClearableByPayment = 4, CorrectionTotal = 5 };
// These values are the number column of the LifeCounter rows and also the index into the names in
// operationName, so renumbering them would give stored counters another meaning.
enum Counter { Documents = 0, Receipts = 1, Shifts = 2 };

// The shiftKey seen by the last followShift. It is kept with the device, so a shift change is
// noticed even if no register was touched in between.
const QString KeyShift = QStringLiteral("registers.shift");
const QString KeyCashCount = QStringLiteral("registers.cashCount");
const QString KeyOperationCount = QStringLiteral("registers.operationCount");

// Indexed by operation minus one. opWord does no range check, so its callers must derive a number
// from 1 to 4.
const char *const kOperations[4] = {"продажа", "возврат продажи", "покупка", "возврат покупки"};
QString opWord(int op) { return QString::fromUtf8(kOperations[op - 1]); }

// A missing row reads as zero. That is why registers are never seeded, and why deleting rows is
// enough to clear them.
qint64 stored(Device &dev, int kind, int number)
{
    Stmt q = dev.sql("SELECT value FROM registers WHERE kind = ?1 AND number = ?2");
    q.bind(1, kind).bind(2, number);
    return q.next() ? q.integer(0) : 0;
}

// Replaces the value, for figures that are taken whole from elsewhere (the drawer, the FN's
// counters); add accumulates.
void store(Device &dev, int kind, int number, qint64 value)
{
    dev.sql("INSERT INTO registers (kind, number, value) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (kind, number) DO UPDATE SET value = excluded.value")
        .bind(1, kind)
        .bind(2, number)
        .bind(3, value)
        .exec();
}

void add(Device &dev, int kind, int number, qint64 delta)
{
    // A zero delta would only create a row that reads the same as no row. Most departments and
    // payment types of a receipt are usually zero, so this spares many statements.
    if (delta == 0)
        return;
    dev.sql("INSERT INTO registers (kind, number, value) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (kind, number) DO UPDATE SET value = value + excluded.value")
        .bind(1, kind)
        .bind(2, number)
        .bind(3, delta)
        .exec();
}

// Shift registers start from zero when the FN's shift changes.
void followShift(Device &dev)
{
    // Clearing is lazy: nothing happens at the shift change itself, but on the next access. Every
    // reader and writer of shift registers therefore has to call this first, or it would mix two
    // shifts.
    const qint64 key = shiftKey(dev);
    const QVariant before = dev.value(KeyShift);
    if (before.isValid() && before.toLongLong() == key)
        return;
    dev.setValue(KeyShift, key);
    // With no key remembered yet there is no earlier shift to tell apart, so the key is only
    // recorded and existing values stay.
    if (!before.isValid())
        return;
    // Cash register 162 (the drawer) and 163 to 166 (the non-clearable sums) outlive the shift, as
    // do kinds 3 to 5, which are life-long totals.
    dev.sql("DELETE FROM registers WHERE (kind = 0 AND number < 162) OR kind = 1 OR kind = 2").exec();
}

// A register with an FN numbers its documents as the FN does; one without counts its own
// receipts and cash operations.
void addOwnDocument(Device &dev)
{
    // With an FN the document counter moves through addFnDocument instead; counting here too would
    // count a receipt twice.
    if (fiscalmemory::isLegacy(dev))
        add(dev, LifeCounter, Documents, 1);
}

// The life counter a pair register belongs to and whether it is the high half.
std::optional<std::pair<Counter, bool>> pairOf(Device &dev, int number)
{
    // The receipt and shift pairs sit one number higher with an FN: register 196 is then the low
    // half of the receipt counter, without an FN its high half.
    const bool fn = !fiscalmemory::isLegacy(dev);
    const int receiptsLow = fn ? 196 : 195;
    const int shiftsLow = fn ? 198 : 197;
    if (number == 185 || number == 186)
        return std::make_pair(Documents, number == 186);
    if (number == receiptsLow || number == receiptsLow + 1)
        return std::make_pair(Receipts, number == receiptsLow + 1);
    if (number == shiftsLow || number == shiftsLow + 1)
        return std::make_pair(Shifts, number == shiftsLow + 1);
    return std::nullopt;
}

// The number ranges must match those addReceipt and addCashMove write to, since the name is
// computed from the number alone.
QString cashName(int n)
{
    // Four operations per department: number 5 gives department 2, operation 2.
    if (n < 64)
        return QStringLiteral("Оборот отдела %1: %2").arg(n / 4 + 1).arg(opWord(n % 4 + 1));
    if (n < 68)
        return QStringLiteral("Итог чеков: %1").arg(opWord(n - 63));
    if (n < 132)
        return QStringLiteral("Оплата типа %1: %2").arg((n - 68) / 4 + 1).arg(opWord((n - 68) % 4 + 1));
    // Taxes are grouped the other way round, six rates per operation: number 139 is 7 past the
    // start, so rate 2 of operation 2.
    if (n < 156)
        return QStringLiteral("Налог ставки %1: %2").arg((n - 132) % 6 + 1).arg(opWord((n - 132) / 6 + 1));
    if (n < 160)
        return QStringLiteral("Итог чеков коррекции: %1").arg(opWord(n - 155));
    switch (n) {
    case 160: return QStringLiteral("Внесения за смену");
    case 161: return QStringLiteral("Выплаты за смену");
    case 162: return QStringLiteral("Наличность в кассе");
    default: break;
    }
    if (n < 167)
        return QStringLiteral("Необнуляемая сумма: %1").arg(opWord(n - 162));
    return QStringLiteral("Резерв %1").arg(n);
}

QString extendedName(int n)
{
    // The order of these words is the order of the offsets 0 to 12 that addReceipt adds to its
    // block base; both must change together.
    static const char *const block[13] = {"итог",         "наличными",      "электронными", "предоплатой",
                                          "кредитом",     "встречным предоставлением", "налог ставки 1",
                                          "налог ставки 2", "налог ставки 3", "налог ставки 4",
                                          "налог ставки 5", "налог ставки 6", "количество"};
    switch (n) {
    case 4228: return QStringLiteral("Количество чеков за смену");
    case 4229: return QStringLiteral("Количество чеков коррекции за смену");
    case 4230: return QStringLiteral("Количество внесений и выплат за смену");
    case 4283: return QStringLiteral("Количество внесений");
    case 4284: return QStringLiteral("Сумма внесений");
    case 4285: return QStringLiteral("Количество выплат");
    case 4286: return QStringLiteral("Сумма выплат");
    case 4287: return QStringLiteral("Количество аннулированных чеков");
    case 4288: return QStringLiteral("Сумма аннулированных чеков");
    default: break;
    }
    // Four operations of 13 registers each: 4245 is 14 past the start, so operation 2, offset 1,
    // the cash part.
    if (n >= 4231 && n <= 4282)
        return QStringLiteral("Чеки (%1): %2").arg(opWord((n - 4231) / 13 + 1), QString::fromUtf8(block[(n - 4231) % 13]));
    if (n >= 4294 && n <= 4345)
        return QStringLiteral("Коррекции (%1): %2").arg(opWord((n - 4294) / 13 + 1), QString::fromUtf8(block[(n - 4294) % 13]));
    return isCountRegister(n) ? QStringLiteral("Резерв (счетчик) %1").arg(n) : QStringLiteral("Резерв %1").arg(n);
}

QString operationName(Device &dev, int n)
{
    // The pairs are tested first because their numbers lie beyond 74 and would otherwise be named
    // as reserve.
    if (const auto pair = pairOf(dev, n)) {
        static const char *const names[3] = {"Сквозной номер документа", "Количество чеков", "Количество закрытых смен"};
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(names[pair->first]),
                                             pair->second ? QStringLiteral("старшая часть") : QStringLiteral("младшая часть"));
    }
    if (n < 64)
        return QStringLiteral("Позиций отдела %1: %2").arg(n / 4 + 1).arg(opWord(n % 4 + 1));
    if (n < 68)
        return QStringLiteral("Чеков: %1").arg(opWord(n - 63));
    if (n < 72)
        return QStringLiteral("Чеков коррекции: %1").arg(opWord(n - 67));
    switch (n) {
    case 72: return QStringLiteral("Внесений за смену");
    case 73: return QStringLiteral("Выплат за смену");
    case 74: return QStringLiteral("Аннулированных чеков за смену");
    default: return QStringLiteral("Резерв %1").arg(n);
    }
}

// Until setCounts has stored a limit, the full number of registers is available.
int cashCount(Device &dev) { return dev.value(KeyCashCount, CashCount).toInt(); }
int operationCount(Device &dev) { return dev.value(KeyOperationCount, OperationCount).toInt(); }

} // namespace

// Changes when either the shift number or its state changes: number 7 gives 15 with the state set
// and 14 without. The shift registers are thus cleared on closing as well as on opening.
qint64 shiftKey(Device &dev)
{
    const fiscal::FnState s = fiscal::FiscalStore(dev).state();
    return qint64(s.sessionNumber) * 2 + (s.sessionState ? 1 : 0);
}

qint64 documentCount(Device &dev) { return stored(dev, LifeCounter, Documents); }

bool isCountRegister(int number) { return IsCountRegister(number); }

// Books one finished receipt into all the registers it touches. The drawer must already include
// the receipt, because register 162 is copied from it at the end.
void addReceipt(Device &dev, const ReceiptFacts &r)
{
    followShift(dev);
    const int op = r.operation;
    // Another operation would land in a neighbour's registers: 0 would add the total to cash
    // register 63, which belongs to department 16.
    if (op < 1 || op > 4)
        return;
    // A correction receipt leaves the department, payment and tax cash registers and the
    // non-clearable sums alone; its life-long total is kept per operation under CorrectionTotal.
    if (r.correction) {
        add(dev, Cash, 155 + op, r.total);
        add(dev, Operation, 67 + op, 1);
        add(dev, Extended, 4229, 1);
        add(dev, CorrectionTotal, op - 1, r.total);
    } else {
        add(dev, Cash, 63 + op, r.total);
        add(dev, Operation, 63 + op, 1);
        add(dev, Extended, 4228, 1);
        for (int d = 0; d < 16; ++d) {
            // Department index 2 with operation 3 gives register 10, which cashName reads back as
            // department 3, operation 3.
            add(dev, Cash, 4 * d + op - 1, r.departments[d]);
            add(dev, Operation, 4 * d + op - 1, r.departmentItems[d]);
        }
        for (int p = 0; p < 16; ++p) {
            add(dev, Cash, 68 + 4 * p + op - 1, r.payments[p]);
            // The same payment is kept twice: the cash register restarts with the shift, this row
            // runs on. Operation 2 with payment index 3 is row 19.
            add(dev, NonClearableByPayment, (op - 1) * 16 + p, r.payments[p]);
        }
        for (int t = 0; t < 6; ++t)
            add(dev, Cash, 132 + 6 * (op - 1) + t, r.taxes[t]);
        // Registers 163 to 166 grow with the receipt total here, while syncWithFn recomputes them
        // from the sums by payment type.
        add(dev, Cash, 162 + op, r.total);
    }
    // Both receipt kinds share one block layout and differ only in the start: a correction of
    // operation 2 begins at 4307.
    const int base = (r.correction ? 4294 : 4231) + 13 * (op - 1);
    qint64 electronic = 0;
    // Payment indexes 1 to 12 are merged into one electronic sum; index 0 and indexes 13 to 15
    // have registers of their own.
    for (int p = 1; p < 13; ++p)
        electronic += r.payments[p];
    add(dev, Extended, base, r.total);
    add(dev, Extended, base + 1, r.payments[0]);
    add(dev, Extended, base + 2, electronic);
    add(dev, Extended, base + 3, r.payments[13]);
    add(dev, Extended, base + 4, r.payments[14]);
    add(dev, Extended, base + 5, r.payments[15]);
    for (int t = 0; t < 6; ++t)
        add(dev, Extended, base + 6 + t, r.taxes[t]);
    add(dev, Extended, base + 12, 1);
    addOwnDocument(dev);
    // Correction receipts count here too, unlike in register 4228, which takes only the ordinary
    // ones.
    add(dev, LifeCounter, Receipts, 1);
    store(dev, Cash, 162, receipt::drawer(dev));
}

// The sum is added to the shift's figures, but the drawer is overwritten with the caller's balance
// after the move. The receipt counter does not change.
void addCashMove(Device &dev, bool income, qint64 sum, qint64 drawerAfter)
{
    followShift(dev);
    add(dev, Cash, income ? 160 : 161, sum);
    store(dev, Cash, 162, drawerAfter);
    add(dev, Operation, income ? 72 : 73, 1);
    // Counts both directions together; the next two registers keep them apart.
    add(dev, Extended, 4230, 1);
    add(dev, Extended, income ? 4283 : 4285, 1);
    add(dev, Extended, income ? 4284 : 4286, sum);
    addOwnDocument(dev);
}

// Needs no followShift, since the life counters are not cleared with the shift.
void addFnDocument(Device &dev) { add(dev, LifeCounter, Documents, 1); }

void addClosedShift(Device &dev)
{
    // If closing has changed the shift key, this clears the closed shift's registers at once; the
    // life counter added next is not affected.
    followShift(dev);
    add(dev, LifeCounter, Shifts, 1);
}

// A cancelled receipt enters only its own count and sum, never the turnover, receipt or document
// counters.
void addCancelled(Device &dev, qint64 total)
{
    followShift(dev);
    add(dev, Operation, 74, 1);
    add(dev, Extended, 4287, 1);
    add(dev, Extended, 4288, total);
}

// Takes over the receipt totals and counts of the shift, the document number and the closed
// shifts. Department, payment and tax registers and the life-long receipt counter keep what they
// had.
void syncWithFn(Device &dev)
{
    followShift(dev);
    qint64 receipts = 0;
    // Zeroed first, so that an operation absent from the shift totals does not keep an old value.
    for (int op = 1; op <= 4; ++op) {
        store(dev, Cash, 63 + op, 0);
        store(dev, Operation, 63 + op, 0);
        store(dev, Extended, 4231 + 13 * (op - 1), 0);
        store(dev, Extended, 4231 + 13 * (op - 1) + 12, 0);
    }
    for (const reports::Total &t : reports::shiftTotals(dev, reports::OperationRegister)) {
        if (t.key < 1 || t.key > 4)
            continue;
        store(dev, Cash, 63 + t.key, t.sum);
        store(dev, Operation, 63 + t.key, int(t.count));
        store(dev, Extended, 4231 + 13 * (t.key - 1), t.sum);
        store(dev, Extended, 4231 + 13 * (t.key - 1) + 12, t.count);
        receipts += t.count;
    }
    store(dev, Extended, 4228, receipts);
    // These come from this table's own rows by payment type, not from the FN.
    const auto sums = nonClearable(dev);
    for (int op = 1; op <= 4; ++op)
        store(dev, Cash, 162 + op, sums[op - 1]);
    store(dev, Cash, 162, receipt::drawer(dev));
    store(dev, LifeCounter, Documents, fiscal::FiscalStore(dev).state().lastDocNumber);
    // Shifts are numbered from 1: the last closed one's number is the count of closed shifts.
    store(dev, LifeCounter, Shifts, fiscalmemory::lastClosedShift(dev));
}

std::array<qint64, 4> nonClearable(Device &dev)
{
    std::array<qint64, 4> r{};
    // Integer division turns the row number back into the operation index: row 19 gives 1, the
    // second operation. The range limit keeps that index inside the array, and operations without
    // rows stay zero.
    Stmt q = dev.sql("SELECT number / 16, SUM(value) FROM registers WHERE kind = ?1 AND number BETWEEN 0 AND 63"
                     " GROUP BY number / 16");
    q.bind(1, int(NonClearableByPayment));
    while (q.next())
        r[q.integer(0)] = q.integer(1);
    return r;
}

// Expects an operation from 1 to 4; getNonClearableEx checks this before calling.
std::array<qint64, 16> nonClearableByPayment(Device &dev, int operation)
{
    std::array<qint64, 16> r{};
    for (int p = 0; p < 16; ++p)
        r[p] = stored(dev, NonClearableByPayment, (operation - 1) * 16 + p);
    return r;
}

std::array<qint64, 4> correctionTotals(Device &dev)
{
    std::array<qint64, 4> r{};
    for (int op = 0; op < 4; ++op)
        r[op] = stored(dev, CorrectionTotal, op);
    return r;
}

std::optional<Value> cash(Device &dev, int number)
{
    // An empty result means the register does not exist on this device, which the handlers answer
    // with BadParams. A register that exists but was never written gives zero.
    if (number < 0 || number >= cashCount(dev))
        return std::nullopt;
    // Even a read may clear registers: without this, the first query after a shift change would
    // still show the old shift.
    followShift(dev);
    return Value{cashName(number), stored(dev, Cash, number)};
}

std::optional<Value> extended(Device &dev, int number)
{
    if (number < ExtendedFirst || number > ExtendedLast)
        return std::nullopt;
    followShift(dev);
    return Value{extendedName(number), stored(dev, Extended, number)};
}

std::optional<Value> operation(Device &dev, int number)
{
    if (number < 0 || number >= operationCount(dev))
        return std::nullopt;
    followShift(dev);
    if (const auto pair = pairOf(dev, number)) {
        // The 32-bit counter is shown as two 16-bit registers: 70000 reads as 4464 in the low half
        // and 1 in the high half.
        const quint32 counter = quint32(stored(dev, LifeCounter, pair->first));
        return Value{operationName(dev, number), qint64(pair->second ? counter >> 16 : counter & 0xFFFF)};
    }
    return Value{operationName(dev, number), stored(dev, Operation, number)};
}

void setValue(Device &dev, Kind kind, int number, qint64 value)
{
    // Must come before the write, or the new value would be wiped by the next access that notices
    // the shift change.
    followShift(dev);
    if (kind == Operation) {
        if (const auto pair = pairOf(dev, number)) {
            quint32 counter = quint32(stored(dev, LifeCounter, pair->first));
            const quint32 half = quint32(value) & 0xFFFF;
            // Only the addressed half is replaced: writing 5 to the low half of 70000 gives 65541.
            // A full change therefore takes two calls.
            counter = pair->second ? (counter & 0xFFFF) | (half << 16) : (counter & 0xFFFF0000) | half;
            store(dev, LifeCounter, pair->first, counter);
            return;
        }
    }
    store(dev, kind, number, value);
}

// The limits can only shrink the range, down to no registers at all. Rows beyond a limit are not
// deleted, just no longer readable through cash and operation.
void setCounts(Device &dev, int cashCount, int operationCount)
{
    dev.setValue(KeyCashCount, qBound(0, cashCount, CashCount));
    dev.setValue(KeyOperationCount, qBound(0, operationCount, OperationCount));
}

} // namespace kestrel::emu::registers

namespace kestrel::emu {

namespace {

using namespace registers;

int registerNumber(Call &c)
{
    const int n = c.getInt(Prop::RegisterNumber);
    c.note("Register", n);
    return n;
}

int getCashReg(Call &c, bool ext)
{
    const int n = registerNumber(c);
    c.put16(quint16(n));
    // The plain query reaches one-byte numbers only. Negative ones are refused inside cash and
    // extended.
    const auto v = ext ? extended(c.dev, n) : (n <= 0xFF ? cash(c.dev, n) : std::nullopt);
    if (!v)
        return rc::BadParams;
    // A count register holds whole numbers; the others kopecks.
    const Currency contents = ext && isCountRegister(n) ? Currency::fromUnits(v->value * 10000) : receipt::money(v->value);
    // A count of 3 becomes 30000 units here, so that it reads as 3 in the property, while the
    // reply carries the bare 3.
    c.set<Currency>(Prop::ContentsOfCashRegister, contents);
    c.set<QString>(ext ? Prop::NameCashRegEx : Prop::NameCashReg, v->name);
    return c.replyField(v->value, Field::Register) ? int(rc::Ok) : int(rc::BadParams);
}

int getOperationReg(Call &c)
{
    const int n = registerNumber(c);
    c.put8(quint8(n));
    // The full number is tested, not the byte written above: 300 would be cut to 44 and answer for
    // a different register.
    const auto v = n <= 0xFF ? operation(c.dev, n) : std::nullopt;
    if (!v)
        return rc::BadParams;
    c.set<int>(Prop::ContentsOfOperationRegister, int(v->value));
    c.set<QString>(Prop::NameOperationReg, v->name);
    // The reply has room for 16 bits only; the property above keeps the larger value.
    c.reply16(quint16(v->value));
    return rc::Ok;
}

// The position is the payment type index, or the operation index for type 5, so the order matters.
const Prop kSumms[16] = {Prop::Summ1,  Prop::Summ2,  Prop::Summ3,  Prop::Summ4,  Prop::Summ5,  Prop::Summ6,
                         Prop::Summ7,  Prop::Summ8,  Prop::Summ9,  Prop::Summ10, Prop::Summ11, Prop::Summ12,
                         Prop::Summ13, Prop::Summ14, Prop::Summ15, Prop::Summ16};

// Receipt types 1..4: the non-clearable sums by payment type; 5: the correction receipts'
// totals by operation.
int getNonClearableEx(Call &c)
{
    const int type = c.getInt(Prop::CheckType);
    c.note("CheckType", type);
    c.put8(quint8(type));
    if (type < 1 || type > 5)
        return rc::BadParams;
    std::array<qint64, 16> sums{};
    if (type == 5) {
        const auto corrections = correctionTotals(c.dev);
        std::copy(corrections.begin(), corrections.end(), sums.begin());
    } else {
        sums = nonClearableByPayment(c.dev, type);
    }
    // Type 5 has one sum per operation, so only four are answered and the remaining properties are
    // not set.
    const int count = type == 5 ? 4 : 16;
    for (int i = 0; i < count; ++i) {
        c.set<Currency>(kSumms[i], receipt::money(sums[i]));
        if (!c.replyField(sums[i], Field::Register))
            return rc::BadParams;
    }
    return rc::Ok;
}

} // namespace

// After the FN's query module: the counters' synchronisation extends its FNCountersSync.
void registerRegisterOps(Engine &e)
{
    e.schema(QStringLiteral("registers"),
             {[](Device &d) {
                  // The upserts in store and add name this primary key as their conflict target
                  // and would fail without it.
                  execSql(d.db(), "CREATE TABLE IF NOT EXISTS registers (kind INTEGER NOT NULL, number INTEGER NOT NULL,"
                                  " value INTEGER NOT NULL, PRIMARY KEY (kind, number))");
              },
              // 2: the document counter of a register with an FN counts the FN's documents (it
              // counted receipts and cash operations), and the closed-shift counter counts at
              // the closing (it missed shifts without an operation): both start from the FN.
              [](Device &d) {
                  // Without an FN state there is nothing to start from, and the counters stay as
                  // they are.
                  Stmt q = d.sql("SELECT COUNT(*) FROM fn_state");
                  if (!q.next() || q.integer(0) == 0)
                      return;
                  if (!fiscalmemory::isLegacy(d))
                      store(d, LifeCounter, Documents, fiscal::FiscalStore(d).state().lastDocNumber);
                  store(d, LifeCounter, Shifts, fiscalmemory::lastClosedShift(d));
              }});
    // A reset drops the life-long counters and non-clearable sums along with the shift registers.
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM registers"); });
    e.add(Op::GetCashReg, [](Call &c) { return getCashReg(c, false); });
    e.add(Op::GetCashRegEx, [](Call &c) { return getCashReg(c, true); });
    e.add(Op::GetOperationReg, getOperationReg);
    e.add(Op::FNGetNonClearableSummEx, getNonClearableEx, {false});
    e.wrap(Op::FNCountersSync, [](Handler inner) {
        return [inner](Call &c) {
            // The original handler runs first, and its result is returned unchanged. After a
            // failure the registers are left untouched.
            const int r = inner(c);
            if (r == rc::Ok)
                syncWithFn(c.dev);
            return r;
        };
    });
}

} // namespace kestrel::emu
