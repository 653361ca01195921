// The cash drawer and what is kept between receipts: cash in and out, the non-clearable sums,
// the copy of the last document, continued printing, and the FN's tag dictionary.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuRegisters.h"

namespace kestrel::emu::receipt {

namespace {

const QString KeyDrawer = QStringLiteral("cash.drawer");
const QString KeyLastPrinted = QStringLiteral("print.last");
QString keyNonClearable(int op) { return QStringLiteral("fn.nonclearable%1").arg(op); }

} // namespace

qint64 kopecks(Currency value)
{
    const qint64 u = value.units();
    return (u >= 0 ? u + 50 : u - 50) / 100;
}

Currency money(qint64 kopecks) { return Currency::fromUnits(kopecks * 100); }

qint64 drawer(Device &dev) { return dev.value(KeyDrawer, 0).toLongLong(); }
void setDrawer(Device &dev, qint64 kopecks) { dev.setValue(KeyDrawer, kopecks); }

std::array<qint64, 4> nonClearable(Device &dev)
{
    std::array<qint64, 4> r{};
    for (int op = 1; op <= 4; ++op)
        r[op - 1] = dev.value(keyNonClearable(op), 0).toLongLong();
    return r;
}

void addNonClearable(Device &dev, int operationType, qint64 kopecks)
{
    const QString key = keyNonClearable(operationType);
    dev.setValue(key, dev.value(key, 0).toLongLong() + kopecks);
}

void printDocument(Device &dev, const QStringList &lines)
{
    fiscal::printLines(dev, lines);
    dev.setValue(KeyLastPrinted, lines.join(QLatin1Char('\n')));
}

QStringList lastPrinted(Device &dev)
{
    const QString text = dev.value(KeyLastPrinted).toString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace kestrel::emu::receipt

namespace kestrel::emu {

namespace {

using namespace receipt;

int cashMove(Call &c, bool income)
{
    const qint64 sum = kopecks(c.get<Currency>(Prop::Summ1));
    c.put32(quint32(sum));
    c.note("Summ1", qint64(sum));
    if (c.dev.openDocument())
        return rc::Unsupported;
    if (sum <= 0)
        return rc::BadParams;
    const qint64 left = drawer(c.dev) + (income ? sum : -sum);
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
    const auto sums = nonClearable(c.dev);
    const Prop props[4] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4};
    for (int i = 0; i < 4; ++i) {
        c.set<Currency>(props[i], money(sums[i]));
        c.reply32(quint32(sums[i]));
    }
    return rc::Ok;
}

// The tags the FN knows: type in the driver's numbering (0 byte, 1 16-bit, 2 32-bit, 3 VLN,
// 5 bit field, 6 date and time, 7 text, 8 structure, 9 bytes, 11 FVLN) and the longest value.
struct TagInfo
{
    int tag;
    int type;
    int length;
    const char *description;
};

const TagInfo kTags[] = {
    {1005, 7, 256, "адрес оператора перевода"},
    {1008, 7, 64, "телефон или электронный адрес покупателя"},
    {1009, 7, 256, "адрес расчетов"},
    {1012, 6, 4, "дата, время"},
    {1016, 7, 12, "ИНН оператора перевода"},
    {1018, 7, 12, "ИНН пользователя"},
    {1020, 3, 6, "сумма расчета, указанного в чеке (БСО)"},
    {1021, 7, 64, "кассир"},
    {1023, 11, 8, "количество предмета расчета"},
    {1026, 7, 64, "наименование оператора перевода"},
    {1030, 7, 128, "наименование предмета расчета"},
    {1031, 3, 6, "сумма по чеку (БСО) наличными"},
    {1038, 2, 4, "номер смены"},
    {1040, 2, 4, "номер ФД"},
    {1043, 3, 6, "стоимость предмета расчета с учетом скидок и наценок"},
    {1044, 7, 24, "операция платежного агента"},
    {1054, 0, 1, "признак расчета"},
    {1055, 0, 1, "применяемая система налогообложения"},
    {1057, 0, 1, "признак агента"},
    {1059, 8, 1024, "предмет расчета"},
    {1073, 7, 19, "телефон платежного агента"},
    {1074, 7, 19, "телефон оператора по приему платежей"},
    {1075, 7, 19, "телефон оператора перевода"},
    {1079, 3, 6, "цена за единицу предмета расчета с учетом скидок и наценок"},
    {1081, 3, 6, "сумма по чеку (БСО) безналичными"},
    {1084, 8, 320, "дополнительный реквизит пользователя"},
    {1085, 7, 64, "наименование дополнительного реквизита пользователя"},
    {1086, 7, 256, "значение дополнительного реквизита пользователя"},
    {1102, 3, 6, "сумма НДС чека по ставке 20%"},
    {1103, 3, 6, "сумма НДС чека по ставке 10%"},
    {1104, 3, 6, "сумма расчета по чеку с НДС по ставке 0%"},
    {1105, 3, 6, "сумма расчета по чеку без НДС"},
    {1106, 3, 6, "сумма НДС чека по расч. ставке 20/120"},
    {1107, 3, 6, "сумма НДС чека по расч. ставке 10/110"},
    {1162, 9, 32, "код товара"},
    {1171, 7, 19, "телефон поставщика"},
    {1173, 0, 1, "тип коррекции"},
    {1191, 7, 64, "дополнительный реквизит предмета расчета"},
    {1192, 7, 16, "дополнительный реквизит чека (БСО)"},
    {1197, 7, 16, "единица измерения предмета расчета"},
    {1199, 0, 1, "ставка НДС"},
    {1200, 3, 6, "сумма НДС за предмет расчета"},
    {1212, 0, 1, "признак предмета расчета"},
    {1214, 0, 1, "признак способа расчета"},
    {1215, 3, 6, "сумма по чеку (БСО) предоплатой (зачетом аванса)"},
    {1216, 3, 6, "сумма по чеку (БСО) постоплатой (в кредит)"},
    {1217, 3, 6, "сумма по чеку (БСО) встречным предоставлением"},
    {1222, 0, 1, "признак агента по предмету расчета"},
    {1223, 8, 512, "данные агента"},
    {1224, 8, 512, "данные поставщика"},
    {1225, 7, 256, "наименование поставщика"},
    {1226, 7, 12, "ИНН поставщика"},
    {1227, 7, 256, "покупатель (клиент)"},
    {1228, 7, 12, "ИНН покупателя (клиента)"},
    {1229, 3, 6, "акциз"},
    {1230, 7, 3, "код страны происхождения товара"},
    {1231, 7, 32, "номер декларации на товар"},
    {1291, 8, 48, "дробное количество маркированного товара"},
    {1293, 3, 8, "числитель"},
    {1294, 3, 8, "знаменатель"},
    {2108, 0, 1, "мера количества предмета расчета"},
    {2110, 0, 1, "присвоенный статус товара"},
};

int getTagDescription(Call &c)
{
    const int tag = c.getInt(Prop::TagNumber);
    c.put16(quint16(tag));
    c.note("Tag", tag);
    for (const TagInfo &t : kTags) {
        if (t.tag != tag)
            continue;
        c.set<int>(Prop::TagType, t.type);
        c.set<int>(Prop::TagValueLength, t.length);
        c.set<QString>(Prop::TagDescription, QString::fromUtf8(t.description));
        c.reply8(quint8(t.type));
        c.reply16(quint16(t.length));
        return rc::Ok;
    }
    return rc::FnNoData;
}

} // namespace

void registerFnCashOps(Engine &e)
{
    e.add(Op::CashIncome, [](Call &c) { return cashMove(c, true); });
    e.add(Op::CashOutcome, [](Call &c) { return cashMove(c, false); });
    e.add(Op::RepeatDocument, repeatDocument);
    // Nothing of a document waits for paper in the emulated printer: continuing succeeds at once.
    e.add(Op::FNGetNonClearableSumm, getNonClearable);
    e.add(Op::FNGetTagDescription, getTagDescription);
}

} // namespace kestrel::emu
