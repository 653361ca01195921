// The ware base and its per-ware registers.

#include "kestrel/emulator/EmuWares.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuRegisters.h"

namespace kestrel::emu::wares {

namespace {

// Tells a known ware from one that merely has no sums yet, since a register row appears only with
// the first sum added.
bool exists(Device &dev, int code)
{
    Stmt q = dev.sql("SELECT 1 FROM wares WHERE code = ?1");
    q.bind(1, code);
    return q.next();
}

// The shift sums of a ware belong to the shift they were made in.
void followShift(Device &dev, int code)
{
    // Clears the four shift sums only when the stored key differs from the current shift's, so a
    // second call in the same shift changes nothing. The receipt sums are left alone;
    // beginReceipt() clears those.
    dev.sql("UPDATE ware_regs SET shift_key = ?2, shift1 = 0, shift2 = 0, shift3 = 0, shift4 = 0"
            " WHERE code = ?1 AND shift_key <> ?2")
        .bind(1, code)
        .bind(2, registers::shiftKey(dev))
        .exec();
}

} // namespace

std::optional<Ware> find(Device &dev, int code)
{
    Stmt q = dev.sql("SELECT department, price, tax1, tax2, tax3, tax4, name FROM wares WHERE code = ?1");
    q.bind(1, code);
    if (!q.next())
        return std::nullopt;
    Ware w;
    w.department = int(q.integer(0));
    w.price = q.integer(1);
    // The tax groups are columns 2 to 5, between the price and the name; the SELECT order must
    // keep them together.
    for (int i = 0; i < 4; ++i)
        w.taxes[i] = int(q.integer(2 + i));
    w.name = q.text(6);
    return w;
}

// Every receipt opens here: only the rows the last receipt touched are written, not the whole
// ware base again.
void beginReceipt(Device &dev)
{
    // Only the receipt sums are cleared; the shift sums go on growing from receipt to receipt.
    dev.sql("UPDATE ware_regs SET rec1 = 0, rec2 = 0, rec3 = 0, rec4 = 0"
            " WHERE rec1 <> 0 OR rec2 <> 0 OR rec3 <> 0 OR rec4 <> 0")
        .exec();
}

// Adds the sum to the ware's receipt and shift registers in one statement, so the two move
// together. An operation outside 1 to 4 also returns false, before anything is written.
bool addToWare(Device &dev, int code, int operation, qint64 sum)
{
    if (!exists(dev, code) || operation < 1 || operation > 4)
        return false;
    // The first sum for a ware creates its row with the current shift. An existing row keeps its
    // old key, which is what lets followShift() notice that the shift has changed.
    dev.sql("INSERT OR IGNORE INTO ware_regs (code, shift_key) VALUES (?1, ?2)").bind(1, code).bind(2, registers::shiftKey(dev)).exec();
    followShift(dev, code);
    // Column names come from the fixed operation number, never from input.
    static const char *const updates[4] = {
        "UPDATE ware_regs SET rec1 = rec1 + ?2, shift1 = shift1 + ?2 WHERE code = ?1",
        "UPDATE ware_regs SET rec2 = rec2 + ?2, shift2 = shift2 + ?2 WHERE code = ?1",
        "UPDATE ware_regs SET rec3 = rec3 + ?2, shift3 = shift3 + ?2 WHERE code = ?1",
        "UPDATE ware_regs SET rec4 = rec4 + ?2, shift4 = shift4 + ?2 WHERE code = ?1",
    };
    // Operation 2 with a sum of 500 picks updates[1] and raises rec2 and shift2 by 500.
    dev.sql(updates[operation - 1]).bind(1, code).bind(2, sum).exec();
    return true;
}

// Gives code and sum pairs in ascending code order. Wares whose sum is zero are left out, and an
// operation outside 1 to 4 gives an empty list.
QList<QPair<int, qint64>> receiptSums(Device &dev, int operation)
{
    QList<QPair<int, qint64>> r;
    if (operation < 1 || operation > 4)
        return r;
    // Column names come from the fixed operation number, never from input.
    static const char *const queries[4] = {
        "SELECT code, rec1 FROM ware_regs WHERE rec1 <> 0 ORDER BY code",
        "SELECT code, rec2 FROM ware_regs WHERE rec2 <> 0 ORDER BY code",
        "SELECT code, rec3 FROM ware_regs WHERE rec3 <> 0 ORDER BY code",
        "SELECT code, rec4 FROM ware_regs WHERE rec4 <> 0 ORDER BY code",
    };
    Stmt q = dev.sql(queries[operation - 1]);
    while (q.next())
        r.append({int(q.integer(0)), q.integer(1)});
    return r;
}

} // namespace kestrel::emu::wares

namespace kestrel::emu {

namespace {

using namespace wares;

// In the order of Ware::taxes, so one index serves both the properties and the stored groups.
const Prop kTaxes[4] = {Prop::Tax1, Prop::Tax2, Prop::Tax3, Prop::Tax4};

// Reads the code and puts it first in the frame. It does not judge the code: updateWare() refuses
// negative ones, and the other operations look it up in the base.
int wareCode(Call &c)
{
    const int code = c.getInt(Prop::WareCode);
    c.note("WareCode", code);
    c.put32(quint32(code));
    return code;
}

// Adds a ware or overwrites the one with the same code. Its money registers are not touched, so a
// changed price or name keeps the sums gathered so far.
int updateWare(Call &c)
{
    const int code = wareCode(c);
    const int department = c.getInt(Prop::Department);
    const qint64 price = receipt::kopecks(c.get<Currency>(Prop::Price));
    const QString name = c.getText(Prop::StringForPrinting);
    int taxes[4];
    for (int i = 0; i < 4; ++i)
        taxes[i] = c.getInt(kTaxes[i]);
    c.put8(quint8(department));
    // The price comes first in the condition so that it is put in the frame even when a later
    // check fails. Department 0 is accepted, up to Departments inclusive, and the name may have at
    // most MaxNameLength characters.
    if (!c.putField(price, Field::Money) || code < 0 || department < 0 || department > Departments
        || name.size() > MaxNameLength)
        return rc::BadParams;
    // Each of the four groups may be 0 to 4; one bad value refuses the whole ware before the base
    // is changed.
    for (int t : taxes)
        if (t < 0 || t > 4)
            return rc::BadParams;
    // The upsert replaces every column but the code, so the caller must supply the full ware, not
    // just the changed fields.
    c.dev.sql("INSERT INTO wares (code, department, price, tax1, tax2, tax3, tax4, name)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (code) DO UPDATE SET department = excluded.department,"
              " price = excluded.price, tax1 = excluded.tax1, tax2 = excluded.tax2, tax3 = excluded.tax3,"
              " tax4 = excluded.tax4, name = excluded.name")
        .bind(1, code)
        .bind(2, department)
        .bind(3, price)
        .bind(4, taxes[0])
        .bind(5, taxes[1])
        .bind(6, taxes[2])
        .bind(7, taxes[3])
        .bind(8, name)
        .exec();
    return rc::Ok;
}

int readWare(Call &c)
{
    const int code = wareCode(c);
    const auto ware = find(c.dev, code);
    if (!ware)
        return rc::BadParams;
    c.set<int>(Prop::Department, ware->department);
    c.set<Currency>(Prop::Price, receipt::money(ware->price));
    for (int i = 0; i < 4; ++i)
        c.set<int>(kTaxes[i], ware->taxes[i]);
    c.set<QString>(Prop::StringForPrinting, ware->name);
    c.reply8(quint8(ware->department));
    // The properties are already set by now; a price that does not fit the reply field still turns
    // the result into BadParams.
    return c.replyField(ware->price, Field::Money) ? int(rc::Ok) : int(rc::BadParams);
}

int removeWare(Call &c)
{
    const int code = wareCode(c);
    // No deleted row means the code was unknown, and that is reported as an error.
    if (c.dev.sql("DELETE FROM wares WHERE code = ?1").bind(1, code).exec() == 0)
        return rc::BadParams;
    // The registers go with the ware, so a new ware given the same code later starts from zero.
    c.dev.sql("DELETE FROM ware_regs WHERE code = ?1").bind(1, code).exec();
    return rc::Ok;
}

// Reports a ware's eight sums, receipt first and then shift. It only reads: a row left from an
// earlier shift is shown as zero here and cleared when addToWare() next uses it.
int getWareRegs(Call &c)
{
    const int code = wareCode(c);
    if (!wares::exists(c.dev, code))
        return rc::BadParams;
    // Sums are stored as sale, sale return, purchase, purchase return, but the reply puts purchase
    // second, hence rec1, rec3, rec2, rec4. This order must match props below.
    Stmt q = c.dev.sql("SELECT rec1, rec3, rec2, rec4, shift1, shift3, shift2, shift4, shift_key FROM ware_regs WHERE code = ?1");
    q.bind(1, code);
    const bool any = q.next();
    const bool sameShift = any && q.integer(8) == registers::shiftKey(c.dev);
    const Prop props[8] = {Prop::RegSaleRec,     Prop::RegBuyRec,     Prop::RegSaleReturnRec,     Prop::RegBuyReturnRec,
                           Prop::RegSaleSession, Prop::RegBuySession, Prop::RegSaleReturnSession, Prop::RegBuyReturnSession};
    for (int i = 0; i < 8; ++i) {
        // The first four columns are receipt sums and count whenever the row exists; the last four
        // also need the same shift. With a stored key of 12 and a current one of 13, the receipt
        // sums are shown and the shift sums are 0. A ware without a row gives eight zeros.
        const qint64 v = any && (i < 4 || sameShift) ? q.integer(i) : 0;
        c.set<Currency>(props[i], receipt::money(v));
        if (!c.replyField(v, Field::Register))
            return rc::BadParams;
    }
    return rc::Ok;
}

} // namespace

void registerWareOps(Engine &e)
{
    e.schema(QStringLiteral("wares"), {[](Device &d) {
                 execSql(d.db(), "CREATE TABLE IF NOT EXISTS wares (code INTEGER PRIMARY KEY, department INTEGER NOT NULL,"
                                 " price INTEGER NOT NULL, tax1 INTEGER NOT NULL, tax2 INTEGER NOT NULL,"
                                 " tax3 INTEGER NOT NULL, tax4 INTEGER NOT NULL, name TEXT NOT NULL);"
                                 "CREATE TABLE IF NOT EXISTS ware_regs (code INTEGER PRIMARY KEY, shift_key INTEGER NOT NULL,"
                                 " rec1 INTEGER NOT NULL DEFAULT 0, rec2 INTEGER NOT NULL DEFAULT 0,"
                                 " rec3 INTEGER NOT NULL DEFAULT 0, rec4 INTEGER NOT NULL DEFAULT 0,"
                                 " shift1 INTEGER NOT NULL DEFAULT 0, shift2 INTEGER NOT NULL DEFAULT 0,"
                                 " shift3 INTEGER NOT NULL DEFAULT 0, shift4 INTEGER NOT NULL DEFAULT 0)");
             }});
    // Wares and their registers are emptied together, so no sums remain for codes the base has
    // lost.
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM wares; DELETE FROM ware_regs;"); });
    e.add(Op::UpdateWare, updateWare);
    e.add(Op::ReadWare, readWare);
    e.add(Op::RemoveWare, removeWare);
    e.add(Op::GetWareBaseCashRegs, getWareRegs);
}

} // namespace kestrel::emu
