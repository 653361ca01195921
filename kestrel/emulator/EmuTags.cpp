// Fiscal data tags sent into the open document, plain and structured. The document takes only
// what the register does not form itself, each value as its tag's type and length allow, and a
// tag held once replaces the one sent before it.

#include "kestrel/DriverCore.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuFnDocuments.h"
#include "kestrel/emulator/EmuFnTags.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu {

namespace {

const QString StlvTag = QStringLiteral("stlv.tag");
const QString StlvData = QStringLiteral("stlv.data");

// A VLN or a bit field comes either as its own property or as little-endian bytes in
// TagValueBin: the one the caller set last holds the value.
bool binaryGiven(const Call &c, Prop own) { return c.writtenAfter(Prop::TagValueBin, own); }

// The value of TagNumber in the representation TagType names.
int encodeValue(Call &c, int type, QByteArray &value)
{
    switch (type) {
    case 0: { // byte
        const int v = c.getInt(Prop::TagValueInt);
        if (v < 0 || v > 0xFF)
            return rc::FnBadParams;
        value = QByteArray(1, char(v));
        return rc::Ok;
    }
    case 1: { // 16-bit
        const int v = c.getInt(Prop::TagValueInt);
        if (v < 0 || v > 0xFFFF)
            return rc::FnBadParams;
        value = vln(quint64(v)).leftJustified(2, '\0');
        return rc::Ok;
    }
    case 2: { // 32-bit
        const quint32 v = quint32(c.getInt(Prop::TagValueInt));
        value = vln(v).leftJustified(4, '\0');
        return rc::Ok;
    }
    case 3: { // VLN
        if (binaryGiven(c, Prop::TagValueVLN)) {
            value = c.get<QByteArray>(Prop::TagValueBin);
            return rc::Ok;
        }
        const auto v = vlnFromText(c.getText(Prop::TagValueVLN));
        if (!v)
            return rc::FnBadParams;
        value = vln(*v);
        return rc::Ok;
    }
    case 4:
    case 11: // FVLN
        value = fvln(c.get<double>(Prop::TagValueFVLND));
        return rc::Ok;
    case 5: { // bit mask
        if (binaryGiven(c, Prop::TagValueInt)) {
            value = c.get<QByteArray>(Prop::TagValueBin);
            return rc::Ok;
        }
        const int v = c.getInt(Prop::TagValueInt);
        if (v < 0)
            return rc::FnBadParams;
        value = vln(quint64(v));
        return rc::Ok;
    }
    case 6:
        value = unixTime(c.get<TDateTime>(Prop::TagValueDateTime));
        return rc::Ok;
    case 7:
        value = toCp866(c.getText(Prop::TagValueStr));
        return rc::Ok;
    case 8: { // the structured tag being built
        if (c.dev.value(StlvTag, 0).toInt() != c.getInt(Prop::TagNumber))
            return rc::FnWrongState;
        value = c.dev.value(StlvData).toByteArray();
        return rc::Ok;
    }
    case 9:
        value = c.get<QByteArray>(Prop::TagValueBin);
        return rc::Ok;
    default:
        return rc::FnBadParams;
    }
}

int encodeTag(Call &c, QByteArray &out)
{
    const int tag = c.getInt(Prop::TagNumber);
    const int type = c.getInt(Prop::TagType);
    c.note("Tag", tag);
    if (tag < 1 || tag > 0xFFFF)
        return rc::FnBadParams;
    QByteArray value;
    if (const int code = encodeValue(c, type, value))
        return code;
    if (value.size() > 0xFFFF)
        return rc::FnTlvTooLarge;
    out = tlv(tag, value);
    return rc::Ok;
}

// Tags go into an open document, an item's tags after its first item.
int checkTarget(Call &c, bool toItem)
{
    const auto doc = c.dev.openDocument();
    if (!doc || (toItem && doc->items == 0))
        return rc::FnWrongState;
    return rc::Ok;
}

// A tag the open document may take: none the register forms itself; the correction type only
// into a correction receipt and as one of its two codes (it stands in for the register's own);
// any other value as its tag's type and length allow.
int checkSent(Call &c, int tag, const QByteArray &value, bool toItem)
{
    if (fiscal::formedByRegister(tag))
        return rc::FnBadParams;
    if (tag == fiscal::TagCorrectionType
        && (toItem || c.dev.openDocument()->type != fiscal::DocCorrectionReceipt || value.size() != 1 || quint8(value[0]) > 1))
        return rc::FnBadParams;
    return fiscal::valueFits(tag, value) ? int(rc::Ok) : int(rc::FnBadParams);
}

void place(Call &c, bool toItem, int tag, const QByteArray &t)
{
    c.putBytes(t);
    const auto doc = c.dev.openDocument();
    c.dev.setOpenDocumentTlv(fiscal::withTag(toItem ? doc->itemTlv : doc->tlv, tag, t), toItem);
}

int sendTag(Call &c, bool toItem)
{
    if (const int code = checkTarget(c, toItem))
        return code;
    QByteArray t;
    if (const int code = encodeTag(c, t))
        return code;
    const int tag = c.getInt(Prop::TagNumber);
    if (!fiscal::typeFits(tag, c.getInt(Prop::TagType)))
        return rc::FnBadParams;
    if (const int code = checkSent(c, tag, t.mid(4), toItem))
        return code;
    place(c, toItem, tag, t);
    return rc::Ok;
}

int beginStlv(Call &c)
{
    const int tag = c.getInt(Prop::TagNumber);
    c.note("Tag", tag);
    if (tag < 1 || tag > 0xFFFF)
        return rc::FnBadParams;
    c.put16(quint16(tag));
    c.dev.setValue(StlvTag, tag);
    c.dev.setValue(StlvData, QByteArray());
    return rc::Ok;
}

int addTag(Call &c)
{
    if (c.dev.value(StlvTag, 0).toInt() <= 0)
        return rc::FnWrongState;
    QByteArray t;
    if (const int code = encodeTag(c, t))
        return code;
    const int tag = c.getInt(Prop::TagNumber);
    if (!fiscal::typeFits(tag, c.getInt(Prop::TagType)) || !fiscal::valueFits(tag, t.mid(4)))
        return rc::FnBadParams;
    const QByteArray data = c.dev.value(StlvData).toByteArray() + t;
    if (data.size() > 0xFFFF)
        return rc::FnTlvTooLarge;
    c.putBytes(t);
    c.dev.setValue(StlvData, data);
    return rc::Ok;
}

int sendStlv(Call &c, bool toItem)
{
    if (const int code = checkTarget(c, toItem))
        return code;
    const int tag = c.getInt(Prop::TagNumber);
    c.note("Tag", tag);
    if (c.dev.value(StlvTag, 0).toInt() != tag)
        return rc::FnWrongState;
    const QByteArray value = c.dev.value(StlvData).toByteArray();
    if (!fiscal::typeFits(tag, 8))
        return rc::FnBadParams;
    if (const int code = checkSent(c, tag, value, toItem))
        return code;
    place(c, toItem, tag, tlv(tag, value));
    c.dev.removeValue(StlvTag);
    c.dev.removeValue(StlvData);
    return rc::Ok;
}

int sendTlv(Call &c, bool toItem)
{
    if (const int code = checkTarget(c, toItem))
        return code;
    const QByteArray data = c.get<QByteArray>(Prop::TLVData);
    // Whole tags only: each header's length must fit what follows.
    QByteArray rest;
    const auto tags = tlvRun(data, &rest);
    if (data.isEmpty() || !rest.isEmpty())
        return rc::FnBadParams;
    for (const auto &[tag, whole] : tags)
        if (const int code = checkSent(c, tag, whole.mid(4), toItem))
            return code;
    for (const auto &[tag, whole] : tags)
        place(c, toItem, tag, whole);
    return rc::Ok;
}

int getTagAsTlv(Call &c)
{
    QByteArray t;
    if (const int code = encodeTag(c, t))
        return code;
    c.set<QByteArray>(Prop::TLVData, t);
    c.set<QString>(Prop::TLVDataHex, QString::fromLatin1(t.toHex().toUpper()));
    c.replyBytes(t);
    return rc::Ok;
}

} // namespace

void registerTagOps(Engine &e)
{
    e.add(Op::FNSendTag, [](Call &c) { return sendTag(c, false); });
    e.add(Op::FNSendTagOperation, [](Call &c) { return sendTag(c, true); });
    e.add(Op::FNBeginSTLVTag, beginStlv);
    e.add(Op::FNAddTag, addTag);
    e.add(Op::FNSendSTLVTag, [](Call &c) { return sendStlv(c, false); });
    e.add(Op::FNSendSTLVTagOperation, [](Call &c) { return sendStlv(c, true); });
    e.add(Op::FNSendTLV, [](Call &c) { return sendTlv(c, false); });
    e.add(Op::FNSendTLVOperation, [](Call &c) { return sendTlv(c, true); });
    e.add(Op::GetTagAsTLV, getTagAsTlv);
}

} // namespace kestrel::emu
