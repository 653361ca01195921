// The FN's marking-code commands of FFD 1.2: the check of a code with its online answer,
// the recognition of a code, acceptance or refusal of the checked code, and the results kept
// for the items of a receipt.

#include "kestrel/emulator/EmuMarking.h"

#include "common/BinUtils.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuMarkingCodes.h"
#include "kestrel/emulator/EmuMarkingServer.h"
#include "kestrel/emulator/EmuOfdExchange.h"
#include "kestrel/emulator/EmuTlv.h"
#include "kestrel/ResultCodes.h"

#include <QDataStream>
#include <QIODevice>
#include <vector>

namespace kestrel::emu::marking {

namespace {

// FN answers of the marking commands.
constexpr int FnMissingData = 13;
constexpr int FnMarkingForbidden = 160;
constexpr int FnWrongSequence = 161;

constexpr int FfdCode12 = 4;
constexpr int WorkModeAutonomous = 0x02;
constexpr int NoAnswer = 255;
constexpr int TagMeasure = 2108;
constexpr int TagQuantity = 1023;
constexpr int TagMarkingCode = 2000;
constexpr int TagCheckResult = 2106;
constexpr int TagAssignedStatus = 2110;

const QString KeyState = QStringLiteral("mc.state");
const QString KeyChecked = QStringLiteral("mc.checked");
const QString KeyKept = QStringLiteral("mc.kept");
const QString KeyOnline = QStringLiteral("mc.online");

// A kept result and the receipt document its item belongs to (0 while unbound).
struct Kept
{
    AcceptedCode code;
    int document = 0;
};

std::vector<ReceiptClosedFn> &listeners()
{
    static std::vector<ReceiptClosedFn> fns;
    return fns;
}

QDataStream &operator<<(QDataStream &s, const AcceptedCode &a)
{
    return s << a.code << qint32(a.markingType) << qint32(a.itemStatus) << qint32(a.checkStatus) << qint32(a.item);
}

QDataStream &operator>>(QDataStream &s, AcceptedCode &a)
{
    qint32 type = 0, status = 0, check = 0, item = 0;
    s >> a.code >> type >> status >> check >> item;
    a.markingType = type;
    a.itemStatus = status;
    a.checkStatus = check;
    a.item = item;
    return s;
}

std::optional<AcceptedCode> checked(Device &dev)
{
    const QByteArray raw = dev.value(KeyChecked).toByteArray();
    if (raw.isEmpty())
        return std::nullopt;
    QDataStream s(raw);
    AcceptedCode a;
    s >> a;
    return a;
}

void setChecked(Device &dev, const AcceptedCode &a)
{
    QByteArray raw;
    QDataStream s(&raw, QIODevice::WriteOnly);
    s << a;
    dev.setValue(KeyChecked, raw);
}

int openReceipt(Device &dev)
{
    const auto doc = dev.openDocument();
    return doc && doc->type == fiscal::DocReceipt ? doc->number : 0;
}

// Every kept result as stored.
QList<Kept> storedKept(Device &dev)
{
    QList<Kept> r;
    const QByteArray raw = dev.value(KeyKept).toByteArray();
    QDataStream s(raw);
    qint32 count = 0;
    s >> count;
    for (int i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Kept k;
        qint32 doc = 0;
        s >> k.code >> doc;
        k.document = doc;
        r.append(k);
    }
    return r;
}

// The kept results; those bound to an item of a receipt that is no longer open (cancelled)
// went with it.
QList<Kept> kept(Device &dev)
{
    const int open = openReceipt(dev);
    QList<Kept> r;
    for (const Kept &k : storedKept(dev))
        if (k.document == 0 || k.document == open)
            r.append(k);
    return r;
}

void setKept(Device &dev, const QList<Kept> &list)
{
    QByteArray raw;
    QDataStream s(&raw, QIODevice::WriteOnly);
    s << qint32(list.size());
    for (const Kept &k : list)
        s << k.code << qint32(k.document);
    dev.setValue(KeyKept, raw);
}

// The test control's answer, when it set one.
std::optional<OnlineAnswer> presetOnline(Device &dev)
{
    const QByteArray raw = dev.value(KeyOnline).toByteArray();
    if (raw.isEmpty())
        return std::nullopt;
    OnlineAnswer a;
    QDataStream s(raw);
    qint32 code = 0, status = 0;
    s >> code >> status >> a.responseTlv;
    a.errorCode = code;
    a.status = status;
    return a;
}

std::optional<fiscal::Registration> registration(Device &dev)
{
    const fiscal::FnState s = fiscal::FiscalStore(dev).state();
    return fiscal::FiscalStore(dev).lastRegistration(s);
}

int ffdAllows(Device &dev)
{
    const auto reg = registration(dev);
    return reg && reg->ffd >= FfdCode12 ? rc::Ok : FnMarkingForbidden;
}

// The online part of a check: the test control's answer when it set one; otherwise none from
// an autonomous register, no answer in time while the OFD link is down, else the marking
// server's.
OnlineAnswer online(Call &c, const QByteArray &code, const CodeInfo &info, int itemStatus)
{
    if (const auto preset = presetOnline(c.dev))
        return *preset;
    const auto reg = registration(c.dev);
    if (!reg || (reg->workMode & WorkModeAutonomous))
        return {};
    if (!ofd::connected(c.dev, c.get<bool>(Prop::OFDExchangeSuspended)))
        return {NoAnswer, 0, {}};
    return serverAnswer(c.dev, code, info, itemStatus);
}

// The tags of a TLV run, or nothing when a header does not fit what follows.
std::optional<QList<int>> tagsOf(const QByteArray &data)
{
    QList<int> tags;
    int pos = 0;
    while (pos < data.size()) {
        if (data.size() - pos < 4)
            return std::nullopt;
        tags << (quint8(data[pos]) | (quint8(data[pos + 1]) << 8));
        pos += 4 + (quint8(data[pos + 2]) | (quint8(data[pos + 3]) << 8));
    }
    if (pos != data.size())
        return std::nullopt;
    return tags;
}

// B1h: the code goes to the FN, which checks its crypto tail with its own key and, online,
// asks the marking server about the planned status.
int checkItemBarcode(Call &c)
{
    if (const int code = ffdAllows(c.dev))
        return code;
    const QByteArray code = c.getText(Prop::BarCode).toLatin1();
    const int itemStatus = c.getInt(Prop::ItemStatus);
    const QString tlvHex = c.getText(Prop::TLVDataHex);
    c.note("ItemStatus", itemStatus);
    c.note("TLVDataHex", tlvHex);
    c.note("MCCheckWithOSU", c.get<bool>(Prop::MCCheckWithOSU));
    if (code.isEmpty() || code.size() > 255 || itemStatus < 1 || itemStatus > 6)
        return rc::FnBadParams;
    QByteArray tags;
    if (!TryHexToStr(tlvHex, tags))
        return rc::FnBadParams;
    const auto list = tagsOf(tags);
    if (!list)
        return rc::FnBadParams;
    // Measured goods and parts of goods need their measure and quantity.
    if ((itemStatus == 2 || itemStatus == 4) && (!list->contains(TagMeasure) || !list->contains(TagQuantity)))
        return FnMissingData;
    c.put8(quint8(itemStatus));
    c.put8(quint8(code.size()));
    c.putBytes(code);
    c.putBytes(tags);

    const CodeInfo info = classify(code);
    c.set<int>(Prop::MarkingType2, info.markingType2);
    c.set<int>(Prop::CheckItemLocalResult, info.localResult);
    c.set<int>(Prop::CheckItemLocalError, info.localError);
    c.reply8(quint8(info.localResult));
    c.reply8(quint8(info.localError));
    c.reply8(quint8(info.markingType2));

    const OnlineAnswer answer = online(c, code, info, itemStatus);
    int status = info.localResult & 3;
    int state = 2;
    QByteArray response;
    c.set<int>(Prop::KMServerErrorCode, answer.errorCode);
    switch (answer.errorCode) {
    case 0:
        status = answer.status & 0x1F;
        response = answer.responseTlv;
        c.set<int>(Prop::KMServerCheckingStatus, status);
        state = 4;
        break;
    case 32:
        c.set<int>(Prop::KMServerCheckingStatus, answer.status);
        state = 4;
        break;
    case NoAnswer:
        // No answer in time: the result is the register's own, made offline.
        status |= 0x10;
        c.set<int>(Prop::KMServerCheckingStatus, status);
        state = 3;
        break;
    default:
        status |= 0x10;
        c.set<int>(Prop::KMServerCheckingStatus, status);
        break;
    }
    c.set<QString>(Prop::TLVDataHex, QString::fromLatin1(response.toHex().toUpper()));
    c.replyBytes(response);
    AcceptedCode a;
    a.code = code;
    a.markingType = info.markingType;
    a.itemStatus = itemStatus;
    a.checkStatus = status;
    setChecked(c.dev, a);
    c.dev.setValue(KeyState, state);
    return rc::Ok;
}

// The kind of a code, without a check.
int sendItemBarcode(Call &c)
{
    if (const int code = ffdAllows(c.dev))
        return code;
    const QByteArray code = c.getText(Prop::BarCode).toLatin1();
    const bool osu = c.get<bool>(Prop::MCOSUSign);
    c.note("MCOSUSign", osu);
    if (code.isEmpty() || code.size() > 255)
        return rc::FnBadParams;
    c.put8(quint8(code.size()));
    c.putBytes(code);
    const CodeInfo info = classify(code, osu);
    c.set<int>(Prop::MarkingType, info.markingType);
    c.set<int>(Prop::MarkingTypeEx, info.markingTypeEx);
    c.set<int>(Prop::CheckItemLocalResult, -1);
    c.set<int>(Prop::KMServerErrorCode, -1);
    c.reply16(quint16(info.markingType));
    c.reply8(quint8(info.markingTypeEx));
    return rc::Ok;
}

// Accepting keeps the result for the item about to be sold; declining drops it.
int finishCheck(Call &c, bool accept)
{
    if (const int code = ffdAllows(c.dev))
        return code;
    const auto a = checked(c.dev);
    if (!a || c.dev.value(KeyState, 1).toInt() < 2)
        return FnWrongSequence;
    if (accept) {
        QList<Kept> list = kept(c.dev);
        list.append({*a, 0});
        setKept(c.dev, list);
    }
    c.set<int>(Prop::KMServerCheckingStatus, a->checkStatus);
    c.reply8(quint8(a->checkStatus));
    c.dev.removeValue(KeyChecked);
    c.dev.setValue(KeyState, 1);
    return rc::Ok;
}

int clearBuffer(Call &c)
{
    if (const int code = ffdAllows(c.dev))
        return code;
    // Results already bound to items of the open receipt belong to it.
    for (const Kept &k : kept(c.dev))
        if (k.document != 0)
            return rc::FnWrongState;
    setKept(c.dev, {});
    c.dev.removeValue(KeyChecked);
    c.dev.setValue(KeyState, 1);
    return rc::Ok;
}

// A new item of the open receipt takes the first accepted result no item has yet. An item
// sold with the automatic status (0) is assigned the status its code was checked for.
int bindToItem(Call &c, const Handler &inner)
{
    const int code = inner(c);
    const int doc = openReceipt(c.dev);
    if (code != rc::Ok || doc == 0)
        return code;
    QList<Kept> list = kept(c.dev);
    for (Kept &k : list) {
        if (k.document != 0)
            continue;
        k.document = doc;
        k.code.item = c.dev.openDocument()->items;
        QByteArray bound = tlv(TagMarkingCode, k.code.code) + tlv(TagCheckResult, QByteArray(1, char(k.code.checkStatus)));
        if (c.getInt(Prop::ProductAssignedStatus) == 0)
            bound += tlv(TagAssignedStatus, QByteArray(1, char(k.code.itemStatus)));
        c.dev.appendItemTlv(bound);
        setKept(c.dev, list);
        break;
    }
    return code;
}

int closeReceipt(Call &c, const Handler &inner)
{
    const int doc = openReceipt(c.dev);
    const int code = inner(c);
    if (code != rc::Ok || doc == 0)
        return code;
    QList<AcceptedCode> sold;
    QList<Kept> rest;
    // The receipt is closed now: its results are no longer among those kept() sees.
    for (const Kept &k : storedKept(c.dev)) {
        if (k.document == doc)
            sold.append(k.code);
        else if (k.document == 0)
            rest.append(k);
    }
    if (!sold.isEmpty()) {
        const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
        for (const ReceiptClosedFn &fn : listeners())
            fn(c.dev, sold, number);
    }
    setKept(c.dev, rest);
    return code;
}

// A receipt that opens starts with no result bound to it (an earlier cancelled receipt's
// document number may come back).
int openReceiptOp(Call &c, const Handler &inner)
{
    const int code = inner(c);
    if (code == rc::Ok) {
        QList<Kept> list;
        for (const Kept &k : storedKept(c.dev))
            if (k.document == 0)
                list.append(k);
        setKept(c.dev, list);
    }
    return code;
}

} // namespace

QList<AcceptedCode> receiptCodes(Device &dev)
{
    QList<AcceptedCode> r;
    for (const Kept &k : kept(dev))
        r.append(k.code);
    return r;
}

void onReceiptClosed(ReceiptClosedFn fn) { listeners().push_back(std::move(fn)); }

int checkState(Device &dev) { return dev.value(KeyState, 1).toInt(); }

int savedResultCount(Device &dev) { return int(kept(dev).size()); }

void setOnlineAnswer(Device &dev, const OnlineAnswer &answer)
{
    QByteArray raw;
    QDataStream s(&raw, QIODevice::WriteOnly);
    s << qint32(answer.errorCode) << qint32(answer.status) << answer.responseTlv;
    dev.setValue(KeyOnline, raw);
}

} // namespace kestrel::emu::marking

namespace kestrel::emu {

void registerMarkingOps(Engine &e)
{
    using namespace marking;
    e.add(Op::FNCheckItemBarcode, checkItemBarcode);
    e.add(Op::FNSendItemBarcode, sendItemBarcode);
    e.add(Op::FNAcceptMakringCode, [](Call &c) { return finishCheck(c, true); });
    e.add(Op::FNDeclineMarkingCode, [](Call &c) { return finishCheck(c, false); });
    e.add(Op::FNMarkingClearBuffer, clearBuffer);
    auto around = [](int (*fn)(Call &, const Handler &)) {
        return [fn](Handler inner) { return Handler([fn, inner](Call &c) { return fn(c, inner); }); };
    };
    e.wrap(Op::FNOperation, around(bindToItem));
    e.wrap(Op::FNCloseCheckEx, around(closeReceipt));
    for (const Op op : {Op::OpenCheck, Op::OpenCheckNDS20})
        e.wrap(op, around(openReceiptOp));
}

} // namespace kestrel::emu
