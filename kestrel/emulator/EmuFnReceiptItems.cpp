// The open receipt's items and what the register keeps of each.

#include "kestrel/emulator/EmuFnReceiptItems.h"

#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTlv.h"

#include <cstdlib>

namespace kestrel::emu::fiscal::items {

namespace {

constexpr int TagItem = 1059;
const QString KeyFinished = QStringLiteral("receipt.items"); // finished items, each a 1059
const QString KeyCurrent = QStringLiteral("receipt.item");   // the last item without its bound tags
// One line an item, in the items' order: "department rate ware price quantity fraction sum tax".
// An open receipt of an older program has none for its first items.
const QString KeyRecords = QStringLiteral("receipt.itemRecords");

QString record(const Item &it)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(it.department)
        .arg(it.rate)
        .arg(it.ware)
        .arg(it.price)
        .arg(QString::number(it.quantity, 'g', 17))
        .arg(it.fraction ? 1 : 0)
        .arg(it.sum)
        .arg(it.tax);
}

bool fromRecord(const QString &line, Item &it)
{
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() != 8)
        return false;
    it.department = f[0].toInt();
    it.rate = f[1].toInt();
    it.ware = f[2].toInt();
    it.price = f[3].toLongLong();
    it.quantity = f[4].toDouble();
    it.fraction = f[5] == QLatin1String("1");
    it.sum = f[6].toLongLong();
    it.tax = f[7].toLongLong();
    it.known = true;
    return true;
}

QStringList records(Device &dev)
{
    const QString text = dev.value(KeyRecords).toString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The tags bound to the current item belong to it alone.
void dropBoundTags(Device &dev)
{
    if (const auto doc = dev.openDocument()) {
        Stmt q = dev.sql("UPDATE documents SET item_tlv = x'' WHERE number = ?1");
        q.bind(1, doc->number);
        q.exec();
    }
}

} // namespace

QList<Item> load(Device &dev)
{
    QList<Item> r;
    for (const auto &[tag, whole] : tlvRun(dev.value(KeyFinished).toByteArray()))
        if (tag == TagItem)
            r.append(Item{whole.mid(4)});
    const QByteArray current = dev.value(KeyCurrent).toByteArray();
    if (!current.isEmpty())
        r.append(Item{current, true});
    // Records are kept for the newest items; older ones came first.
    const QStringList lines = records(dev);
    const qsizetype first = r.size() - lines.size();
    for (qsizetype i = qMax<qsizetype>(0, first); i < r.size(); ++i)
        fromRecord(lines[i - first], r[i]);
    return r;
}

void save(Device &dev, const QList<Item> &items)
{
    QByteArray done;
    QByteArray current;
    QStringList lines;
    for (const Item &it : items) {
        if (it.current)
            current = it.tlv;
        else
            done += tlv(TagItem, it.tlv);
        if (it.known)
            lines << record(it);
    }
    if (current.isEmpty() && !dev.value(KeyCurrent).toByteArray().isEmpty())
        dropBoundTags(dev);
    dev.setValue(KeyFinished, done);
    if (current.isEmpty())
        dev.removeValue(KeyCurrent);
    else
        dev.setValue(KeyCurrent, current);
    dev.setValue(KeyRecords, lines.join(QLatin1Char('\n')));
}

void finishCurrent(Device &dev)
{
    const auto doc = dev.openDocument();
    const QByteArray item = dev.value(KeyCurrent).toByteArray();
    if (!doc || item.isEmpty())
        return;
    dev.setValue(KeyFinished, dev.value(KeyFinished).toByteArray() + tlv(TagItem, item + doc->itemTlv));
    dev.removeValue(KeyCurrent);
    dropBoundTags(dev);
}

void add(Device &dev, const Item &item)
{
    finishCurrent(dev);
    dev.addDocumentItem(QByteArray());
    dev.setValue(KeyCurrent, item.tlv);
    const QStringList lines = records(dev);
    dev.setValue(KeyRecords, (lines + QStringList{record(item)}).join(QLatin1Char('\n')));
}

QByteArray finished(Device &dev) { return dev.value(KeyFinished).toByteArray(); }

qint64 size(Device &dev) { return finished(dev).size() + dev.value(KeyCurrent).toByteArray().size(); }

int count(Device &dev)
{
    int n = dev.value(KeyCurrent).toByteArray().isEmpty() ? 0 : 1;
    for (const auto &t : tlvRun(finished(dev)))
        n += t.first == TagItem ? 1 : 0;
    return n;
}

void clear(Device &dev)
{
    for (const QString &k : {KeyFinished, KeyCurrent, KeyRecords})
        dev.removeValue(k);
}

QList<qint64> spread(qint64 amount, const QList<qint64> &weights)
{
    QList<qint64> shares;
    __int128 whole = 0;
    for (const qint64 w : weights)
        whole += w;
    // Each share is the rounded running proportion less the ones before, so rounding never
    // loses or adds a kopeck.
    __int128 running = 0;
    qint64 before = 0;
    const qint64 size = std::llabs(amount);
    for (const qint64 w : weights) {
        running += w;
        const qint64 upTo = whole > 0 ? qint64((2 * __int128(size) * running + whole) / (2 * whole)) : 0;
        shares.append((amount < 0 ? -1 : 1) * (upTo - before));
        before = upTo;
    }
    // Nothing to weigh by: the last takes it all.
    if (whole <= 0 && !shares.isEmpty())
        shares.last() = amount;
    return shares;
}

QByteArray withValues(const QByteArray &item, const QList<QPair<int, QByteArray>> &values)
{
    QByteArray out;
    QByteArray rest;
    for (const auto &[tag, whole] : tlvRun(item, &rest)) {
        QByteArray next = whole;
        for (const auto &[t, value] : values)
            if (t == tag)
                next = tlv(tag, value);
        out += next;
    }
    return out + rest;
}

Ratio ofQuantity(double quantity) { return {quint64(std::llround(quantity * Millionths)), quint64(Millionths)}; }

std::optional<Ratio> fraction(const QString &numerator, const QString &denominator)
{
    const auto part = [](const QString &text) -> quint64 {
        const QString digits = text.trimmed();
        for (const QChar ch : digits)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return 0;
        return digits.toULongLong(); // 0 when empty or past eight bytes
    };
    const Ratio r{part(numerator), part(denominator)};
    return r.num && r.num <= r.den ? std::optional<Ratio>(r) : std::nullopt;
}

std::optional<qint64> sumAt(qint64 price, Ratio quantity)
{
    using u128 = unsigned __int128;
    if (price < 0 || price > MoneyMax || !quantity.den)
        return std::nullopt;
    const u128 sum = (2 * u128(price) * quantity.num + quantity.den) / (2 * u128(quantity.den));
    return sum <= u128(MoneyMax) ? std::optional<qint64>(qint64(sum)) : std::nullopt;
}

QByteArray quantityValue(qint64 millionths)
{
    int decimals = 6;
    while (decimals > 0 && millionths % 10 == 0) {
        millionths /= 10;
        --decimals;
    }
    return QByteArray(1, char(decimals)) + vln(quint64(millionths));
}

} // namespace kestrel::emu::fiscal::items
