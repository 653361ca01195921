// The register's side of the driver's receipt database: the archive with the texts printed
// with its newest documents, and printing a stored document's text again, line by line on the
// receipt station.

#include "kestrel/emulator/EmuClosedDocs.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuTextPrint.h"

namespace kestrel::emu {

namespace {

qint64 maxOf(Device &dev, const char *query)
{
    Stmt q = dev.sql(query);
    return q.next() ? q.integer(0) : 0;
}

// The driver sends the stored text in StringForPrinting; each line is printed as it stands.
int printStoredText(Call &c)
{
    const QString text = c.getText(Prop::StringForPrinting);
    c.putBytes(text.toUtf8());
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (const int r = textprint::printOnStations(c, textprint::Receipt, line, 1); r != rc::Ok)
            return r;
    return rc::Ok;
}

} // namespace

ClosedMark closedMark(Device &dev)
{
    ClosedMark m;
    m.lastDocument = quint32(maxOf(dev, "SELECT COALESCE(MAX(number), 0) FROM fn_documents"));
    m.lastPaperLine = textprint::lastPaperId(dev);
    // An open receipt is on the paper from its first line on: its text starts there.
    if (const auto start = receipt::paperStart(dev))
        m.lastPaperLine = qMin(m.lastPaperLine, *start);
    return m;
}

bool keepClosedTexts(Device &dev, const ClosedMark &mark)
{
    // Only the new ones, through the key: numbers need not follow each other.
    QList<qint64> numbers;
    Stmt q = dev.sql("SELECT number FROM fn_documents WHERE number > ?1 ORDER BY number");
    q.bind(1, qint64(mark.lastDocument));
    while (q.next())
        numbers << q.integer(0);
    if (numbers.isEmpty())
        return false;
    QStringList printed;
    Stmt p = dev.sql("SELECT text FROM paper WHERE id > ?1 AND kind = ?2 ORDER BY id");
    p.bind(1, mark.lastPaperLine).bind(2, int(PaperLine::Text));
    while (p.next())
        printed << p.text(0);
    const QString text = printed.join(QLatin1Char('\n'));
    for (const qint64 n : std::as_const(numbers)) {
        Stmt add = dev.sql("INSERT OR REPLACE INTO closed_texts (number, text) VALUES (?1, ?2)");
        add.bind(1, n).bind(2, text);
        add.exec();
    }
    // Older texts go by the key's range, at the same cost however long the archive.
    dev.sql("DELETE FROM closed_texts WHERE number <= ?1").bind(1, numbers.last() - KeptDocumentTexts).exec();
    return true;
}

std::optional<std::pair<quint32, quint32>> archiveRange(Device &dev, quint32 from, quint32 to)
{
    // Each through the key: the engine scans the table for MIN and MAX in one select.
    Stmt q = dev.sql("SELECT (SELECT MIN(number) FROM fn_documents WHERE number BETWEEN ?1 AND ?2),"
                     " (SELECT MAX(number) FROM fn_documents WHERE number BETWEEN ?1 AND ?2)");
    q.bind(1, qint64(from)).bind(2, qint64(to));
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return std::make_pair(quint32(q.integer(0)), quint32(q.integer(1)));
}

void walkArchive(Device &dev, quint32 from, quint32 to, const std::function<bool(const ClosedDocument &)> &visit)
{
    Stmt q = dev.sql("SELECT d.number, d.type, d.at, d.fiscal_sign, d.session, d.operation, d.sum, t.text"
                     " FROM fn_documents d LEFT JOIN closed_texts t ON t.number = d.number"
                     " WHERE d.number BETWEEN ?1 AND ?2 ORDER BY d.number DESC");
    q.bind(1, qint64(from)).bind(2, qint64(to));
    while (q.next()) {
        ClosedDocument c;
        c.document.number = quint32(q.integer(0));
        c.document.type = int(q.integer(1));
        c.document.when = TDateTime(q.real(2));
        c.document.fiscalSign = quint32(q.integer(3));
        c.document.sessionNumber = int(q.integer(4));
        c.document.operationType = int(q.integer(5));
        c.document.sum = Currency::fromUnits(q.integer(6));
        c.text = q.text(7);
        c.textKept = !q.isNull(7);
        if (!visit(c))
            return;
    }
}

QString fnSerial(Device &dev) { return fiscal::FiscalStore(dev).serial(); }

void registerClosedDocOps(Engine &e)
{
    e.schema(QStringLiteral("closed_docs"), {
        // 1: the printed text of the newest documents.
        [](Device &d) { execSql(d.db(), "CREATE TABLE IF NOT EXISTS closed_texts (number INTEGER PRIMARY KEY, text TEXT NOT NULL)"); },
    });
    e.onReset([](Device &d) { execSql(d.db(), "DELETE FROM closed_texts"); });
    e.add(Op::DBPrintDocument, printStoredText);
    e.add(Op::DBPrintNextDocument, printStoredText);
}

} // namespace kestrel::emu
