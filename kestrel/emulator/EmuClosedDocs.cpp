// The register's side of the driver's receipt database: the documents an operation closed,
// and printing a stored document's text again, line by line on the receipt station.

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

QList<ClosedDocument> closedSince(Device &dev, const ClosedMark &mark)
{
    QList<ClosedDocument> r;
    // Only the new ones, through the key: numbers need not follow each other.
    QList<quint32> numbers;
    Stmt q = dev.sql("SELECT number FROM fn_documents WHERE number > ?1 ORDER BY number");
    q.bind(1, qint64(mark.lastDocument));
    while (q.next())
        numbers << quint32(q.integer(0));
    if (numbers.isEmpty())
        return r;
    QStringList printed;
    Stmt p = dev.sql("SELECT text FROM paper WHERE id > ?1 AND kind = ?2 ORDER BY id");
    p.bind(1, mark.lastPaperLine).bind(2, int(PaperLine::Text));
    while (p.next())
        printed << p.text(0);
    const fiscal::FiscalStore store(dev);
    for (const quint32 n : numbers)
        if (const auto d = store.document(n))
            r.append({*d, printed});
    return r;
}

QString fnSerial(Device &dev) { return fiscal::FiscalStore(dev).state().serial; }

void registerClosedDocOps(Engine &e)
{
    e.add(Op::DBPrintDocument, printStoredText);
    e.add(Op::DBPrintNextDocument, printStoredText);
}

} // namespace kestrel::emu
