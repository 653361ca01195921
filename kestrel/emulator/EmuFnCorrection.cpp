// Correction receipts built in one command: opening the correction (so its basis tags can be
// sent into it), the form with every sum and the older form with one sum. A begun correction
// stays open until it is built or the document is cancelled.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu::fiscal {

namespace {

using receipt::kopecks;
using receipt::money;

// Set while a correction opened by FNBeginCorrectionReceipt waits for its build.
const QString KeyBegun = QStringLiteral("correction.begun");

enum CorrectionTag : int {
    TagCalculationSign = 1054,
    TagTaxSystem = 1055,
};

// The sums of the one-command form: property, its tag, the printed name, and where the
// register counts it: a payment type (0 cash .. 15) or a tax rate (1..10), -1 neither. The
// first twelve are FFD tags; the four sums of the 5 % and 7 % rates have no FFD tag of their
// own and are kept under the register's own numbers, only when AddTaxesEnabled is set.
struct SumField
{
    Prop prop;
    int tag;
    const char *name;
    bool additional;
    int payment;
    int taxRate;
};
const SumField kSums[] = {
    {Prop::Summ1, 1020, "ИТОГ", false, -1, -1},
    {Prop::Summ2, 1031, "НАЛИЧНЫМИ", false, 0, -1},
    {Prop::Summ3, 1081, "БЕЗНАЛИЧНЫМИ", false, 1, -1},
    {Prop::Summ4, 1215, "ПРЕДОПЛАТА", false, 13, -1},
    {Prop::Summ5, 1216, "ПОСТОПЛАТА", false, 14, -1},
    {Prop::Summ6, 1217, "ВСТРЕЧНОЕ ПРЕДОСТАВЛЕНИЕ", false, 15, -1},
    {Prop::Summ7, 1102, "СУММА НДС 22%", false, -1, 1},
    {Prop::Summ8, 1103, "СУММА НДС 10%", false, -1, 2},
    {Prop::Summ9, 1104, "СУММА С НДС 0%", false, -1, -1},
    {Prop::Summ10, 1105, "СУММА БЕЗ НДС", false, -1, -1},
    {Prop::Summ11, 1106, "СУММА НДС 22/122", false, -1, 5},
    {Prop::Summ12, 1107, "СУММА НДС 10/110", false, -1, 6},
    {Prop::Summ17, 1321, "СУММА НДС 5%", true, -1, 7},
    {Prop::Summ18, 1322, "СУММА НДС 7%", true, -1, 8},
    {Prop::Summ19, 1323, "СУММА НДС 5/105", true, -1, 9},
    {Prop::Summ20, 1324, "СУММА НДС 7/107", true, -1, 10},
};

QByteArray u8(int v) { return QByteArray(1, char(v & 0xFF)); }

const char *operationName(int sign)
{
    return sign == 1 ? "КОРРЕКЦИЯ ПРИХОДА" : "КОРРЕКЦИЯ РАСХОДА";
}

bool correctionBegun(Device &dev, const FnState &s)
{
    const auto doc = dev.openDocument();
    return s.currentDoc == StCorrectionReceipt && doc && doc->type == DocCorrectionReceipt && doc->items == 0
        && dev.value(KeyBegun).toBool();
}

// A new correction may start in the fiscal mode with an open shift and nothing else begun.
bool canOpen(Device &dev, const FnState &s)
{
    return fiscalModeOpen(s) && s.sessionState == 1 && s.currentDoc == StNone && !dev.openDocument();
}

int beginCorrection(Call &c)
{
    Fn fn(c.dev);
    if (!canOpen(c.dev, fn.s))
        return FnWrongState;
    c.dev.beginDocument(DocCorrectionReceipt);
    c.dev.setValue(KeyBegun, true);
    fn.s.currentDoc = StCorrectionReceipt;
    fn.save();
    return rc::Ok;
}

// The tax system must be one bit and one of the registered systems.
int checkTaxSystem(const std::optional<Registration> &reg, int taxType)
{
    if (taxType <= 0 || (taxType & (taxType - 1)) || !reg || !(reg->taxType & taxType))
        return FnBadParameter;
    return rc::Ok;
}

// Stores the correction with its tags (the basis tags sent into a begun one included), prints
// it, queues it for the OFD through the archive and counts it as every correction receipt is
// counted. Tally holds its operation (the calculation sign), total, payments and taxes.
int buildCorrection(Call &c, int correctionType, int taxType, const QByteArray &sumTags,
                    const QStringList &sumLines, receipt::Tally tally)
{
    Fn fn(c.dev);
    Device &dev = c.dev;
    const int sign = tally.operation;
    const bool begun = correctionBegun(dev, fn.s);
    if (!begun && !canOpen(dev, fn.s))
        return FnWrongState;
    const auto reg = fn.store.lastRegistration(fn.s);
    if (const int code = checkTaxSystem(reg, taxType))
        return code;
    if (!receipt::drawerAfter(dev, sign, tally.pay[0]))
        return rc::NoCash;
    if (!begun)
        dev.beginDocument(DocCorrectionReceipt);
    dev.removeValue(KeyBegun);
    fn.s.receiptNumber += 1;
    // A correction type sent as a tag into the begun document stands; otherwise it is added
    // (the older form knows none: 0, self-initiated).
    QByteArray tags = tlv(TagCalculationSign, u8(sign)) + tlv(TagTaxSystem, u8(taxType));
    if (!hasTag(dev.openDocument()->tlv, TagCorrectionType))
        tags += tlv(TagCorrectionType, u8(qMax(correctionType, 0)));
    dev.appendDocumentTlv(tags + sumTags);
    clearPending(fn.s);
    Document d;
    d.type = DocCorrectionReceipt;
    d.operationType = sign;
    d.sum = money(tally.total);
    d.sessionNumber = fn.s.sessionNumber;
    d.registrationIndex = fn.s.registrationCount;
    d = finish(fn, d, reg);
    fn.save();
    // Without items the whole sum stands in the first department, so the reports' totals by
    // operation hold it as they hold a correction closed item by item.
    tally.correction = true;
    tally.departments[1] = tally.total;
    receipt::count(c, tally, d);
    QStringList lines = {QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ"), QString::fromUtf8(operationName(sign))};
    lines << sumLines
          << QStringLiteral("ЧЕК: %1 СМЕНА: %2").arg(fn.s.receiptNumber).arg(fn.s.sessionNumber)
          << QStringLiteral("ФД: %1 ФП: %2").arg(d.number).arg(signText(d.fiscalSign));
    receipt::printDocument(dev, lines);
    c.set<int>(Prop::ReceiptNumber, fn.s.receiptNumber);
    outputDocument(c, d);
    return rc::Ok;
}

int buildCorrection2(Call &c)
{
    const int type = c.getInt(Prop::CorrectionType);
    const int sign = c.getInt(Prop::CalculationSign);
    const int taxType = c.getInt(Prop::TaxType);
    const bool addTaxes = c.get<bool>(Prop::AddTaxesEnabled);
    c.put8(quint8(type));
    c.put8(quint8(sign));
    c.note("CorrectionType", type);
    c.note("CalculationSign", sign);
    c.note("TaxType", taxType);
    if ((type != 0 && type != 1) || (sign != 1 && sign != 3))
        return FnBadParameter;
    QByteArray tags;
    QStringList lines;
    receipt::Tally tally;
    tally.operation = sign;
    for (const SumField &f : kSums) {
        if (f.additional && !addTaxes)
            continue;
        const qint64 value = kopecks(c.get<Currency>(f.prop));
        if (!c.putField(value, Field::Money))
            return FnBadParameter;
        if (f.prop == Prop::Summ1)
            tally.total = value;
        if (f.payment >= 0)
            tally.pay[f.payment] = value;
        if (f.taxRate > 0)
            tally.taxes[f.taxRate - 1] = value;
        tags += tlv(f.tag, vln(quint64(value)));
        lines << QStringLiteral("%1 = %2").arg(QString::fromUtf8(f.name), money(value).toString(2));
    }
    c.put8(quint8(taxType));
    return buildCorrection(c, type, taxType, tags, lines, tally);
}

// The older form: the total as cash, the calculation sign from CheckType, the first of the
// registered tax systems.
int buildCorrection1(Call &c)
{
    const int checkType = c.getInt(Prop::CheckType);
    const qint64 total = kopecks(c.get<Currency>(Prop::Summ1));
    c.put8(quint8(checkType));
    c.note("CheckType", checkType);
    if (!c.putField(total, Field::Money) || (checkType != 1 && checkType != 3))
        return FnBadParameter;
    int taxType = 0;
    {
        Fn fn(c.dev);
        if (const auto reg = fn.store.lastRegistration(fn.s))
            taxType = reg->taxType & -reg->taxType;
    }
    const QByteArray tags = tlv(1020, vln(quint64(total))) + tlv(1031, vln(quint64(total)));
    const QStringList lines = {QStringLiteral("ИТОГ = %1").arg(money(total).toString(2))};
    receipt::Tally tally;
    tally.operation = checkType;
    tally.total = total;
    tally.pay[0] = total;
    return buildCorrection(c, -1, taxType, tags, lines, tally);
}

} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFnCorrectionOps(Engine &e)
{
    using namespace fiscal;
    e.add(Op::FNBeginCorrectionReceipt, beginCorrection);
    e.add(Op::FNBuildCorrectionReceipt2, buildCorrection2);
    e.add(Op::FNBuildCorrectionReceipt, buildCorrection1);
}

} // namespace kestrel::emu
