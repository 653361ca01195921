// Reading the FN archive out to a file: begin, one document a call, then the file the caller
// named. Type 0 is a binary container of the documents' TLV (not encrypted):
//   "KFNARC" | version u16 = 1 | FN serial, 16 bytes, blank-padded | count u32 |
//   count records of: document number u32 | length u32 | the document's TLV (tag = its type)
// all little-endian. Type 1 is text: per document a heading and one line a tag.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnDocuments.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace kestrel::emu::fiscal {

namespace {

const QString kBegun = QStringLiteral("archive.begun");
constexpr int TagItem = 1059;
constexpr int TagMarkingCode = 1162;

const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS fn_archive_read (number INTEGER PRIMARY KEY);",
};

// A receipt with a marking code: tag 1162 on the receipt or inside one of its items.
bool hasMarkingCode(const QByteArray &documentTlv)
{
    for (const auto &[tag, whole] : topLevelTags(documentTlv)) {
        if (tag == TagMarkingCode)
            return true;
        if (tag == TagItem)
            for (const auto &inner : topLevelTags(whole))
                if (inner.first == TagMarkingCode)
                    return true;
    }
    return false;
}

QStringList textLines(const Document &d)
{
    return QStringList{QStringLiteral("ФД №%1, тип %2").arg(d.number).arg(d.type)}
         + tagLines(documentBody(d.tlv), true, QStringLiteral("  "));
}

int beginArchive(Call &c)
{
    execSql(c.dev.db(), "DELETE FROM fn_archive_read;");
    c.dev.setValue(kBegun, true);
    return rc::Ok;
}

int readArchiveItem(Call &c)
{
    const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    c.note("DocumentNumber", qint64(number));
    if (!c.dev.value(kBegun, false).toBool())
        return FnWrongState;
    const auto d = FiscalStore(c.dev).document(number);
    if (!d)
        return FnNoData;
    c.dev.sql("INSERT OR IGNORE INTO fn_archive_read (number) VALUES (?1)").bind(1, qint64(number)).exec();
    c.set<int>(Prop::DocumentType, d->type);
    c.set<int>(Prop::DataLength, int(d->tlv.size()));
    c.reply16(quint16(d->type));
    c.reply16(quint16(d->tlv.size()));
    return rc::Ok;
}

int saveArchive(Call &c)
{
    const QString fileName = c.getText(Prop::FileName);
    const int type = c.getInt(Prop::FNArchiveType);
    const bool markingOnly = c.get<bool>(Prop::MarkingOnly);
    c.note("FNArchiveType", type);
    c.note("MarkingOnly", markingOnly);
    if (!c.dev.value(kBegun, false).toBool())
        return FnWrongState;
    if (type != 0 && type != 1)
        return rc::BadParams;
    if (fileName.isEmpty())
        return rc::FileError;

    FiscalStore store(c.dev);
    QList<Document> docs;
    Stmt q = c.dev.sql("SELECT number FROM fn_archive_read ORDER BY number");
    while (q.next()) {
        const auto d = store.document(quint32(q.integer(0)));
        if (d && (!markingOnly || (isReceipt(d->type) && hasMarkingCode(d->tlv))))
            docs.append(*d);
    }

    QByteArray bytes;
    if (type == 0) {
        bytes = QByteArrayLiteral("KFNARC") + littleEndian(1, 2)
                + store.state().serial.toLatin1().left(16).leftJustified(16, ' ') + littleEndian(quint64(docs.size()), 4);
        for (const Document &d : docs)
            bytes += littleEndian(d.number, 4) + littleEndian(quint64(d.tlv.size()), 4) + d.tlv;
    } else {
        QStringList lines;
        lines << QStringLiteral("ФН %1, документов: %2").arg(store.state().serial).arg(docs.size());
        for (const Document &d : docs)
            lines += textLines(d);
        QStringEncoder utf8(QStringEncoder::Utf8);
        bytes = utf8.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // Written whole or not at all: a failed save leaves no partial file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return rc::FileError;
    c.reply32(quint32(docs.size()));
    return rc::Ok;
}

} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFnArchiveOps(Engine &e)
{
    using namespace fiscal;
    e.schema(QStringLiteral("fnarchive"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM fn_archive_read;"); });
    const OpOptions query{false};
    e.add(Op::FNBeginReadArchive, beginArchive, query);
    e.add(Op::FNReadArchiveItem, readArchiveItem, query);
    e.add(Op::FNSaveArchive, saveArchive, query);
}

} // namespace kestrel::emu
