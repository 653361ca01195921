#pragma once
// The items of the open receipt: each item's TLV as the document will hold it, and beside it
// what the register keeps of the item (department, rate, ware, price, quantity, sum, tax), so
// a storno, the closing's rounding or a discount changes the item and every sum that counted
// it alike. Kept in the key-value area with the rest of the receipt.

#include "kestrel/emulator/EmuDevice.h"

#include <QList>
#include <QPair>

#include <functional>
#include <optional>

namespace kestrel::emu::fiscal::items {

struct Item
{
    QByteArray tlv;      // the value of its 1059; the current item's without the tags bound to it
    bool current = false; // the last item, which still collects bound tags
    bool known = false;   // false for an item added by an older program: only its TLV is kept
    int department = 0;
    int rate = 4; // the register's tax rate 1..10
    int ware = -1; // sold by this ware code, -1 not
    qint64 price = 0;
    double quantity = 1;
    bool fraction = false; // a divisional quantity (numerator and denominator)
    qint64 sum = 0;
    qint64 tax = 0;
    bool taxGiven = false; // the operator's own tax, not the rate's
};

QList<Item> load(Device &dev);
// Writes the items back; a current item no longer in the list takes its bound tags with it.
void save(Device &dev, const QList<Item> &items);
// The new item becomes the current one and the open document counts it; the one before is
// finished with its bound tags.
void add(Device &dev, const Item &item);
// Moves the tags bound to the current item into it and the item among the finished ones.
void finishCurrent(Device &dev);
// The finished items as the document holds them (1059 TLVs).
QByteArray finished(Device &dev);
// Bytes the items take so far (the bound tags of the current one not counted).
qint64 size(Device &dev);
int count(Device &dev);
void clear(Device &dev);

// The amount split in proportion to the weights: the shares add up to it exactly, and none
// is larger in size than its weight while the amount is not larger than their sum. Weights
// that are all zero leave the whole amount to the last.
QList<qint64> spread(qint64 amount, const QList<qint64> &weights);
// The item's TLV with the values of the given tags replaced; a tag it lacks stays absent.
QByteArray withValues(const QByteArray &item, const QList<QPair<int, QByteArray>> &values);

// A quantity as a fraction num/den: a divisional quantity as the FN holds it (numerator and
// denominator of up to eight bytes), any other in millionths, the FN's six decimals.
struct Ratio
{
    quint64 num = 1;
    quint64 den = 1;
};
constexpr qint64 Millionths = 1000000;
Ratio ofQuantity(double quantity);
// A divisional quantity as the FN takes it: numerator and denominator whole numbers of up to
// eight bytes, a part of one unit (the numerator from 1 up to the denominator); nullopt for
// any other text.
std::optional<Ratio> fraction(const QString &numerator, const QString &denominator);
// The item's quantity: its numerator and denominator when it holds them.
Ratio ratioOf(const Item &it);
// Price times quantity, rounded to the kopeck (halves up), as the FN checks an item's sum;
// nullopt past the money range.
std::optional<qint64> sumAt(qint64 price, Ratio quantity);
// The FN's FVLN of a quantity in millionths, without trailing zeros.
QByteArray quantityValue(qint64 millionths);

// What the spread made of one item: its lines, one or (split where one price cannot carry its
// share) two at prices a kopeck apart, each its price times its quantity.
struct Change
{
    qsizetype position = 0; // of the item in the receipt before the spread, from 0
    qint64 sumBefore = 0;
    qint64 taxBefore = 0;
    bool taxRecomputed = false; // the operator's tax no longer fitted the lower sum
    QList<Item> lines;
};
// Takes the amount (a charge when negative) off the items an older program did not add, in
// proportion to their sums; taxOf gives the tax of a sum at a rate. A marked item stays one
// line: what its one price cannot carry goes on to the items that can be split. The items are
// replaced by their lines; nullopt, items unchanged, when no item can carry the rest.
std::optional<QList<Change>> spreadOver(QList<Item> &items, qint64 amount,
                                        const std::function<qint64(int rate, qint64 sum)> &taxOf);

} // namespace kestrel::emu::fiscal::items
