// The open receipt's items and what the register keeps of each.

#include "kestrel/emulator/EmuFnReceiptItems.h"

#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QMap>

#include <algorithm>
#include <cstdlib>

namespace kestrel::emu::fiscal::items {

namespace {

constexpr int TagItem = 1059;
constexpr int TagPrice = 1079;
constexpr int TagQuantity = 1023;
constexpr int TagSum = 1043;
constexpr int TagTax = 1200;
constexpr int TagKind = 1212;
constexpr int TagFraction = 1291;
constexpr int TagNumerator = 1293;
constexpr int TagDenominator = 1294;
// What makes an item one of a kind: its marking code, product code, fraction or assigned status.
constexpr int kIdentityTags[] = {2000, 1162, 1163, TagFraction, 2110};
const QString KeyFinished = QStringLiteral("receipt.items"); // finished items, each a 1059
const QString KeyCurrent = QStringLiteral("receipt.item");   // the last item without its bound tags
// One line an item, in the items' order: "department rate ware price quantity fraction sum tax
// taxGiven" (an older program wrote no taxGiven). An open receipt of an older program has none
// for its first items.
const QString KeyRecords = QStringLiteral("receipt.itemRecords");

QString record(const Item &it)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(it.department)
        .arg(it.rate)
        .arg(it.ware)
        .arg(it.price)
        .arg(QString::number(it.quantity, 'g', 17))
        .arg(it.fraction ? 1 : 0)
        .arg(it.sum)
        .arg(it.tax)
        .arg(it.taxGiven ? 1 : 0);
}

bool fromRecord(const QString &line, Item &it)
{
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() != 8 && f.size() != 9)
        return false;
    it.department = f[0].toInt();
    it.rate = f[1].toInt();
    it.ware = f[2].toInt();
    it.price = f[3].toLongLong();
    it.quantity = f[4].toDouble();
    it.fraction = f[5] == QLatin1String("1");
    it.sum = f[6].toLongLong();
    it.tax = f[7].toLongLong();
    it.taxGiven = f.value(8) == QLatin1String("1");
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

Ratio ratioOf(const Item &it)
{
    if (it.fraction) {
        for (const auto &[tag, whole] : tlvRun(it.tlv)) {
            if (tag != TagFraction)
                continue;
            Ratio r{0, 0};
            for (const auto &[part, bytes] : tlvRun(whole.mid(4))) {
                quint64 v = 0;
                for (qsizetype i = qMin<qsizetype>(bytes.size(), 12) - 1; i >= 4; --i)
                    v = (v << 8) | quint8(bytes[i]);
                if (part == TagNumerator)
                    r.num = v;
                else if (part == TagDenominator)
                    r.den = v;
            }
            if (r.num && r.den)
                return r;
        }
    }
    return ofQuantity(it.quantity);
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

namespace {

// A marked item (a marking or product code, a fraction, a status, a marked kind) is one
// item to the FN and is never split.
bool splittable(const Item &it)
{
    if (it.fraction)
        return false;
    for (const auto &[tag, whole] : tlvRun(it.tlv)) {
        if (std::find(std::begin(kIdentityTags), std::end(kIdentityTags), tag) != std::end(kIdentityTags))
            return false;
        if (tag == TagKind && whole.size() == 5 && quint8(whole[4]) >= 30)
            return false;
    }
    return true;
}

struct Line
{
    qint64 price;
    qint64 millionths; // 0: the item's own quantity
    qint64 sum;
};

// One price whose product with the quantity is the sum, else (an item that may be split, more
// than one unit) two prices a kopeck apart on parts of the quantity whose products add up to
// it, else the one price whose product comes nearest (the item as it is when none does).
QList<Line> linesAt(const Item &it, qint64 sum)
{
    using i128 = __int128;
    const Ratio q = ratioOf(it);
    if (!q.num || !q.den)
        return {{it.price, 0, it.sum}};
    const auto at = [](i128 price, Ratio r) { return price <= MoneyMax ? sumAt(qint64(price), r).value_or(-1) : -1; };
    const i128 nearest = (2 * i128(sum) * q.den + q.num) / (2 * i128(q.num));
    for (const i128 p : {nearest, nearest - 1, nearest + 1})
        if (at(p, q) == sum)
            return {{qint64(p), 0, sum}};
    const i128 below = i128(sum) * q.den / q.num;
    if (splittable(it) && q.den == quint64(Millionths) && q.num > quint64(Millionths) && below < MoneyMax) {
        // p x q1 + (p + 1) x q2 = sum exactly when q2 is what p x q falls short by; a step
        // of the quantity's own last decimal either way settles a half both lines round up.
        const qint64 whole = qint64(q.num);
        const qint64 shortBy = qint64(i128(sum) * Millionths - below * whole);
        qint64 step = 1;
        while (step < Millionths && whole % (step * 10) == 0)
            step *= 10;
        for (const qint64 d : {qint64(0), -step, step, -2 * step, 2 * step}) {
            const qint64 q2 = shortBy + d;
            if (q2 <= 0 || q2 >= whole)
                continue;
            const qint64 s1 = at(below, {quint64(whole - q2), quint64(Millionths)});
            const qint64 s2 = at(below + 1, {quint64(q2), quint64(Millionths)});
            if (s1 >= 0 && s2 >= 0 && s1 + s2 == sum)
                return {{qint64(below), whole - q2, s1}, {qint64(below) + 1, q2, s2}};
        }
    }
    const qint64 low = at(below, q);
    const qint64 high = at(below + 1, q);
    if (high >= 0 && (low < 0 || high - sum < sum - low))
        return {{qint64(below) + 1, 0, high}};
    if (low >= 0)
        return {{qint64(below), 0, low}};
    return {{it.price, 0, it.sum}};
}

} // namespace

std::optional<QList<Change>> spreadOver(QList<Item> &items, qint64 amount,
                                        const std::function<qint64(int, qint64)> &taxOf)
{
    QList<qsizetype> known;
    QList<qint64> weights;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].known) {
            known << i;
            weights << items[i].sum;
        }
    }
    if (amount == 0 || known.isEmpty())
        return QList<Change>();
    const QList<qint64> shares = spread(amount, weights);
    // Marked items first, so what their one price cannot carry goes on to the others.
    QList<qsizetype> order;
    for (qsizetype k = 0; k < known.size(); ++k)
        order << k;
    std::stable_partition(order.begin(), order.end(), [&](qsizetype k) { return !splittable(items[known[k]]); });
    QMap<qsizetype, Change> changed;
    qint64 carry = 0;
    for (const qsizetype k : std::as_const(order)) {
        const Item &it = items[known[k]];
        const qint64 want = it.sum - shares[k] + carry;
        if (want == it.sum)
            continue;
        const QList<Line> lines = linesAt(it, qMax<qint64>(want, 0));
        qint64 sum = 0;
        for (const Line &l : lines)
            sum += l.sum;
        carry = want - sum;
        if (sum == it.sum)
            continue;
        Change ch;
        ch.position = known[k];
        ch.sumBefore = it.sum;
        ch.taxBefore = it.tax;
        // The operator's tax stays while the item's sum still holds it.
        const bool keepTax = it.taxGiven && it.tax <= sum;
        ch.taxRecomputed = it.taxGiven && !keepTax;
        QList<qint64> lineSums;
        for (const Line &l : lines)
            lineSums << l.sum;
        const QList<qint64> keptTaxes = spread(it.tax, lineSums);
        for (qsizetype n = 0; n < lines.size(); ++n) {
            Item line = it;
            line.current = it.current && n == 0;
            line.price = lines[n].price;
            line.sum = lines[n].sum;
            line.tax = keepTax ? keptTaxes[n] : taxOf(it.rate, line.sum);
            line.taxGiven = keepTax;
            QList<QPair<int, QByteArray>> values{{TagPrice, vln(quint64(line.price))},
                                                 {TagSum, vln(quint64(line.sum))},
                                                 {TagTax, vln(quint64(line.tax))}};
            if (lines[n].millionths) {
                line.quantity = double(lines[n].millionths) / Millionths;
                values.append({TagQuantity, quantityValue(lines[n].millionths)});
            }
            line.tlv = withValues(it.tlv, values);
            ch.lines << line;
        }
        changed.insert(known[k], ch);
    }
    if (carry != 0)
        return std::nullopt;
    QList<Item> result;
    for (qsizetype i = 0; i < items.size(); ++i)
        result << (changed.contains(i) ? changed[i].lines : QList<Item>{items[i]});
    items = result;
    return changed.values();
}

} // namespace kestrel::emu::fiscal::items
