// Reading any document of the FN archive: its TLV one top-level tag a call, its text as the
// register renders it, and its printed copy.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu::fiscal {

namespace {

// The document whose TLV is being read and the index of its next top-level tag.
const QString kNumber = QStringLiteral("docread.number");
const QString kIndex = QStringLiteral("docread.index");

QString documentTitle(int type)
{
    switch (type) {
    case DocRegistration: return QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ");
    case DocOpenSession: return QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ");
    case DocReceipt: return QStringLiteral("КАССОВЫЙ ЧЕК");
    case DocBso: return QStringLiteral("БСО");
    case DocCloseSession: return QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ");
    case DocCloseFiscalMode: return QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ ФН");
    case DocOperatorConfirm: return QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА");
    case DocReregistration: return QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ");
    case DocCalculationState: return QStringLiteral("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ");
    case DocCorrectionReceipt: return QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ");
    case DocBsoCorrection: return QStringLiteral("БСО КОРРЕКЦИИ");
    default: return QStringLiteral("ДОКУМЕНТ");
    }
}

// The title, then one line a tag; a structure's tags below it, indented.
QStringList documentLines(const Document &d, bool showTags)
{
    return QStringList{documentTitle(d.type)} + tagLines(documentBody(d.tlv), showTags);
}

std::optional<Document> requested(Call &c)
{
    const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    c.note("DocumentNumber", qint64(number));
    return FiscalStore(c.dev).document(number);
}

int requestTlv(Call &c)
{
    const auto d = requested(c);
    if (!d)
        return FnNoData;
    c.set<int>(Prop::DocumentType, d->type);
    c.set<int>(Prop::DataLength, int(d->tlv.size()) - 4);
    c.reply16(quint16(d->type));
    c.reply16(quint16(d->tlv.size() - 4));
    c.dev.setValue(kNumber, d->number);
    c.dev.setValue(kIndex, 0);
    return rc::Ok;
}

int readTlv(Call &c)
{
    Device &dev = c.dev;
    // Without a request, or with a document number set since the last answer, the reading
    // starts at the first tag of DocumentNumber.
    const bool fresh = !dev.value(kNumber).isValid()
                       || (c.writtenAfter(Prop::DocumentNumber, Prop::TLVData)
                           && c.writtenAfter(Prop::DocumentNumber, Prop::DataLength));
    quint32 number = quint32(dev.value(kNumber).toLongLong());
    int index = dev.value(kIndex).toInt();
    if (fresh) {
        number = quint32(c.getInt(Prop::DocumentNumber));
        index = 0;
    }
    c.put32(number);
    const auto d = FiscalStore(dev).document(number);
    if (!d)
        return FnNoData;
    const auto tags = topLevelTags(d->tlv);
    if (index >= tags.size()) {
        // A failed answer changes nothing, so the end stays the end until a new request.
        return FnNoData;
    }
    c.set<QByteArray>(Prop::TLVData, tags[index].second);
    c.replyBytes(tags[index].second);
    dev.setValue(kNumber, number);
    dev.setValue(kIndex, index + 1);
    return rc::Ok;
}

int printDocument(Call &c)
{
    const bool showTags = c.get<bool>(Prop::ShowTagNumber);
    const auto d = requested(c);
    if (!d)
        return FnNoData;
    const QStringList lines = documentLines(*d, showTags);
    printLines(c.dev, lines);
    c.set<QString>(Prop::StringForPrinting, lines.join(QStringLiteral("\r\n")));
    return rc::Ok;
}

// Kind 0: any document by DocumentNumber; other kinds as the registration reports answer.
Handler documentAsString(Handler registrations)
{
    return [registrations](Call &c) -> int {
        if (c.getInt(Prop::RequestDocumentType) != 0)
            return registrations(c);
        const bool showTags = c.get<bool>(Prop::ShowTagNumber);
        c.put8(0);
        const auto d = requested(c);
        if (!d)
            return FnNoData;
        const QString text = documentLines(*d, showTags).join(QStringLiteral("\r\n"));
        c.set<QString>(Prop::StringForPrinting, text);
        c.replyBytes(toCp866(text));
        return rc::Ok;
    };
}

} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

// After the FN's document module: extends its document text to every document.
void registerFnDocReadOps(Engine &e)
{
    using namespace fiscal;
    const OpOptions query{false};
    e.add(Op::FNRequestFiscalDocumentTLV, requestTlv, query);
    e.add(Op::FNReadFiscalDocumentTLV, readTlv, query);
    e.add(Op::FNPrintDocument, printDocument);
    e.wrap(Op::FNGetDocumentAsString, [](Handler registrations) { return documentAsString(std::move(registrations)); });
}

} // namespace kestrel::emu
