// The FN's documents: TLV building, parsing and rendering, and the archive's queries.

#include "kestrel/emulator/EmuFnDocuments.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QDateTime>

#include <array>
#include <utility>

namespace kestrel::emu::fiscal {

namespace {

QByteArray u8(int v) { return QByteArray(1, char(v & 0xFF)); }

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The fiscal sign as the FN keeps it: six bytes, the shown 32-bit number big-endian last.
QByteArray fpd(quint32 v)
{
    // The two leading bytes are always zero; 0x01020304 becomes 00 00 01 02 03 04. The number is
    // big-endian here, unlike u32 above, so the two helpers can't be swapped.
    QByteArray b(2, '\0');
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray str(int tag, const QString &text) { return tlv(tag, toCp866(text)); }

// A little-endian number of a receipt's tag (0 when it has none).
quint64 numberOf(const QByteArray &value)
{
    // Runs from the highest byte down, so bytes 10 27 give 0x2710 = 10000. At most the first eight
    // bytes count, which is what fits in the result, and an empty value skips the loop.
    quint64 n = 0;
    for (qsizetype i = qMin<qsizetype>(value.size(), 8) - 1; i >= 0; --i)
        n = (n << 8) | quint8(value[i]);
    return n;
}

// What the shift's counters sum of each receipt: the counter's tag and the receipt's tag it
// adds, in the counters' order (the count comes first, the total last).
constexpr std::pair<int, int> kCounterSums[] = {
    {1136, 1031}, {1138, 1081}, {1218, 1215}, {1219, 1216}, {1220, 1217}, {1139, 1102},
    {1140, 1103}, {1141, 1106}, {1142, 1107}, {1143, 1104}, {1183, 1105}, {1201, 1020},
};
constexpr int kCounterCount = 1135;
constexpr int kCorrectionCount = 1144;
constexpr int kAllReceipts = 1134;
constexpr int kCorrections = 1133;
constexpr int kOperationCounters = 1129; // 1129..1132 by the operation 1..4

// The sums of one operation. sums[i] belongs to kCounterSums[i], so a pair added to or moved in
// that table changes both what is summed and the order it is written in.
struct OperationCounters
{
    quint32 count = 0;
    std::array<quint64, std::size(kCounterSums)> sums{};
};

// Wraps the count and all the sums in one structure tag chosen by the operation: 3 gives 1129 + 3
// - 1 = 1131. The operation must be 1..4. Sums that are zero are written too, so the structure has
// the same tags for each operation.
QByteArray countersTlv(int operation, const OperationCounters &c)
{
    QByteArray body = tlv(kCounterCount, u32(c.count));
    for (std::size_t i = 0; i < std::size(kCounterSums); ++i)
        body += tlv(kCounterSums[i].first, vln(c.sums[i]));
    return tlv(kOperationCounters + operation - 1, body);
}

// The shift's counters as the FN sums them from the receipts it stored in the shift: the
// count of all, each operation's receipts, and the correction receipts' apart.
QByteArray shiftCounters(Device &dev, const FnState &s)
{
    // Both arrays are indexed by the operation less one. Corrections are summed apart from the
    // start, because they end up in a structure of their own.
    std::array<OperationCounters, 4> receipts, corrections;
    FiscalStore(dev).forEachReceiptAfter(s.shiftOpenedBy, [&](int type, const QByteArray &document) {
        const auto tags = topLevelTags(document);
        // The operation is looked up in a pass of its own before anything is summed, since tag
        // 1054 may stand after the sums in the document. mid(4) skips the two bytes of tag and two
        // of length in front of the value.
        int operation = 0;
        for (const auto &[tag, whole] : tags)
            if (tag == 1054)
                operation = int(numberOf(whole.mid(4)));
        // A receipt without a usable calculation sign enters none of the counters, not even the
        // count of all receipts. The check also keeps the array index below within 0..3.
        if (operation < 1 || operation > 4)
            return;
        const bool correction = type == DocCorrectionReceipt || type == DocBsoCorrection;
        OperationCounters &c = (correction ? corrections : receipts)[operation - 1];
        c.count += 1;
        // A tag that occurs more than once in a receipt is added each time. Only top-level tags
        // are looked at, so the sums inside a structure, such as an item, don't enter the totals.
        for (const auto &[tag, whole] : tags)
            for (std::size_t i = 0; i < std::size(kCounterSums); ++i)
                if (kCounterSums[i].second == tag)
                    c.sums[i] += numberOf(whole.mid(4));
    });
    quint32 receiptCount = 0, correctionCount = 0;
    QByteArray byOperation, correctionsByOperation;
    for (int op = 1; op <= 4; ++op) {
        receiptCount += receipts[op - 1].count;
        correctionCount += corrections[op - 1].count;
        byOperation += countersTlv(op, receipts[op - 1]);
        correctionsByOperation += countersTlv(op, corrections[op - 1]);
    }
    // Tag 1134 counts corrections as well, while the operation structures beside it leave them
    // out. With three receipts and one correction, 1134 holds 4, the 1135 counts add up to 3, and
    // 1144 inside 1133 holds 1. The structures inside 1133 reuse the tags 1129..1132, so only the
    // nesting tells them apart.
    return tlv(TagShiftCounters, tlv(kAllReceipts, u32(receiptCount + correctionCount)) + byOperation
                                     + tlv(kCorrections, tlv(kCorrectionCount, u32(correctionCount)) + correctionsByOperation));
}

// Answers in two steps: first the properties common to all documents, then those that depend on
// the type. A type without a case of its own still succeeds with the common ones.
int findDocument(Call &c)
{
    const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    c.note("DocumentNumber", qint64(number));
    FiscalStore store(c.dev);
    const auto d = store.document(number);
    if (!d)
        return FnNoData;
    c.set<int>(Prop::DocumentType, d->type);
    c.set<bool>(Prop::OFDTicketReceived, d->ticket);
    putDateTime(c, Prop::Date, Prop::Time, d->when);
    outputDocument(c, *d);
    switch (d->type) {
    case DocRegistration:
    case DocReregistration:
    case DocCloseFiscalMode: {
        // The registration is the one the document was made under, not the latest, so an old
        // report keeps showing its own values. If it can't be found, the call still succeeds with
        // the common properties.
        const auto r = store.registration(d->registrationIndex);
        if (!r)
            break;
        c.set<QString>(Prop::INN, r->inn);
        c.set<QString>(Prop::KKTRegistrationNumber, r->rnm);
        // The closing of the FN shares only the INN and the registration number with the
        // registration reports; the properties below are left untouched for it.
        if (d->type == DocCloseFiscalMode)
            break;
        c.set<QString>(Prop::INNOFD, r->innOfd);
        c.set<int>(Prop::TaxType, r->taxType);
        c.set<int>(Prop::WorkMode, r->workMode);
        c.set<int>(Prop::WorkModeEx, r->workModeEx);
        if (d->type == DocReregistration) {
            c.set<int>(Prop::RegistrationReasonCode, r->reasonCode);
            c.set<int>(Prop::RegistrationReasonCodeEx, int(r->reasonCodeEx));
        }
        break;
    }
    case DocOpenSession:
    case DocCloseSession:
        c.set<int>(Prop::SessionNumber, d->sessionNumber);
        break;
    case DocReceipt:
    case DocBso:
    case DocCorrectionReceipt:
    case DocBsoCorrection:
        c.set<int>(Prop::OperationType, d->operationType);
        c.set<Currency>(Prop::Summ1, d->sum);
        break;
    case DocCalculationState:
        c.set<int>(Prop::DocumentCount, d->documentCount);
        putDateTime(c, Prop::Date2, Prop::Time2, d->firstUnconfirmed);
        break;
    default:
        break;
    }
    return rc::Ok;
}

// Builds the text of the receipt's code from the stored document alone, so it can be asked for
// long after printing. Documents other than receipts, BSOs and their corrections are refused, as
// they have no sum or operation to put in it.
int readFiscalBarcode(Call &c)
{
    const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    FiscalStore store(c.dev);
    const auto d = store.document(number);
    if (!d)
        return FnNoData;
    switch (d->type) {
    case DocReceipt: case DocBso: case DocCorrectionReceipt: case DocBsoCorrection: break;
    default: return FnBadParameter;
    }
    const QDateTime when = d->when.toQDateTime();
    // Money in the receipt code: rubles and two digits of kopecks.
    const qint64 kopecks = d->sum.units() / 100;
    // 12305 kopecks give "123" and "05": the padding keeps the leading zero, without which the sum
    // would read as 123.5.
    const QString sum = QString::number(kopecks / 100) + QLatin1Char('.')
                        + QString::number(qAbs(kopecks) % 100).rightJustified(2, QLatin1Char('0'));
    // All six values go into a single arg call, so a percent sign within one value can't be taken
    // for a placeholder of the next.
    const QString code = QStringLiteral("t=%1&s=%2&fn=%3&i=%4&fp=%5&n=%6")
                             .arg(when.toString(QStringLiteral("yyyyMMddTHHmm")), sum, store.state().serial,
                                  QString::number(d->number), QString::number(d->fiscalSign),
                                  QString::number(d->operationType));
    c.set<QString>(Prop::BarCode, code);
    c.replyBytes(code.toLatin1());
    return rc::Ok;
}

// Goes from the registration's number to its record and from there to the document number stored
// in it. The result is empty when either the record or the document is absent, and both callers
// answer that with FnNoData.
std::optional<Document> registrationDocument(FiscalStore &store, int number)
{
    const auto r = store.registration(number);
    if (!r)
        return std::nullopt;
    return store.document(r->docNumber);
}

// Serves kind 1 only, the registration reports. registerFnDocReadOps wraps this handler and takes
// kind 0 itself, so any other kind reaches the refusal below.
int documentAsString(Call &c)
{
    const int kind = c.getInt(Prop::RequestDocumentType);
    const int number = c.getInt(Prop::RegistrationNumber);
    const bool showTags = c.get<bool>(Prop::ShowTagNumber);
    c.put8(quint8(kind));
    c.put8(quint8(number));
    c.note("RegistrationNumber", number);
    if (kind != 1)
        return FnBadParameter;
    FiscalStore store(c.dev);
    const auto d = registrationDocument(store, number);
    if (!d)
        return FnNoData;
    const QString text = registrationDocumentLines(*d, showTags).join(QStringLiteral("\r\n"));
    c.set<QString>(Prop::StringForPrinting, text);
    c.replyBytes(toCp866(text));
    return rc::Ok;
}

// Returns the first top-level tag with the wanted number as its whole TLV, header included. A tag
// nested in a structure is not found by its own number, only as part of that structure.
int registrationTlv(Call &c)
{
    const int tag = c.getInt(Prop::TagNumber);
    const int number = c.getInt(Prop::RegistrationNumber);
    c.put8(quint8(number));
    c.put16(quint16(tag));
    c.note("RegistrationNumber", number);
    c.note("TagNumber", tag);
    FiscalStore store(c.dev);
    const auto d = registrationDocument(store, number);
    if (!d)
        return FnNoData;
    for (const auto &[t, bytes] : topLevelTags(d->tlv)) {
        if (t == tag) {
            c.set<QByteArray>(Prop::TLVData, bytes);
            c.replyBytes(bytes);
            return rc::Ok;
        }
    }
    return FnNoData;
}
} // namespace

// Used by documentTlv to decide which header tags a document gets, and limited to these four
// types. A new receipt type has to be added here to carry its shift and receipt number.
bool isReceipt(int type)
{
    return type == DocReceipt || type == DocBso || type == DocCorrectionReceipt || type == DocBsoCorrection;
}

// Puts the body together in a fixed order: header tags, the tags of the document's type, then the
// extra tags. The number, time and fiscal sign must be set in the document beforehand. Without a
// registration the tags taken from it are left out rather than written empty.
QByteArray documentTlv(Device &dev, const FnState &s, const Document &d, const std::optional<Registration> &reg,
                       const QByteArray &extraTags)
{
    QByteArray body;
    body += tlv(TagDateTime, unixTime(d.when));
    body += tlv(TagDocNumber, u32(d.number));
    body += tlv(TagFiscalSign, fpd(d.fiscalSign));
    body += str(TagFnSerial, s.serial);
    body += str(TagKktSerial, dev.serialNumber());
    const bool receipt = isReceipt(d.type);
    if (reg) {
        // Receipts carry the INN only when receiptForms says so; the other documents do whenever
        // there is a registration. Shorter numbers are padded to twelve characters, so one of ten
        // gets two trailing spaces.
        if (!receipt || receiptForms(dev, TagUserInn))
            body += str(TagUserInn, reg->inn.leftJustified(12, QLatin1Char(' ')));
        body += str(TagRnm, reg->rnm);
    }
    // Every receipt names its shift and its number in the shift.
    if (receipt) {
        body += tlv(TagSessionNumber, u32(quint32(d.sessionNumber)));
        // The receipt number comes from the FN state, not from the document, so it has to be
        // raised before the body is built. buildCorrection does that before it calls finish.
        body += tlv(TagReceiptNumber, u32(quint32(s.receiptNumber)));
    }
    const int fsTable = paramInt(dev, 72, 18);
    switch (d.type) {
    case DocRegistration:
    case DocReregistration:
        if (!reg)
            break;
        body += tlv(TagTaxSystems, u8(reg->taxType));
        // Each mode bit becomes a tag of its own, and a clear bit is written as 0 instead of being
        // left out. A workMode of 0x21 sets TagEncryption and TagInternet to 1 and the other four
        // to 0.
        body += tlv(TagEncryption, u8(reg->workMode & 0x01 ? 1 : 0));
        body += tlv(TagAutonomous, u8(reg->workMode & 0x02 ? 1 : 0));
        body += tlv(TagAutomatic, u8(reg->workMode & 0x04 ? 1 : 0));
        body += tlv(TagServices, u8(reg->workMode & 0x08 ? 1 : 0));
        body += tlv(TagBso, u8(reg->workMode & 0x10 ? 1 : 0));
        body += tlv(TagInternet, u8(reg->workMode & 0x20 ? 1 : 0));
        body += tlv(TagExcise, u8(reg->workModeEx & 0x01 ? 1 : 0));
        body += tlv(TagGambling, u8(reg->workModeEx & 0x02 ? 1 : 0));
        body += tlv(TagLottery, u8(reg->workModeEx & 0x04 ? 1 : 0));
        body += tlv(TagPrinterInAutomat, u8(reg->workModeEx & 0x08 ? 1 : 0));
        if (!reg->innOfd.isEmpty())
            body += str(TagOfdInn, reg->innOfd.leftJustified(12, QLatin1Char(' ')));
        // What the operator sent into the report stands in for the register's own value.
        if (!reg->automatNumber.isEmpty() && !hasTag(extraTags, TagAutomatNumber))
            body += str(TagAutomatNumber, reg->automatNumber);
        body += tlv(TagFfdVersion, u8(reg->ffd));
        if (reg->timeZone > 0)
            body += tlv(TagTimeZone, u8(reg->timeZone));
        if (d.type == DocReregistration) {
            body += tlv(TagReason, u8(reg->reasonCode));
            body += tlv(TagReasonsEx, u32(reg->reasonCodeEx));
        }
        // The user's data the register keeps in its FN table.
        for (const auto &[field, tag] : {std::pair{7, int(TagUserName)}, {8, TagCashier}, {9, TagAddress},
                                         {10, TagOfdName}, {13, TagFnsSite}, {14, TagPlace}, {15, TagSenderEmail}}) {
            const QString v = tableStr(dev, fsTable, field);
            // The extra tags are appended at the end, so without the hasTag test a value sent by
            // the operator would stand in the report twice. Empty table fields give no tag.
            if (!v.isEmpty() && !hasTag(extraTags, tag))
                body += str(tag, v);
        }
        break;
    case DocOpenSession:
        body += tlv(TagSessionNumber, u32(quint32(d.sessionNumber)));
        break;
    case DocCloseSession:
        // The shift's counts, from its opening document to this one, so the Z report can be
        // matched with them; the totals by operation from FFD 1.05 on.
        body += tlv(TagSessionNumber, u32(quint32(d.sessionNumber)));
        body += tlv(TagShiftReceipts, u32(quint32(s.receiptNumber)));
        // Counts both ends: a shift opened by document 120 and closed by 125 has 125 - 120 + 1 = 6
        // documents. When the opening document isn't known, only the closing one is counted.
        body += tlv(TagShiftDocuments, u32(s.shiftOpenedBy ? d.number - s.shiftOpenedBy + 1 : 1));
        if (reg && reg->ffd >= 2)
            body += shiftCounters(dev, s);
        // The closing report goes on into the next case on purpose, because it also carries the
        // count of unconfirmed documents and the date of the first one.
        [[fallthrough]];
    case DocCalculationState:
        body += tlv(TagUnconfirmedCount, u32(quint32(d.documentCount)));
        if (!d.firstUnconfirmed.isZero())
            body += tlv(TagFirstUnconfirmed, unixTime(d.firstUnconfirmed));
        break;
    default:
        break;
    }
    // Being last, the extra tags follow the sections of the type. Readers must therefore search by
    // tag and not rely on a position.
    body += extraTags;
    return tlv(d.type, body);
}

// Strips the four-byte header: two bytes of tag, then the length, low byte first, so 2C 01 means
// 300. Data shorter than a header gives an empty body, and a length beyond the end is cut to what
// is there.
QByteArray documentBody(const QByteArray &documentTlv)
{
    if (documentTlv.size() < 4)
        return QByteArray();
    return documentTlv.mid(4, int(quint8(documentTlv[2])) | (int(quint8(documentTlv[3])) << 8));
}

// Top-level tags of a document body (inside its STLV).
QList<QPair<int, QByteArray>> topLevelTags(const QByteArray &body) { return tlvRun(documentBody(body)); }

// The title depends only on whether this is the first registration; every other type gets the
// title of a re-registration, so callers should pass registration documents only.
QStringList registrationDocumentLines(const Document &d, bool showTags)
{
    QStringList lines;
    lines << (d.type == DocRegistration ? QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")
                                        : QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ"));
    return lines + tagLines(documentBody(d.tlv), showTags);
}

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

// Has to run before registerFnDocReadOps, which wraps the FNGetDocumentAsString handler added
// here.
void registerFnDocumentOps(Engine &e)
{
    using namespace fiscal;
    const OpOptions query{false};
    e.add(Op::FNFindDocument, findDocument, query);
    e.add(Op::FNReadFiscalBarcode, readFiscalBarcode, query);
    e.add(Op::FNGetDocumentAsString, documentAsString, query);
    e.add(Op::FNRequestRegistrationTLV, registrationTlv, query);
}

} // namespace kestrel::emu
