// Receipts and correction receipts: opening, items with their computed sums and taxes, the
// subtotal, closing with payments, taxes and rounding into an FN document, and cancelling.
//
// A register without an FN closes the same receipts on its fiscal memory's shift: no FN
// document, the registers and the shift totals alone (fiscalized or not, as its shifts open).
//
// The open receipt is the register's open document: its document-level tags and the tags
// bound to the last item (EmuTags) are collected there; the items (EmuFnReceiptItems) and the
// running totals are kept in the key-value area under "receipt.".

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuFiscalMemory.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuFnReceiptItems.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "kestrel/emulator/EmuReports.h"
#include "kestrel/emulator/EmuTextPrint.h"
#include "kestrel/emulator/EmuTlv.h"
#include "kestrel/emulator/EmuWares.h"

#include <cmath>

namespace kestrel::emu::fiscal {

namespace {

using receipt::kopecks;
using receipt::money;

const QString KeyOperation = QStringLiteral("receipt.operation"); // 1..4
const QString KeyNds20 = QStringLiteral("receipt.nds20");
const QString KeyTotal = QStringLiteral("receipt.total");
const QString KeyLines = QStringLiteral("receipt.lines");
const QString KeyPaperStart = QStringLiteral("receipt.paperStart"); // paper line before the receipt
// Largest receipt body the FN takes: a document's length field has 16 bits.
constexpr int kMaxReceiptBytes = 32000;

QString keyTax(int rate) { return QStringLiteral("receipt.tax%1").arg(rate); }
QString keyBase(int rate) { return QStringLiteral("receipt.base%1").arg(rate); }
QString keyDepartment(int department) { return QStringLiteral("receipt.dept%1").arg(department); }
constexpr int kDepartments = 16;

enum ItemTag : int {
    TagItem = 1059,
    TagItemName = 1030,
    TagItemPrice = 1079,
    TagItemQuantity = 1023,
    TagItemSum = 1043,
    TagItemRate = 1199,
    TagItemTax = 1200,
    TagItemPaymentType = 1214,
    TagItemKind = 1212,
    TagMeasure = 2108,
    TagFraction = 1291,
    TagNumerator = 1293,
    TagDenominator = 1294,
    TagAssignedStatus = 2110,
    TagOperationType = 1054,
    TagTotal = 1020,
    TagCash = 1031,
    TagElectronic = 1081,
    TagPrepaid = 1215,
    TagCredit = 1216,
    TagExchange = 1217,
    TagTaxSystem = 1055,
};

// The register's tax rates 1..10: the percentage (-1 without tax), the FFD rate code and the
// tag of the receipt's sum for that rate (0: only printed). Rates 1 and 5 are 20 % in a
// receipt opened with the 20 % variant.
struct Rate
{
    int percent;
    int ffdCode;
    int totalTag;
};
const Rate kRates[10] = {{22, 1, 1102}, {10, 2, 1103}, {0, 5, 1104}, {-1, 6, 1105}, {22, 3, 1106},
                         {10, 4, 1107}, {5, 7, 0},     {7, 8, 0},     {5, 9, 0},     {7, 10, 0}};
const char *const kRateNames[10] = {"НДС 22%",    "НДС 10%", "НДС 0%", "БЕЗ НДС",  "НДС 22/122",
                                    "НДС 10/110", "НДС 5%",  "НДС 7%", "НДС 5/105", "НДС 7/107"};

QString rateName(int rate, bool nds20)
{
    if (nds20 && rate == 1)
        return QStringLiteral("НДС 20%");
    if (nds20 && rate == 5)
        return QStringLiteral("НДС 20/120");
    return QString::fromUtf8(kRateNames[rate - 1]);
}

const char *const kOperationNames[4] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};

qint64 kv(Device &dev, const QString &key) { return dev.value(key, 0).toLongLong(); }
void addKv(Device &dev, const QString &key, qint64 v) { dev.setValue(key, kv(dev, key) + v); }

QByteArray u8(int v) { return QByteArray(1, char(v & 0xFF)); }

// The operation type of a receipt type code as OpenCheck takes it (0 sale, 1 purchase,
// 2 sale return, 3 purchase return).
int operationOf(int checkType)
{
    static const int map[4] = {1, 3, 2, 4};
    return checkType >= 0 && checkType < 4 ? map[checkType] : 0;
}

bool receiptOpen(Device &dev)
{
    const auto doc = dev.openDocument();
    return doc && (doc->type == DocReceipt || doc->type == DocCorrectionReceipt);
}

void clearReceipt(Device &dev)
{
    for (const QString &k : {KeyOperation, KeyNds20, KeyTotal, KeyLines, KeyPaperStart})
        dev.removeValue(k);
    items::clear(dev);
    for (int r = 1; r <= 10; ++r) {
        dev.removeValue(keyTax(r));
        dev.removeValue(keyBase(r));
    }
    for (int d = 0; d <= kDepartments; ++d) {
        dev.removeValue(keyDepartment(d));
        dev.removeValue(keyDepartment(d) + QStringLiteral(".items"));
    }
}

// The open receipt as the register's accumulators take it.
receipt::Tally tallyOf(Device &dev, int operation, bool correction, qint64 total, const std::array<qint64, 16> &pay,
                       qint64 change)
{
    receipt::Tally t;
    t.operation = operation;
    t.correction = correction;
    t.total = total;
    t.pay = pay;
    t.pay[0] -= change;
    for (int r = 1; r <= 10; ++r)
        t.taxes[r - 1] = kv(dev, keyTax(r));
    for (int d = 0; d <= kDepartments; ++d) {
        t.departments[d] = kv(dev, keyDepartment(d));
        t.departmentItems[d] = int(kv(dev, keyDepartment(d) + QStringLiteral(".items")));
    }
    t.wares = wares::receiptSums(dev, operation);
    return t;
}

// The receipt as the accumulating registers take it (department 0 counts as 1).
registers::ReceiptFacts registerFacts(const receipt::Tally &t)
{
    registers::ReceiptFacts r;
    r.operation = t.operation;
    r.correction = t.correction;
    r.total = t.total;
    r.payments = t.pay;
    for (int i = 0; i < 6; ++i)
        r.taxes[i] = t.taxes[i];
    for (int d = 0; d <= kDepartments; ++d) {
        const int slot = qMax(0, d - 1);
        r.departments[slot] += t.departments[d];
        r.departmentItems[slot] += t.departmentItems[d];
    }
    return r;
}

// A closed receipt joins the shift's accumulators that the X and Z reports print, under its
// operation (a correction receipt's apart from the receipts').
void addToShiftTotals(Call &c, const receipt::Tally &t, const Document &d)
{
    using namespace reports;
    Device &dev = c.dev;
    const int kept = t.correction ? t.operation + CorrectionOperations : t.operation;
    for (int dep = 0; dep <= kDepartments; ++dep)
        if (const qint64 sum = t.departments[dep])
            reports::addToShiftTotals(dev, Department, kept, dep, sum);
    for (int r = 1; r <= 10; ++r)
        if (const qint64 tax = t.taxes[r - 1])
            reports::addToShiftTotals(dev, Tax, kept, r, tax);
    for (const auto &[code, sum] : t.wares)
        reports::addToShiftTotals(dev, Ware, kept, code, sum);
    reports::addToShiftTotals(dev, OperationRegister, kept, kept, t.total);
    reports::addToShiftTotals(dev, Hour, kept, d.when.time().hour(), t.total);
    if (const auto op = operatorFor(dev, c.getInt(Prop::Password)))
        reports::addToShiftTotals(dev, Cashier, kept, *op, t.total);
}

// The printed lines of the receipt so far (the key-value area keeps text, one line a row).
QStringList receiptLines(Device &dev)
{
    const QString text = dev.value(KeyLines).toString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// A receipt reaches the paper as it is built, so text printed between its items stays where
// it was printed; the lines are kept for the copy of the whole receipt.
void addLines(Device &dev, const QStringList &lines)
{
    for (const QString &line : lines)
        dev.print(line, 1);
    dev.setValue(KeyLines, (receiptLines(dev) + lines).join(QLatin1Char('\n')));
}

int openWith(Call &c, int checkType, bool correction, bool nds20)
{
    Fn fn(c.dev);
    const bool fiscalMemory = fiscalmemory::isLegacy(c.dev);
    if (c.dev.openDocument() || (fiscalMemory && correction))
        return rc::Unsupported;
    if ((!fiscalMemory && !fiscalModeOpen(fn.s)) || fn.s.currentDoc != StNone)
        return FnWrongState;
    const int operation = operationOf(checkType);
    if (!operation)
        return rc::BadParams;
    if (!fiscalMemory && archiveFull(fn))
        return FnResourceExhausted;
    // A receipt in a closed shift opens the next shift first, as the register's first
    // receipt of a day does.
    if (fn.s.sessionState == 0) {
        if (!fiscalMemory) {
            openShift(fn);
        } else if (const int code = fiscalmemory::openLegacyShift(c.dev)) {
            return code;
        } else {
            fn.s = fn.store.state();
        }
    }
    clearReceipt(c.dev);
    wares::beginReceipt(c.dev);
    c.dev.beginDocument(correction ? DocCorrectionReceipt : DocReceipt);
    c.dev.setValue(KeyOperation, operation);
    c.dev.setValue(KeyNds20, nds20);
    c.dev.setValue(KeyPaperStart, textprint::lastPaperId(c.dev));
    addLines(c.dev, {QString::fromUtf8(correction ? "КАССОВЫЙ ЧЕК КОРРЕКЦИИ" : "КАССОВЫЙ ЧЕК"),
                     QString::fromUtf8(kOperationNames[operation - 1])});
    fn.s.currentDoc = correction ? StCorrectionReceipt : StReceipt;
    fn.save();
    return rc::Ok;
}

int openReceipt(Call &c, bool correction, bool nds20)
{
    const int checkType = c.getInt(Prop::CheckType);
    c.put8(quint8(checkType));
    c.note("CheckType", checkType);
    return openWith(c, checkType, correction, nds20);
}

// The rate's percentage in the open receipt (a 20 % receipt keeps 20 for the 22 % rates).
int percentOf(Device &dev, int rate)
{
    const int percent = kRates[rate - 1].percent;
    return dev.value(KeyNds20).toBool() && percent == 22 ? 20 : percent;
}

// The tax included in a sum at the rate.
qint64 taxOf(Device &dev, int rate, qint64 sum)
{
    const int percent = percentOf(dev, rate);
    return percent > 0 ? (sum * percent + (100 + percent) / 2) / (100 + percent) : 0;
}

int addItemWith(Call &c, const receipt::ItemInput &in)
{
    Device &dev = c.dev;
    if (!receiptOpen(dev))
        return rc::Unsupported;
    const int type = in.type;
    const int rate = in.rate;
    const int paymentType = in.paymentType;
    const int kind = in.kind;
    const int status = in.status;
    const int measure = in.measure;
    const double quantity = in.quantity;
    const qint64 price = in.price;
    const QString &name = in.name;
    // An item belongs to the receipt's own operation.
    if (type != dev.value(KeyOperation).toInt() || rate < 1 || rate > 10 || paymentType < 1 || paymentType > 7
        || kind < 1 || kind > 33 || kind == 28 || kind == 29 || measure < 0 || measure > 255 || status < 0
        || status > 255 || price < 0 || price > MoneyMax || !std::isfinite(quantity) || quantity <= 0 || quantity > 1e9
        || in.department < 0 || in.department > kDepartments)
        return rc::BadParams;

    // The FN keeps at most 128 characters of a name; the paper shows it whole.
    QByteArray item = tlv(TagItemName, toCp866(name.left(128))) + tlv(TagItemPrice, vln(quint64(price)));
    std::optional<qint64> cost;
    double units = quantity;
    if (in.divisional) {
        const auto part = items::fraction(in.numerator, in.denominator);
        if (!part)
            return rc::BadParams;
        cost = items::sumAt(price, *part);
        units = double(part->num) / double(part->den);
        item += tlv(TagFraction, tlv(TagNumerator, vln(part->num)) + tlv(TagDenominator, vln(part->den)));
        item += tlv(TagItemQuantity, fvln(units));
    } else {
        // The FN holds six decimals of a quantity, and checks the sum against them.
        const items::Ratio held = items::ofQuantity(quantity);
        if (!held.num)
            return rc::BadParams;
        cost = items::sumAt(price, held);
        item += tlv(TagItemQuantity, items::quantityValue(qint64(held.num)));
    }
    if (in.sum)
        cost = *in.sum;
    // The item's sum and the receipt's total stay in the money range.
    if (!cost || *cost < 0 || *cost > MoneyMax - kv(dev, KeyTotal))
        return rc::BadParams;
    const qint64 sum = *cost;
    const bool nds20 = dev.value(KeyNds20).toBool();
    const int percent = percentOf(dev, rate);
    qint64 tax = taxOf(dev, rate, sum);
    if (in.tax)
        tax = *in.tax;
    if (tax < 0 || tax > sum)
        return rc::BadParams;
    item += tlv(TagItemSum, vln(quint64(sum)));
    const ReceiptForms forms(dev);
    if (forms(TagItemRate))
        item += tlv(TagItemRate, u8(kRates[rate - 1].ffdCode));
    if (percent > 0 && forms(TagItemTax))
        item += tlv(TagItemTax, vln(quint64(tax)));
    item += tlv(TagItemPaymentType, u8(paymentType));
    if (forms(TagItemKind))
        item += tlv(TagItemKind, u8(kind));
    item += tlv(TagMeasure, u8(measure));
    if (status)
        item += tlv(TagAssignedStatus, u8(status));

    const auto doc = dev.openDocument();
    if (doc->tlv.size() + doc->itemTlv.size() + items::size(dev) + item.size() > kMaxReceiptBytes)
        return rc::FnTlvTooLarge;
    if (in.ware >= 0 && !wares::addToWare(dev, in.ware, type, sum))
        return rc::BadParams;
    items::Item it;
    it.tlv = item;
    it.known = true;
    it.department = in.department;
    it.rate = rate;
    it.ware = in.ware;
    it.price = price;
    it.quantity = units;
    it.fraction = in.divisional;
    it.sum = sum;
    it.tax = tax;
    it.taxGiven = in.tax.has_value();
    items::add(dev, it);
    addKv(dev, KeyTotal, sum);
    addKv(dev, keyTax(rate), tax);
    addKv(dev, keyBase(rate), sum);
    addKv(dev, keyDepartment(in.department), sum);
    addKv(dev, keyDepartment(in.department) + QStringLiteral(".items"), 1);
    addLines(dev, {name, QStringLiteral("%1 x %2 = %3").arg(quantity).arg(money(price).toString(2), money(sum).toString(2)),
                   rateName(rate, nds20) + QStringLiteral(" = ") + money(tax).toString(2)});
    return rc::Ok;
}

int addItem(Call &c)
{
    receipt::ItemInput in;
    in.type = c.getInt(Prop::CheckType);
    in.rate = c.getInt(Prop::Tax1);
    in.paymentType = c.getInt(Prop::PaymentTypeSign);
    in.kind = c.getInt(Prop::PaymentItemSign);
    in.status = c.getInt(Prop::ProductAssignedStatus);
    in.measure = c.getInt(Prop::MeasureUnit);
    in.department = c.getInt(Prop::Department);
    in.quantity = c.get<double>(Prop::Quantity);
    in.price = kopecks(c.get<Currency>(Prop::Price));
    in.name = c.getText(Prop::StringForPrinting);
    in.divisional = c.get<bool>(Prop::DivisionalQuantity);
    in.numerator = c.getText(Prop::Numerator);
    in.denominator = c.getText(Prop::Denominator);
    if (c.get<bool>(Prop::Summ1Enabled))
        in.sum = kopecks(c.get<Currency>(Prop::Summ1));
    if (c.get<bool>(Prop::TaxValueEnabled))
        in.tax = kopecks(c.get<Currency>(Prop::TaxValue));
    c.note("CheckType", in.type);
    c.note("Tax1", in.rate);
    c.note("PaymentItemSign", in.kind);
    c.put8(quint8(in.type));
    // A price the frame cannot carry is refused before it is sent.
    if (!c.putField(in.price, Field::Money))
        return rc::BadParams;
    c.putBytes(toCp866(in.name.left(128)));
    return addItemWith(c, in);
}

// What is left of an item the storno took some of: its quantity, sum and tax at its rate.
void setItemSum(Device &dev, items::Item &it, qint64 sum)
{
    it.sum = sum;
    it.tax = taxOf(dev, it.rate, sum);
    it.tlv = items::withValues(it.tlv, {{TagItemSum, vln(quint64(sum))},
                                        {TagItemTax, vln(quint64(it.tax))},
                                        {TagItemQuantity, items::quantityValue(qint64(items::ofQuantity(it.quantity).num))}});
}

// The receipt's rounding, discounts and charges go into its items, in proportion to their
// sums, so the items add up to the total and their taxes, departments and wares follow; each
// item's price times its quantity stays its sum (items::spreadOver). The lines say what each
// changed item became, and the result's description names an item whose tax, given by the
// operator, had to be recomputed. Items an older program added keep their sums. False when
// the items cannot carry it to the kopeck.
bool spreadIntoItems(Call &c, int operation, qint64 total, QStringList &lines)
{
    Device &dev = c.dev;
    qint64 counted = 0;
    for (int d = 0; d <= kDepartments; ++d)
        counted += kv(dev, keyDepartment(d));
    QList<items::Item> list = items::load(dev);
    qint64 weight = 0;
    for (const items::Item &it : std::as_const(list))
        weight += it.known ? it.sum : 0;
    const auto changes = items::spreadOver(list, qMin(counted - total, weight),
                                           [&dev](int rate, qint64 sum) { return taxOf(dev, rate, sum); });
    if (!changes) {
        c.detail = QStringLiteral("скидка не раскладывается по позициям: цена маркированного товара не даёт его суммы, "
                                  "а остаток взять некому");
        return false;
    }
    const bool nds20 = dev.value(KeyNds20).toBool();
    QStringList recomputed;
    for (const items::Change &ch : *changes) {
        const items::Item &it = ch.lines.first();
        qint64 sum = 0;
        qint64 tax = 0;
        for (const items::Item &line : ch.lines) {
            sum += line.sum;
            tax += line.tax;
        }
        const qint64 share = ch.sumBefore - sum;
        addKv(dev, keyTax(it.rate), tax - ch.taxBefore);
        addKv(dev, keyBase(it.rate), -share);
        addKv(dev, keyDepartment(it.department), -share);
        if (it.ware >= 0)
            wares::addToWare(dev, it.ware, operation, -share);
        lines << QStringLiteral("ПОЗИЦИЯ %1: %2 %3 = %4")
                     .arg(ch.position + 1)
                     .arg(share > 0 ? QStringLiteral("СКИДКА") : QStringLiteral("НАДБАВКА"), money(qAbs(share)).toString(2),
                          money(sum).toString(2));
        if (ch.lines.size() > 1)
            for (const items::Item &line : ch.lines)
                lines << QStringLiteral("%1 x %2 = %3")
                             .arg(line.quantity)
                             .arg(money(line.price).toString(2), money(line.sum).toString(2));
        lines << rateName(it.rate, nds20) + QStringLiteral(" = ") + money(tax).toString(2);
        if (ch.taxRecomputed)
            recomputed << QString::number(ch.position + 1);
    }
    if (!recomputed.isEmpty())
        c.detail = QStringLiteral("НДС позиций %1 пересчитан по ставке: заданный больше их суммы после скидки")
                       .arg(recomputed.join(QStringLiteral(", ")));
    items::save(dev, list);
    return true;
}

int subtotal(Call &c)
{
    if (!receiptOpen(c.dev))
        return rc::Unsupported;
    const qint64 total = kv(c.dev, KeyTotal);
    c.set<Currency>(Prop::Summ1, money(total));
    return c.replyField(total, Field::Money) ? int(rc::Ok) : int(rc::BadParams);
}

const Prop kSumms[16] = {Prop::Summ1,  Prop::Summ2,  Prop::Summ3,  Prop::Summ4,  Prop::Summ5,  Prop::Summ6,
                         Prop::Summ7,  Prop::Summ8,  Prop::Summ9,  Prop::Summ10, Prop::Summ11, Prop::Summ12,
                         Prop::Summ13, Prop::Summ14, Prop::Summ15, Prop::Summ16};
const Prop kTaxValues[10] = {Prop::TaxValue1, Prop::TaxValue2, Prop::TaxValue3, Prop::TaxValue4, Prop::TaxValue5,
                             Prop::TaxValue6, Prop::TaxValue7, Prop::TaxValue8, Prop::TaxValue9, Prop::TaxValue10};

int closeWith(Call &c, const receipt::Closing &in)
{
    Fn fn(c.dev);
    Device &dev = c.dev;
    if (!receiptOpen(dev))
        return rc::Unsupported;
    const bool fiscalMemory = fiscalmemory::isLegacy(dev);
    // A receipt closes with an item: before the first one, or once storno took back every
    // item, the closing is out of sequence (the FN's "other state"; a register without an FN
    // answers for its own mode). The receipt stays open, so it can still take items or be
    // cancelled.
    if (items::count(dev) == 0)
        return fiscalMemory ? int(rc::Unsupported) : int(FnWrongState);
    const int operation = dev.value(KeyOperation).toInt();
    const bool correction = dev.openDocument()->type == DocCorrectionReceipt;
    const std::array<qint64, 16> &pay = in.pay;
    for (const qint64 p : pay)
        if (p < 0)
            return rc::BadParams;
    const qint64 rounding = in.rounding;
    const qint64 total = kv(dev, KeyTotal) - rounding - in.discount;
    if (rounding < 0 || rounding > 99 || total < 0 || total > MoneyMax)
        return rc::BadParams;
    const auto reg = fn.store.lastRegistration(fn.s);
    // Without a tax system of its own the receipt takes the first one registered.
    const int taxSystem = in.taxSystem < 0 && reg ? (reg->taxType & -reg->taxType) : in.taxSystem;
    // One tax system, and one the register was registered with; a fiscal memory keeps none.
    if (!fiscalMemory && (taxSystem <= 0 || (taxSystem & (taxSystem - 1)) || !reg || !(reg->taxType & taxSystem)))
        return 25;
    qint64 nonCash = 0;
    for (int i = 1; i < 16; ++i)
        nonCash += pay[i];
    if (pay[0] + nonCash < total)
        return rc::PaymentsBelowTotal;
    if (nonCash > total)
        return rc::NonCashAboveTotal;
    const qint64 change = pay[0] + nonCash - total;
    const qint64 cashKept = pay[0] - change;
    if (!receipt::drawerAfter(dev, operation, cashKept))
        return rc::NoCash;

    const bool nds20 = dev.value(KeyNds20).toBool();
    const bool addTaxes = in.addTaxes;
    items::finishCurrent(dev);
    QStringList itemLines;
    if (!spreadIntoItems(c, operation, total, itemLines))
        return rc::BadParams;
    qint64 electronic = 0;
    for (int i = 1; i < 13; ++i)
        electronic += pay[i];
    QByteArray tags = tlv(TagOperationType, u8(operation)) + items::finished(dev);
    tags += tlv(TagTotal, vln(quint64(total))) + tlv(TagCash, vln(quint64(cashKept)))
        + tlv(TagElectronic, vln(quint64(electronic))) + tlv(TagPrepaid, vln(quint64(pay[13])))
        + tlv(TagCredit, vln(quint64(pay[14]))) + tlv(TagExchange, vln(quint64(pay[15])));
    QStringList lines = receiptLines(dev);
    // A receipt opened by an older program kept its lines for the closing.
    const int printed = dev.value(KeyPaperStart).isValid() ? int(lines.size()) : 0;
    lines << QStringLiteral("ИТОГ = %1").arg(money(total).toString(2));
    if (rounding)
        lines << QStringLiteral("ОКРУГЛЕНИЕ = %1").arg(money(rounding).toString(2));
    if (in.discount > 0)
        lines << QStringLiteral("СКИДКА = %1").arg(money(in.discount).toString(2));
    if (in.discount < 0)
        lines << QStringLiteral("НАДБАВКА = %1").arg(money(-in.discount).toString(2));
    lines << itemLines;
    for (int r = 1; r <= 10; ++r) {
        if (r > 6 && !addTaxes)
            continue;
        const qint64 given = in.taxValues[r - 1];
        const qint64 base = kv(dev, keyBase(r));
        const qint64 tax = given ? given : kv(dev, keyTax(r));
        if (!base && !given)
            continue;
        // Without a tax amount of its own the FFD keeps the turnover of the rate.
        const qint64 value = (r == 3 || r == 4) ? base : tax;
        if (kRates[r - 1].totalTag)
            tags += tlv(kRates[r - 1].totalTag, vln(quint64(value)));
        lines << QStringLiteral("СУММА %1 = %2").arg(rateName(r, nds20), money(value).toString(2));
    }
    tags += tlv(TagTaxSystem, u8(taxSystem));
    // The correction type the operator sent stands in for the register's own.
    if (correction && !hasTag(dev.openDocument()->tlv, TagCorrectionType))
        tags += tlv(TagCorrectionType, u8(0));
    lines << QStringLiteral("НАЛИЧНЫМИ = %1").arg(money(pay[0]).toString(2))
          << QStringLiteral("БЕЗНАЛИЧНЫМИ = %1").arg(money(electronic).toString(2));
    if (change)
        lines << QStringLiteral("СДАЧА = %1").arg(money(change).toString(2));
    const QString &text = in.text;
    if (!text.isEmpty())
        lines << text;

    if (!fiscalMemory && dev.openDocument()->tlv.size() + tags.size() > kMaxReceiptBytes)
        return rc::FnTlvTooLarge;
    clearPending(fn.s);
    fn.s.receiptNumber += 1;
    Document d;
    d.type = correction ? DocCorrectionReceipt : DocReceipt;
    d.operationType = operation;
    d.sum = money(total);
    d.sessionNumber = fn.s.sessionNumber;
    d.registrationIndex = fn.s.registrationCount;
    if (fiscalMemory) {
        d = fiscalmemory::closeReceipt(dev, d);
    } else {
        dev.appendDocumentTlv(tags);
        d = finish(fn, d, reg);
    }
    fn.save();
    const receipt::Tally tally = tallyOf(dev, operation, correction, total, pay, change);
    clearReceipt(dev);
    receipt::count(c, tally, d);
    // Table 17, row 1, field 12 chooses the requisites printed: bit 6 leaves out the FNS
    // site, bit 14 prints the receipt and shift numbers.
    const quint32 mask = quint32(dev.tableValue(17, 1, 12).toLongLong());
    if (mask & (1u << 14))
        lines << QStringLiteral("ЧЕК: %1 СМЕНА: %2").arg(fn.s.receiptNumber).arg(fn.s.sessionNumber);
    if (fiscalMemory) {
        lines << QStringLiteral("ДОК: %1").arg(d.number);
    } else {
        if (!(mask & (1u << 6)))
            lines << QStringLiteral("САЙТ ФНС: %1").arg(dev.tableValue(18, 1, 13).toString());
        lines << QStringLiteral("ФД: %1 ФП: %2").arg(d.number).arg(signText(d.fiscalSign));
    }
    receipt::printDocument(dev, lines, printed);
    c.set<Currency>(Prop::Change, money(change));
    outputDocument(c, d);
    if (in.document)
        *in.document = d;
    return rc::Ok;
}

int closeReceipt(Call &c)
{
    receipt::Closing in;
    for (int i = 0; i < 16; ++i) {
        in.pay[i] = kopecks(c.get<Currency>(kSumms[i]));
        if (!c.putField(in.pay[i], Field::Money))
            return rc::BadParams;
    }
    in.rounding = c.getInt(Prop::RoundingSumm);
    in.taxSystem = c.getInt(Prop::TaxType);
    c.note("TaxType", in.taxSystem);
    for (int r = 0; r < 10; ++r)
        in.taxValues[r] = kopecks(c.get<Currency>(kTaxValues[r]));
    in.addTaxes = c.get<bool>(Prop::AddTaxesEnabled);
    in.text = c.getText(Prop::StringForPrinting);
    return closeWith(c, in);
}

// Row of the system administrator in the password table.
constexpr int kSysAdminRow = 30;

int adminCancel(Call &c)
{
    const int password = c.getInt(Prop::SysAdminPassword);
    c.putSecret(littleEndian(quint32(password), 4));
    if (c.dev.tableValue(2, kSysAdminRow, 1).toLongLong() != password)
        return rc::WrongPassword;
    if (!c.dev.openDocument())
        return rc::Unsupported;
    receipt::cancelOpen(c.dev);
    return rc::Ok;
}

// The operator's cancel: refused when no receipt is open.
int cancelCheck(Call &c)
{
    if (!receiptOpen(c.dev))
        return rc::Unsupported;
    receipt::cancelOpen(c.dev);
    return rc::Ok;
}

} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu::receipt {

void cancelOpen(Device &dev)
{
    fiscal::Fn fn(dev);
    if (fiscal::receiptOpen(dev))
        registers::addCancelled(dev, fiscal::kv(dev, fiscal::KeyTotal));
    dev.cancelDocument();
    fiscal::clearReceipt(dev);
    fiscal::clearPending(fn.s);
    fn.save();
    printDocument(dev, {QStringLiteral("ЧЕК АННУЛИРОВАН")});
}

int openReceipt(Call &c, int checkType) { return fiscal::openWith(c, checkType, false, false); }
int addItem(Call &c, const ItemInput &item) { return fiscal::addItemWith(c, item); }
int closeReceipt(Call &c, const Closing &closing) { return fiscal::closeWith(c, closing); }

std::optional<qint64> drawerAfter(Device &dev, int operation, qint64 cash)
{
    const qint64 after = drawer(dev) + ((operation == 1 || operation == 4) ? cash : -cash);
    return after < 0 ? std::nullopt : std::optional<qint64>(after);
}

void count(Call &c, const Tally &t, const fiscal::Document &d)
{
    fiscal::addToShiftTotals(c, t, d);
    setDrawer(c.dev, drawerAfter(c.dev, t.operation, t.pay[0]).value_or(0));
    registers::addReceipt(c.dev, fiscal::registerFacts(t));
}

int operationOf(int checkType) { return fiscal::operationOf(checkType); }

bool receiptOpen(Device &dev) { return fiscal::receiptOpen(dev); }

int openOperation(Device &dev) { return fiscal::receiptOpen(dev) ? dev.value(fiscal::KeyOperation).toInt() : 0; }

qint64 receiptTotal(Device &dev) { return fiscal::kv(dev, fiscal::KeyTotal); }

std::optional<qint64> paperStart(Device &dev)
{
    const QVariant v = dev.value(fiscal::KeyPaperStart);
    return fiscal::receiptOpen(dev) && v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

std::optional<qint64> storno(Device &dev, const StornoInput &in)
{
    using namespace fiscal;
    constexpr double kEpsilon = 1e-9;
    if (in.rate < 1 || in.rate > 10 || in.price < 0 || !(in.quantity > 0))
        return std::nullopt;
    QList<items::Item> list = items::load(dev);
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        items::Item &it = list[i];
        if (!it.known || it.department != in.department || it.rate != in.rate || it.price != in.price
            || (in.ware >= 0 && it.ware != in.ware) || it.quantity < in.quantity - kEpsilon)
            continue;
        const double left = it.quantity - in.quantity;
        const bool whole = left < kEpsilon;
        // A divisional quantity goes back whole.
        if (!whole && it.fraction)
            continue;
        const qint64 sum = whole ? 0 : items::sumAt(in.price, items::ofQuantity(left)).value_or(0);
        const qint64 taken = it.sum - sum;
        if (taken < 0 || taken > kv(dev, KeyTotal))
            continue;
        const qint64 tax = it.tax;
        const int ware = it.ware;
        if (whole) {
            addKv(dev, keyDepartment(in.department) + QStringLiteral(".items"), -1);
            list.removeAt(i);
        } else {
            it.quantity = left;
            setItemSum(dev, it, sum);
        }
        addKv(dev, KeyTotal, -taken);
        addKv(dev, keyDepartment(in.department), -taken);
        addKv(dev, keyBase(in.rate), -taken);
        addKv(dev, keyTax(in.rate), (whole ? 0 : list[i].tax) - tax);
        if (ware >= 0)
            wares::addToWare(dev, ware, dev.value(KeyOperation).toInt(), -taken);
        items::save(dev, list);
        addLines(dev, {QStringLiteral("СТОРНО = %1").arg(money(taken).toString(2))});
        return taken;
    }
    return std::nullopt;
}

bool adjustTotal(Device &dev, qint64 delta, const QString &caption)
{
    using namespace fiscal;
    const qint64 after = kv(dev, KeyTotal) + delta;
    if (after < 0 || after > MoneyMax)
        return false;
    addKv(dev, KeyTotal, delta);
    addLines(dev, {QStringLiteral("%1 = %2").arg(caption, money(qAbs(delta)).toString(2))});
    return true;
}

} // namespace kestrel::emu::receipt

namespace kestrel::emu {

void registerFnReceiptOps(Engine &e)
{
    using namespace fiscal;
    e.add(Op::OpenCheck, [](Call &c) { return openReceipt(c, false, false); });
    e.add(Op::OpenCheckNDS20, [](Call &c) { return openReceipt(c, false, true); });
    e.add(Op::FNOpenCheckCorrection, [](Call &c) { return openReceipt(c, true, false); });
    e.add(Op::FNOpenCheckCorrectionNDS20, [](Call &c) { return openReceipt(c, true, true); });
    e.add(Op::FNOperation, addItem);
    e.add(Op::CheckSubTotal, subtotal);
    e.add(Op::FNCloseCheckEx, closeReceipt);
    e.add(Op::SysAdminCancelCheck, adminCancel, {.needsPassword = false});
    e.add(Op::CancelCheck, cancelCheck);
}

} // namespace kestrel::emu
