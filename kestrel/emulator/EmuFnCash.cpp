// The cash drawer and what is kept between receipts: cash in and out, the non-clearable sums
// (the registers keep them), the copy of the last document, continued printing, and the FN's
// tag dictionary.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuFnTags.h"
#include "kestrel/emulator/EmuRegisters.h"

namespace kestrel::emu::receipt {

namespace {

// Both values live in the device's key-value settings; the drawer is a whole number of kopecks.
const QString KeyDrawer = QStringLiteral("cash.drawer");
const QString KeyLastPrinted = QStringLiteral("print.last");

} // namespace

// Rounds halves away from zero, from units of 1/10000 to hundredths: 123450 units become 1235, and
// 123449 become 1234. The sign test is needed because integer division truncates towards zero;
// adding 50 to -123450 would give -1234 instead of -1235.
qint64 kopecks(Currency value)
{
    const qint64 u = value.units();
    return (u >= 0 ? u + 50 : u - 50) / 100;
}

Currency money(qint64 kopecks) { return Currency::fromUnits(kopecks * 100); }

qint64 drawer(Device &dev) { return dev.value(KeyDrawer, 0).toLongLong(); }
void setDrawer(Device &dev, qint64 kopecks) { dev.setValue(KeyDrawer, kopecks); }

// Skips the lines already on paper but remembers the full list, so a later copy is complete.
void printDocument(Device &dev, const QStringList &lines, int alreadyPrinted)
{
    fiscal::printLines(dev, lines.mid(alreadyPrinted));
    dev.setValue(KeyLastPrinted, lines.join(QLatin1Char('\n')));
}

QStringList lastPrinted(Device &dev)
{
    const QString text = dev.value(KeyLastPrinted).toString();
    // Splitting an empty string would give one empty line, and repeatDocument could no longer tell
    // that there is nothing to repeat.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace kestrel::emu::receipt

namespace kestrel::emu {

namespace {

using namespace receipt;

// All refusals come before setDrawer, so a rejected move changes neither drawer nor registers and
// prints nothing.
int cashMove(Call &c, bool income)
{
    const qint64 sum = kopecks(c.get<Currency>(Prop::Summ1));
    c.note("Summ1", qint64(sum));
    if (!c.putField(sum, Field::Money))
        return rc::BadParams;
    if (c.dev.openDocument())
        return rc::Unsupported;
    // Tested after rounding: 40 units become 0 kopecks and are refused, 50 become 1 and pass.
    if (sum <= 0)
        return rc::BadParams;
    const qint64 left = drawer(c.dev) + (income ? sum : -sum);
    // Paying out exactly what the drawer holds is allowed and leaves 0.
    if (left < 0)
        return rc::NoCash;
    setDrawer(c.dev, left);
    registers::addCashMove(c.dev, income, sum, left);
    printDocument(c.dev, {income ? QStringLiteral("ВНЕСЕНИЕ") : QStringLiteral("ВЫПЛАТА"),
                          QStringLiteral("СУММА = %1").arg(money(sum).toString(2)),
                          QStringLiteral("НАЛИЧНЫХ В КАССЕ = %1").arg(money(left).toString(2))});
    return rc::Ok;
}

int repeatDocument(Call &c)
{
    const QStringList lines = lastPrinted(c.dev);
    if (lines.isEmpty())
        return rc::FnNoData;
    printDocument(c.dev, QStringList{QStringLiteral("КОПИЯ")} + lines);
    return rc::Ok;
}

int getNonClearable(Call &c)
{
    const auto sums = registers::nonClearable(c.dev);
    // The order pairs each property with the register sum of the same index.
    const Prop props[4] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4};
    for (int i = 0; i < 4; ++i) {
        c.set<Currency>(props[i], money(sums[i]));
        if (!c.replyField(sums[i], Field::Register))
            return rc::BadParams;
    }
    return rc::Ok;
}

int getTagDescription(Call &c)
{
    const int tag = c.getInt(Prop::TagNumber);
    // The tag goes into the request before the lookup, so an unknown tag is recorded too.
    c.put16(quint16(tag));
    c.note("Tag", tag);
    const fiscal::TagInfo *t = fiscal::tagInfo(tag);
    if (!t)
        return rc::FnNoData;
    const int type = fiscal::driverTagType(t->kind);
    c.set<int>(Prop::TagType, type);
    c.set<int>(Prop::TagValueLength, t->length);
    c.set<QString>(Prop::TagDescription, QString::fromUtf8(t->description));
    c.reply8(quint8(type));
    c.reply16(quint16(t->length));
    return rc::Ok;
}

} // namespace

void registerFnCashOps(Engine &e)
{
    // The flag alone separates the two operations; both share the same checks.
    e.add(Op::CashIncome, [](Call &c) { return cashMove(c, true); });
    e.add(Op::CashOutcome, [](Call &c) { return cashMove(c, false); });
    e.add(Op::RepeatDocument, repeatDocument);
    // Nothing of a document waits for paper in the emulated printer: continuing succeeds at once.
    e.add(Op::FNGetNonClearableSumm, getNonClearable);
    e.add(Op::FNGetTagDescription, getTagDescription);
}

} // namespace kestrel::emu
