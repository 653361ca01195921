// The register's older receipt operations: items by department and tax groups (sale, purchase,
// returns, storno), charges and discounts on the subtotal, the four closings, cancelling, the
// excise operation and the beeper. They build the same receipt the FN's operations build, so a
// closing prints, feeds the registers and the non-clearable sums and goes into the archive. A
// register without an FN sells with these alone: its closings feed the registers and so its
// Z report's fiscal-memory record, and the FN's own receipt commands are unknown to it.
//
// Tax groups 1..6 of an item are the register's rates 1..6; the first group given is the
// item's rate, none is "without VAT". Department 1..16.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFiscalMemory.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuWares.h"

#include <cmath>
#include <functional>

namespace kestrel::emu {

namespace {

using receipt::kopecks;
using receipt::money;

constexpr int kTaxGroups = 6;
constexpr int kDepartments = 16;
const Prop kTaxes[4] = {Prop::Tax1, Prop::Tax2, Prop::Tax3, Prop::Tax4};

// Charges and discounts of the open receipt, so their storno never takes back more.
const QString KeyCharges = QStringLiteral("legacy.charges");
const QString KeyDiscounts = QStringLiteral("legacy.discounts");

struct LegacyItem
{
    int department = 1;
    std::array<int, 4> taxes{};
    qint64 price = 0;
    double quantity = 1;
    QString name;
    int wareCode = -1; // sold by ware code
};

// Department, taxes, price and name from the properties.
void readPlain(Call &c, LegacyItem &it)
{
    it.department = c.getInt(Prop::Department);
    for (int i = 0; i < 4; ++i)
        it.taxes[i] = c.getInt(kTaxes[i]);
    it.price = kopecks(c.get<Currency>(Prop::Price));
    it.name = c.getText(Prop::StringForPrinting);
}

// The item as the properties give it; with UseWareCode the ware base supplies department,
// price, taxes and name. False for an unknown ware.
bool readItem(Call &c, LegacyItem &it, double quantity)
{
    it.quantity = quantity;
    if (c.get<bool>(Prop::UseWareCode)) {
        it.wareCode = c.getInt(Prop::WareCode);
        c.note("WareCode", it.wareCode);
        const auto ware = wares::find(c.dev, it.wareCode);
        if (!ware)
            return false;
        it.department = ware->department;
        it.taxes = ware->taxes;
        it.price = ware->price;
        it.name = ware->name;
        return true;
    }
    readPlain(c, it);
    return true;
}

bool validItem(const LegacyItem &it)
{
    if (it.department < 1 || it.department > kDepartments || it.price < 0 || !std::isfinite(it.quantity)
        || it.quantity <= 0 || it.quantity > 1e9)
        return false;
    for (const int t : it.taxes)
        if (t < 0 || t > kTaxGroups)
            return false;
    return true;
}

int rateOf(const LegacyItem &it)
{
    for (const int t : it.taxes)
        if (t)
            return t;
    return 4;
}

// The item's frame: quantity in thousandths, price, department, tax groups. The register sells
// the quantity the frame carries; false when a field cannot carry its value.
bool frame(Call &c, LegacyItem &it)
{
    c.note("Department", it.department);
    c.note("Price", money(it.price).toString(2));
    const qint64 thousandths = std::fabs(it.quantity) < 1e15 ? std::llround(it.quantity * 1000) : -1;
    if (!c.putField(thousandths, Field::Quantity) || !c.putField(it.price, Field::Money))
        return false;
    it.quantity = double(thousandths) / 1000;
    c.put8(quint8(it.department));
    for (const int t : it.taxes)
        c.put8(quint8(t));
    return true;
}

// Starts the receipt's own sums of charges and discounts (its ware registers start with it).
void beginReceipt(Device &dev)
{
    dev.removeValue(KeyCharges);
    dev.removeValue(KeyDiscounts);
}

// Registers the item in a receipt of the type, opening one when none is open; a receipt of
// another type is refused.
int registerItem(Call &c, int checkType, const LegacyItem &it)
{
    Device &dev = c.dev;
    const int operation = receipt::operationOf(checkType);
    const int open = receipt::openOperation(dev);
    if (open && open != operation)
        return rc::Unsupported;
    if (!open) {
        if (const int code = receipt::openReceipt(c, checkType))
            return code;
        beginReceipt(dev);
    }
    receipt::ItemInput in;
    in.type = operation;
    in.rate = rateOf(it);
    in.department = it.department;
    in.quantity = it.quantity;
    in.price = it.price;
    in.name = it.name;
    in.ware = it.wareCode;
    return receipt::addItem(c, in);
}

// An item operation on the item the properties give; an unknown ware or a bad value is refused.
int withItem(Call &c, const std::function<int(const LegacyItem &)> &operation)
{
    LegacyItem it;
    if (!readItem(c, it, c.get<double>(Prop::Quantity)))
        return rc::BadParams;
    if (!frame(c, it) || !validItem(it))
        return rc::BadParams;
    return operation(it);
}

int item(Call &c, int checkType)
{
    return withItem(c, [&](const LegacyItem &it) { return registerItem(c, checkType, it); });
}

int stornoItem(Call &c, const LegacyItem &it)
{
    if (!receipt::openOperation(c.dev))
        return rc::Unsupported;
    // Only what an item of the receipt holds.
    if (!receipt::storno(c.dev, {it.department, rateOf(it), it.price, it.quantity, it.wareCode}))
        return rc::BadParams;
    return rc::Ok;
}

int storno(Call &c)
{
    return withItem(c, [&](const LegacyItem &it) { return stornoItem(c, it); });
}

// A charge or discount of Summ1 on the subtotal, or the storno of one.
int adjust(Call &c, bool charge, bool reverse)
{
    Device &dev = c.dev;
    const qint64 sum = kopecks(c.get<Currency>(Prop::Summ1));
    c.note("Summ1", qint64(sum));
    if (!c.putField(sum, Field::Money))
        return rc::BadParams;
    if (!receipt::openOperation(dev))
        return rc::Unsupported;
    if (sum <= 0)
        return rc::BadParams;
    const QString &key = charge ? KeyCharges : KeyDiscounts;
    const qint64 given = dev.value(key, 0).toLongLong();
    if (reverse && sum > given)
        return rc::BadParams;
    static const char *const captions[2][2] = {{"СКИДКА", "СТОРНО СКИДКИ"}, {"НАДБАВКА", "СТОРНО НАДБАВКИ"}};
    const qint64 delta = (charge != reverse) ? sum : -sum;
    if (!receipt::adjustTotal(dev, delta, QString::fromUtf8(captions[charge][reverse])))
        return rc::BadParams;
    dev.setValue(key, given + (reverse ? -sum : sum));
    return rc::Ok;
}

enum class Closing { Plain, Kpk, Extended, Bel };

// The control-code text of a closed receipt: its document number and six digits of its sign.
QString kpkText(const fiscal::Document &d)
{
    return QStringLiteral("%1 #%2").arg(d.number, 8, 10, QLatin1Char('0')).arg(d.fiscalSign % 1000000, 6, 10, QLatin1Char('0'));
}

int close(Call &c, Closing kind)
{
    Device &dev = c.dev;
    receipt::Closing in;
    const int payments = kind == Closing::Extended ? 16 : 4;
    for (int i = 0; i < payments; ++i) {
        in.pay[i] = kopecks(c.get<Currency>(TKestrel::SummProp(i + 1)));
        if (!c.putField(in.pay[i], Field::Money))
            return rc::BadParams;
    }
    const double percent = c.get<double>(Prop::DiscountOnCheck);
    c.note("DiscountOnCheck", percent);
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return rc::BadParams;
    if (!receipt::openOperation(dev))
        return rc::Unsupported;
    in.discount = std::llround(double(receipt::receiptTotal(dev)) * percent / 100.0);
    if (kind == Closing::Bel) {
        const qint64 discount = kopecks(c.get<Currency>(Prop::DiscountValue));
        const qint64 charge = kopecks(c.get<Currency>(Prop::ChargeValue));
        if (discount < 0 || charge < 0)
            return rc::BadParams;
        in.discount += discount - charge;
    } else {
        in.text = c.getText(Prop::StringForPrinting);
    }
    fiscal::Document d;
    in.document = &d;
    if (const int code = receipt::closeReceipt(c, in))
        return code;
    dev.removeValue(KeyCharges);
    dev.removeValue(KeyDiscounts);
    if (kind == Closing::Kpk) {
        const QString kpk = kpkText(d);
        c.set<QString>(Prop::KPKStr, kpk);
        fiscal::printLines(dev, {QStringLiteral("КПК: ") + kpk});
    }
    return rc::Ok;
}

// Operation types 0..3 register an excisable item of that receipt type, 16..19 take one back.
int excisable(Call &c)
{
    const int type = c.getInt(Prop::OperationType);
    const int exciseCode = c.getInt(Prop::ExciseCode);
    const QString barcode = c.getText(Prop::BarCode);
    c.put8(quint8(type));
    c.put16(quint16(exciseCode));
    c.note("OperationType", type);
    c.note("ExciseCode", exciseCode);
    if (!((type >= 0 && type <= 3) || (type >= 16 && type <= 19)) || exciseCode < 0)
        return rc::BadParams;
    LegacyItem it;
    readPlain(c, it);
    if (!frame(c, it) || !validItem(it))
        return rc::BadParams;
    const bool reverse = type >= 16;
    if (reverse && receipt::openOperation(c.dev) != receipt::operationOf(type & 3))
        return rc::Unsupported;
    if (const int code = reverse ? stornoItem(c, it) : registerItem(c, type & 3, it))
        return code;
    fiscal::printLines(c.dev, {QStringLiteral("АКЦИЗ: %1 ШК: %2").arg(exciseCode).arg(barcode)});
    return rc::Ok;
}

} // namespace

void registerLegacyReceiptOps(Engine &e)
{
    e.add(Op::Sale, [](Call &c) { return item(c, 0); });
    e.add(Op::SaleEx, [](Call &c) { return item(c, 0); });
    e.add(Op::Buy, [](Call &c) { return item(c, 1); });
    e.add(Op::ReturnSale, [](Call &c) { return item(c, 2); });
    e.add(Op::ReturnBuy, [](Call &c) { return item(c, 3); });
    e.add(Op::Storno, storno);
    e.add(Op::Charge, [](Call &c) { return adjust(c, true, false); });
    e.add(Op::StornoCharge, [](Call &c) { return adjust(c, true, true); });
    e.add(Op::Discount, [](Call &c) { return adjust(c, false, false); });
    e.add(Op::StornoDiscount, [](Call &c) { return adjust(c, false, true); });
    e.add(Op::CloseCheck, [](Call &c) { return close(c, Closing::Plain); });
    e.add(Op::CloseCheckWithKPK, [](Call &c) { return close(c, Closing::Kpk); });
    e.add(Op::CloseCheckEx, [](Call &c) { return close(c, Closing::Extended); });
    e.add(Op::CloseCheckBel, [](Call &c) { return close(c, Closing::Bel); });
    e.add(Op::ExcisableOperation, excisable);
    // The register has a beeper and nothing else to do for it.
    e.add(Op::Beep, [](Call &) { return int(rc::Ok); });
    // A register without an FN knows only the older receipt commands.
    for (Op op : {Op::OpenCheckNDS20, Op::FNOperation, Op::FNCloseCheckEx})
        e.wrap(op, [](Handler fnOp) {
            return [fnOp](Call &c) { return fiscalmemory::isLegacy(c.dev) ? int(rc::Unsupported) : fnOp(c); };
        });
    // A receipt opened by OpenCheck starts its own charges and discounts too.
    e.wrap(Op::OpenCheck, [](Handler inner) {
        return [inner](Call &c) {
            const int code = inner(c);
            if (code == rc::Ok)
                beginReceipt(c.dev);
            return code;
        };
    });
}

} // namespace kestrel::emu
