// Notifications about sold marked goods: the queue, reading it block by block, confirming
// what was read, and the FN's marking work status. Counters live in the key-value area, so no
// answer counts the queue.

#include "kestrel/emulator/EmuFnNotify.h"

#include "common/Checksums.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuMarking.h"
#include "kestrel/emulator/EmuTlv.h"
#include "kestrel/ResultCodes.h"

#include <QDateTime>

namespace kestrel::emu::notify {

namespace {

// Number for the next notification. Confirming one doesn't lower it, so numbers aren't given out
// again.
const QString kNext = QStringLiteral("notify.next");
const QString kCount = QStringLiteral("notify.count");
// Total data size of the queue, kept in step by append and confirmRead; fillPercentage relies on
// it instead of reading the table.
const QString kBytes = QStringLiteral("notify.bytes");
const QString kBegun = QStringLiteral("notify.begun");
// The reading position is a notification number plus an offset into its data. It is stored in the
// device, so it survives from one call to the next.
const QString kPos = QStringLiteral("notify.pos");
const QString kOffset = QStringLiteral("notify.offset");
const QString kBlockSize = QStringLiteral("notify.blockSize");
const QString kCapacity = QStringLiteral("notify.capacity");

constexpr int DefaultBlockSize = 256;
constexpr int DefaultCapacity = 65536;
// Format of the notifications this register writes (bytes 0-1, passed through by readers).
const QByteArray kFormat = QByteArray::fromHex("0100");

const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS fn_notifications (number INTEGER PRIMARY KEY, data BLOB NOT NULL,"
    " created INTEGER NOT NULL);",
};

int kv(Device &dev, const QString &key, int def = 0) { return dev.value(key, def).toInt(); }

struct Stored
{
    quint32 number = 0;
    QByteArray data;
    qint64 created = 0;
};

// The first queued notification numbered at least from (the oldest for 0).
std::optional<Stored> firstFrom(Device &dev, quint32 from)
{
    // Takes the next number present, not just an exact match, so gaps left by confirmed
    // notifications are stepped over. With 5 and 7 queued, asking from 6 gives 7.
    Stmt q = dev.sql("SELECT number, data, created FROM fn_notifications WHERE number >= ?1 ORDER BY number LIMIT 1");
    q.bind(1, qint64(from));
    if (!q.next())
        return std::nullopt;
    return Stored{quint32(q.integer(0)), q.blob(1), q.integer(2)};
}

int sizeOf(const std::optional<Stored> &n) { return n ? int(n->data.size()) : 0; }

quint32 append(Device &dev, const QByteArray &data)
{
    // Numbers start at 1, because 0 stands for "no notification" in the answers and as the result
    // of addFromClosedReceipt.
    const quint32 number = quint32(qMax(1, kv(dev, kNext, 1)));
    dev.sql("INSERT INTO fn_notifications (number, data, created) VALUES (?1, ?2, ?3)")
        .bind(1, qint64(number))
        .bind(2, data)
        .bind(3, dev.now().toSecsSinceEpoch())
        .exec();
    // The three values must change together with the inserted row: the status answers take them as
    // they are and never recount the table.
    dev.setValue(kNext, number + 1);
    dev.setValue(kCount, kv(dev, kCount) + 1);
    dev.setValue(kBytes, kv(dev, kBytes) + int(data.size()));
    return number;
}

// The bounds belong to the upper category: 49 gives 0, 50 gives 1, 80 gives 2 and 90 gives 3.
int storageCategory(int percent) { return percent < 50 ? 0 : percent < 80 ? 1 : percent < 90 ? 2 : 3; }

// Puts the reading back to the start of the oldest notification, also when one was half read. An
// empty queue is no error here: the answer holds zeros, and it is readBlock that then reports
// FnNoData.
int beginRead(Call &c)
{
    Device &dev = c.dev;
    const auto oldest = firstFrom(dev, 0);
    c.set<int>(Prop::NotificationCount, kv(dev, kCount));
    c.set<int>(Prop::NotificationNumber, oldest ? int(oldest->number) : 0);
    c.set<int>(Prop::NotificationSize, sizeOf(oldest));
    c.reply16(quint16(kv(dev, kCount)));
    c.reply32(oldest ? oldest->number : 0);
    c.reply16(quint16(sizeOf(oldest)));
    dev.setValue(kBegun, true);
    dev.setValue(kPos, oldest ? oldest->number : 0);
    dev.setValue(kOffset, 0);
    return rc::Ok;
}

// Hands out one block and moves the stored position past it. It runs on from one notification to
// the next without waiting for a confirmation, until nothing is left at or above the position.
int readBlock(Call &c)
{
    Device &dev = c.dev;
    if (!dev.value(kBegun, false).toBool())
        return fiscal::FnWrongState;
    const quint32 pos = quint32(kv(dev, kPos));
    const auto n = firstFrom(dev, pos);
    if (!n)
        return fiscal::FnNoData;
    // The notification the position stood in may have been confirmed meanwhile.
    const int offset = n->number == pos ? kv(dev, kOffset) : 0;
    // The lower bound of 1 matters: with a block size of 0 each block would be empty and the
    // offset would never advance.
    const int blockSize = qMax(1, kv(dev, kBlockSize, DefaultBlockSize));
    const QByteArray block = n->data.mid(offset, blockSize);
    c.set<int>(Prop::NotificationNumber, int(n->number));
    c.set<int>(Prop::DataOffset, offset);
    c.set<int>(Prop::NotificationSize, int(n->data.size()));
    c.set<QByteArray>(Prop::DataBlock, block);
    c.reply32(n->number);
    c.reply16(quint16(offset));
    c.reply16(quint16(n->data.size()));
    c.replyBytes(block);
    // With 600 bytes and blocks of 256 the offsets are 0, 256 and 512, and the last block has 88
    // bytes. Data that ends exactly on a block boundary gets no empty block after it.
    const int next = offset + int(block.size());
    if (next >= n->data.size()) {
        // Standing past the number is also the mark that the notification was read whole;
        // messageState depends on it.
        dev.setValue(kPos, n->number + 1);
        dev.setValue(kOffset, 0);
    } else {
        dev.setValue(kPos, n->number);
        dev.setValue(kOffset, next);
    }
    return rc::Ok;
}

// Removes the oldest notification once the caller names it and gives the right checksum. The
// reading position stays as it is, since firstFrom steps over the deleted row.
int confirmRead(Call &c)
{
    Device &dev = c.dev;
    const quint32 number = quint32(c.getInt(Prop::NotificationNumber));
    const quint16 checksum = quint16(c.getInt(Prop::CheckSum));
    c.put32(number);
    c.put16(checksum);
    c.note("NotificationNumber", qint64(number));
    const auto oldest = firstFrom(dev, 0);
    // Confirmations go strictly in order: with 5 and 6 queued, confirming 6 fails until 5 has been
    // confirmed.
    if (!oldest || oldest->number != number)
        return fiscal::FnWrongState;
    // Bytes 2 and 3 hold the checksum itself and are left out, as in notificationData. The value
    // is computed anew from the data, so the stored checksum bytes play no part in the comparison.
    if (Crc16Msb(oldest->data.left(2) + oldest->data.mid(4)) != checksum)
        return fiscal::FnBadParameter;
    dev.sql("DELETE FROM fn_notifications WHERE number = ?1").bind(1, qint64(number)).exec();
    dev.setValue(kCount, kv(dev, kCount) - 1);
    dev.setValue(kBytes, qMax(0, kv(dev, kBytes) - int(oldest->data.size())));
    return rc::Ok;
}

// 0 no exchange, 1 a reading is under way, 2 the oldest was read whole and waits for its
// confirmation.
int messageState(Device &dev, const std::optional<Stored> &oldest)
{
    if (!oldest || !dev.value(kBegun, false).toBool())
        return 0;
    const quint32 pos = quint32(kv(dev, kPos));
    // With 5 as the oldest, beginRead sets the position to 5, which gives 1; its last block moves
    // it to 6, which gives 2. After 5 is confirmed and 6 becomes the oldest, the state is 1 again.
    return pos > oldest->number ? 2 : 1;
}

int exchangeStatus(Call &c)
{
    Device &dev = c.dev;
    const auto oldest = firstFrom(dev, 0);
    const int state = messageState(dev, oldest);
    c.set<int>(Prop::MessageState, state);
    c.set<int>(Prop::MessageCount, kv(dev, kCount));
    c.set<int>(Prop::MessageNumber, oldest ? int(oldest->number) : 0);
    // An empty queue reports a zero date in place of the creation time of the oldest notification.
    const TDateTime when = oldest ? TDateTime::fromQDateTime(QDateTime::fromSecsSinceEpoch(oldest->created))
                                  : TDateTime();
    fiscal::putDateTime(c, Prop::Date, Prop::Time, when);
    c.set<int>(Prop::FreeMemorySize, fillPercentage(dev));
    c.reply8(quint8(state));
    c.reply16(quint16(kv(dev, kCount)));
    c.reply32(oldest ? oldest->number : 0);
    c.reply8(quint8(fillPercentage(dev)));
    return rc::Ok;
}

int markingWorkStatus(Call &c)
{
    Device &dev = c.dev;
    // The variable may share its name with the namespace, because a name in front of :: is looked
    // up only among namespaces and types.
    const bool fiscal = fiscal::fiscalModeOpen(fiscal::FiscalStore(dev).state());
    const int percent = fillPercentage(dev);
    const int check = fiscal ? marking::checkState(dev) : 0;
    // The codes of the open receipt's items go into the notification its closing adds.
    int forming = 0;
    // Accepted codes not yet tied to an item have no positive item number and are not counted.
    for (const marking::AcceptedCode &code : marking::receiptCodes(dev))
        forming += code.item > 0 ? 1 : 0;
    c.set<int>(Prop::MCCheckStatus, check);
    c.set<int>(Prop::MCNotificationStatus, forming > 0 ? 1 : 0);
    // Bits: check a code, accept a result, form a notification, read notifications.
    c.set<int>(Prop::MCCommandFlags, fiscal ? 0x0F : 0);
    c.set<int>(Prop::MCCheckResultSavedCount, marking::savedResultCount(dev));
    c.set<int>(Prop::MCRealizationCount, forming);
    c.set<int>(Prop::MCStorageSize, storageCategory(percent));
    c.set<int>(Prop::MessageCount, kv(dev, kCount));
    c.reply8(quint8(check));
    c.reply8(quint8(storageCategory(percent)));
    c.reply16(quint16(kv(dev, kCount)));
    return rc::Ok;
}

} // namespace

int currentSize(Device &dev) { return sizeOf(firstFrom(dev, 0)); }

int fillPercentage(Device &dev)
{
    // The capacity is raised to at least 1 to avoid a division by zero, and the 64-bit product
    // below can't overflow. 16384 bytes of the default 65536 give 25; fractions are dropped and
    // the result stops at 100.
    const qint64 capacity = qMax(1, kv(dev, kCapacity, DefaultCapacity));
    return int(qMin<qint64>(100, qint64(kv(dev, kBytes)) * 100 / capacity));
}

// Layout: two bytes of format, two of checksum with the low byte first, then the body. The
// checksum covers the format and the body but not itself, and confirmRead has to compute it in the
// same way.
QByteArray notificationData(const QByteArray &body)
{
    const quint16 crc = Crc16Msb(kFormat + body);
    return kFormat + littleEndian(crc, 2) + body;
}

quint32 addFromClosedReceipt(Device &dev, const QList<QByteArray> &codes, quint32 documentNumber)
{
    if (codes.isEmpty())
        return 0;
    // Ten fixed bytes come first: document number, time in seconds and the number of codes. Codes
    // differ in length, so each follows its own two-byte length. Codes of 31 and 40 bytes make a
    // body of 10 + 33 + 42 = 85 bytes.
    QByteArray body = littleEndian(documentNumber, 4) + littleEndian(quint64(dev.now().toSecsSinceEpoch()), 4)
                     + littleEndian(quint64(codes.size()), 2);
    for (const QByteArray &code : codes)
        body += littleEndian(quint64(code.size()), 2) + code;
    return append(dev, notificationData(body));
}

quint32 seedNotification(const QByteArray &body, bool badChecksum, const QString &deviceId)
{
    quint32 number = 0;
    Control::withDevice(deviceId, [&](Device &dev) {
        QByteArray data = notificationData(body);
        // XOR with a nonzero value always changes the byte, so the stored checksum is sure to be
        // wrong while the format and the body stay intact.
        if (badChecksum)
            data[2] = char(data[2] ^ 0x5A);
        number = append(dev, data);
    });
    return number;
}

// The size is stored as given and limited only when readBlock uses it, so a change takes effect
// from the next block, even in the middle of a notification.
void setBlockSize(int bytes, const QString &deviceId)
{
    Control::withDevice(deviceId, [&](Device &dev) { dev.setValue(kBlockSize, bytes); });
}

// The capacity only scales the percentage and the category derived from it; append doesn't consult
// it.
void setStorageCapacity(int bytes, const QString &deviceId)
{
    Control::withDevice(deviceId, [&](Device &dev) { dev.setValue(kCapacity, bytes); });
}

QList<quint32> queued(const QString &deviceId)
{
    QList<quint32> r;
    Control::withDevice(deviceId, [&](Device &dev) {
        Stmt q = dev.sql("SELECT number FROM fn_notifications ORDER BY number");
        while (q.next())
            r.append(quint32(q.integer(0)));
    });
    return r;
}

QByteArray data(quint32 number, const QString &deviceId)
{
    QByteArray r;
    Control::withDevice(deviceId, [&](Device &dev) {
        // firstFrom may return a later notification when the number is gone, so the number is
        // compared before its data is taken; otherwise the result stays empty.
        if (const auto n = firstFrom(dev, number); n && n->number == number)
            r = n->data;
    });
    return r;
}

} // namespace kestrel::emu::notify

namespace kestrel::emu {

void registerFnNotifyOps(Engine &e)
{
    using namespace notify;
    e.schema(QStringLiteral("notify"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM fn_notifications;"); });
    const OpOptions query{false};
    e.add(Op::FNBeginReadNotifications, beginRead, query);
    e.add(Op::FNReadNotificationBlock, readBlock, query);
    e.add(Op::FNConfirmNotificationRead, confirmRead);
    e.add(Op::FNGetKMServerExchangeStatus, exchangeStatus, query);
    e.add(Op::FNGetMarkingCodeWorkStatus, markingWorkStatus, query);
    // A closed receipt with accepted codes adds its notification, in the closing's transaction.
    marking::onReceiptClosed([](Device &dev, const QList<marking::AcceptedCode> &codes, quint32 documentNumber) {
        QList<QByteArray> sold;
        for (const marking::AcceptedCode &code : codes)
            sold.append(code.code);
        // For a receipt without codes the list is empty and nothing is queued.
        addFromClosedReceipt(dev, sold, documentNumber);
    });
}

} // namespace kestrel::emu
