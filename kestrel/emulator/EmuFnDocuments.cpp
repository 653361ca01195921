// The FN's documents: TLV building, parsing and rendering, and the archive's queries.

#include "kestrel/emulator/EmuFnDocuments.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QDateTime>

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
    QByteArray b(2, '\0');
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray str(int tag, const QString &text) { return tlv(tag, toCp866(text)); }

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
        const auto r = store.registration(d->registrationIndex);
        if (!r)
            break;
        c.set<QString>(Prop::INN, r->inn);
        c.set<QString>(Prop::KKTRegistrationNumber, r->rnm);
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
    const QString sum = QString::number(kopecks / 100) + QLatin1Char('.')
                        + QString::number(qAbs(kopecks) % 100).rightJustified(2, QLatin1Char('0'));
    const QString code = QStringLiteral("t=%1&s=%2&fn=%3&i=%4&fp=%5&n=%6")
                             .arg(when.toString(QStringLiteral("yyyyMMddTHHmm")), sum, store.state().serial,
                                  QString::number(d->number), QString::number(d->fiscalSign),
                                  QString::number(d->operationType));
    c.set<QString>(Prop::BarCode, code);
    c.replyBytes(code.toLatin1());
    return rc::Ok;
}

std::optional<Document> registrationDocument(FiscalStore &store, int number)
{
    const auto r = store.registration(number);
    if (!r)
        return std::nullopt;
    return store.document(r->docNumber);
}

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

bool isReceipt(int type)
{
    return type == DocReceipt || type == DocBso || type == DocCorrectionReceipt || type == DocBsoCorrection;
}

QByteArray documentTlv(Device &dev, const Document &d, const std::optional<Registration> &reg, const QByteArray &extraTags)
{
    const FnState s = FiscalStore(dev).state();
    QByteArray body;
    body += tlv(TagDateTime, unixTime(d.when));
    body += tlv(TagDocNumber, u32(d.number));
    body += tlv(TagFiscalSign, fpd(d.fiscalSign));
    body += str(TagFnSerial, s.serial);
    body += str(TagKktSerial, dev.serialNumber());
    const bool receipt = isReceipt(d.type);
    if (reg) {
        if (!receipt || receiptForms(dev, TagUserInn))
            body += str(TagUserInn, reg->inn.leftJustified(12, QLatin1Char(' ')));
        body += str(TagRnm, reg->rnm);
    }
    const int fsTable = paramInt(dev, 72, 18);
    switch (d.type) {
    case DocRegistration:
    case DocReregistration:
        if (!reg)
            break;
        body += tlv(TagTaxSystems, u8(reg->taxType));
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
            if (!v.isEmpty() && !hasTag(extraTags, tag))
                body += str(tag, v);
        }
        break;
    case DocOpenSession:
    case DocCloseSession:
        body += tlv(TagSessionNumber, u32(quint32(d.sessionNumber)));
        break;
    case DocCalculationState:
        body += tlv(TagUnconfirmedCount, u32(quint32(d.documentCount)));
        if (!d.firstUnconfirmed.isZero())
            body += tlv(TagFirstUnconfirmed, unixTime(d.firstUnconfirmed));
        break;
    default:
        break;
    }
    body += extraTags;
    return tlv(d.type, body);
}

QByteArray documentBody(const QByteArray &documentTlv)
{
    if (documentTlv.size() < 4)
        return QByteArray();
    return documentTlv.mid(4, int(quint8(documentTlv[2])) | (int(quint8(documentTlv[3])) << 8));
}

// Top-level tags of a document body (inside its STLV).
QList<QPair<int, QByteArray>> topLevelTags(const QByteArray &body) { return tlvRun(documentBody(body)); }

QStringList registrationDocumentLines(const Document &d, bool showTags)
{
    QStringList lines;
    lines << (d.type == DocRegistration ? QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")
                                        : QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ"));
    return lines + tagLines(documentBody(d.tlv), showTags);
}

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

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
