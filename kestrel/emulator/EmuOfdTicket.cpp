// OFD tickets of the register's documents: kept as the OFD acknowledges them, read back by
// document number, printed as the operator's confirmation; the count of unconfirmed ones.

#include "kestrel/emulator/EmuOfdTicket.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QCryptographicHash>

namespace kestrel::emu::ofd {

namespace {

// Tickets live in the ofd_tickets table, one row per document number: recordTicket writes or
// deletes the row, and the query and the printed confirmation both read it through
// requestedTicket. Each received ticket also leaves its trace in table 20, whose log and error
// fields the test control can overwrite. The unconfirmed count comes from the FN state, not from
// counting rows here.
const QString KeyLinkBits = QStringLiteral("ofd.linkBits");
// Binary 111100, that is bits 2 to 5; bits 0 and 1 belong to the exchange-state query.
constexpr int LinkBitsMask = 0x3C;
constexpr int ExchangeTable = 20;
constexpr int FieldLastDocument = 4;
constexpr int FieldErrorFlag = 6;
constexpr int FieldErrorCode = 7;
constexpr int FieldFirstLog = 8;
// Ten fields starting at 8, so the log ends at field 17.
constexpr int LogLines = 10;
constexpr int FiscalSignOfdSize = 18;

struct Ticket
{
    TDateTime when;
    QByteArray sign;
};

std::optional<Ticket> ticketOf(Device &dev, quint32 number)
{
    // The number is the primary key, so there is at most one row to read.
    Stmt q = dev.sql("SELECT at, sign FROM ofd_tickets WHERE number = ?1");
    q.bind(1, qint64(number));
    if (!q.next())
        return std::nullopt;
    return Ticket{TDateTime(q.real(0)), q.blob(1)};
}

// The ticket of the document DocumentNumber names.
std::optional<Ticket> requestedTicket(Call &c, quint32 &number)
{
    // Handed back through the reference for the caller's reply, and put in the request before the
    // lookup, so a request for an unknown document still carries it.
    number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    c.note("DocumentNumber", qint64(number));
    return ticketOf(c.dev, number);
}

int getTicket(Call &c)
{
    quint32 number = 0;
    const auto t = requestedTicket(c, number);
    // Covers a document whose ticket has not come as well as one whose ticket was withdrawn.
    if (!t)
        return rc::FnNoData;
    fiscal::putDateTime(c, Prop::Date, Prop::Time, t->when);
    c.set<QByteArray>(Prop::FiscalSignOFD, t->sign);
    c.set<int>(Prop::DocumentNumber, int(number));
    // The reply's order is fixed: the time in Unix form, the sign, then the document number.
    c.replyBytes(unixTime(t->when));
    c.replyBytes(t->sign);
    c.reply32(number);
    return rc::Ok;
}

int printConfirm(Call &c)
{
    quint32 number = 0;
    const auto t = requestedTicket(c, number);
    if (!t)
        return rc::FnNoData;
    // The sign's 18 bytes print as 36 upper-case hexadecimal digits.
    fiscal::printLines(c.dev, {QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"), QStringLiteral("ФД: %1").arg(number),
                               t->when.toQDateTime().toString(QStringLiteral("dd.MM.yy HH:mm")),
                               QStringLiteral("ФПО: %1").arg(QString::fromLatin1(t->sign.toHex().toUpper()))});
    return rc::Ok;
}

// The exchange notes each ticket in table 20: the last document and a log line, the oldest
// line dropped when the log is full.
void logTicket(Device &dev, quint32 number, TDateTime when)
{
    dev.setTableValue(ExchangeTable, 1, FieldLastDocument, qint64(number));
    QStringList lines;
    for (int i = 0; i < LogLines; ++i) {
        const QString line = dev.tableValue(ExchangeTable, 1, FieldFirstLog + i).toString();
        // Skipping empty fields closes any gaps, so the new line goes straight after the last one
        // in use.
        if (!line.isEmpty())
            lines << line;
    }
    lines << QStringLiteral("%1 ФД %2: квитанция получена").arg(when.toQDateTime().toString(QStringLiteral("dd.MM.yy HH:mm:ss"))).arg(number);
    // A full log holds eleven lines at this point, and the first, being the oldest, goes.
    while (lines.size() > LogLines)
        lines.removeFirst();
    // value(i) gives an empty string past the end, so unused fields are cleared: four lines fill
    // fields 8 to 11 and blank 12 to 17.
    for (int i = 0; i < LogLines; ++i)
        dev.setTableValue(ExchangeTable, 1, FieldFirstLog + i, lines.value(i));
}

int unconfirmedCount(Call &c)
{
    const int count = fiscal::FiscalStore(c.dev).state().unconfirmedCount;
    c.set<int>(Prop::DocumentCount, count);
    c.reply16(quint16(count));
    return rc::Ok;
}

} // namespace

void recordTicket(Device &dev, quint32 number, bool received)
{
    // Only the row goes; the last document and the log lines in table 20 stay as they were.
    // Withdrawing a ticket that was never kept deletes nothing and is no error.
    if (!received) {
        Stmt q = dev.sql("DELETE FROM ofd_tickets WHERE number = ?1");
        q.bind(1, qint64(number));
        q.exec();
        return;
    }
    const TDateTime when = fiscal::nowOf(dev);
    // The operator's sign: a digest of what it signs, as long as the FN keeps it.
    const QByteArray seed = dev.serialNumber().toLatin1() + QByteArray::number(number) + QByteArray::number(when.value());
    // SHA-256 gives 32 bytes, of which the first 18 are kept. The moment is part of the seed, so a
    // ticket recorded again at another time gets a different sign.
    const QByteArray sign = QCryptographicHash::hash(seed, QCryptographicHash::Sha256).left(FiscalSignOfdSize);
    // A second ticket for the same document replaces the first instead of failing on the primary
    // key.
    Stmt q = dev.sql("INSERT OR REPLACE INTO ofd_tickets (number, at, sign) VALUES (?1, ?2, ?3)");
    q.bind(1, qint64(number)).bind(2, when.value()).bind(3, sign);
    q.exec();
    logTicket(dev, number, when);
}

// Masked on reading as well as on writing, so whatever is stored cannot reach the queue's own
// bits. For example, setLinkBits(7) keeps only 4.
int linkBits(Device &dev) { return dev.value(KeyLinkBits, 0).toInt() & LinkBitsMask; }

void setLinkBits(int bits, const QString &deviceId)
{
    Control::withDevice(deviceId, [bits](Device &dev) { dev.setValue(KeyLinkBits, bits & LinkBitsMask); });
}

void setAnswerCode(int code, const QString &deviceId)
{
    Control::withDevice(deviceId, [code](Device &dev) {
        // Code 0 clears the flag and the code together, so no earlier error lingers.
        dev.setTableValue(ExchangeTable, 1, FieldErrorFlag, code != 0 ? 1 : 0);
        dev.setTableValue(ExchangeTable, 1, FieldErrorCode, code);
    });
}

void setLogLines(const QStringList &lines, const QString &deviceId)
{
    Control::withDevice(deviceId, [&lines](Device &dev) {
        // Lines after the tenth are ignored.
        for (int i = 0; i < LogLines; ++i)
            dev.setTableValue(ExchangeTable, 1, FieldFirstLog + i, lines.value(i));
    });
}

} // namespace kestrel::emu::ofd

namespace kestrel::emu {

void registerOfdTicketOps(Engine &e)
{
    e.schema(QStringLiteral("ofd_tickets"), {[](Device &dev) {
                 // IF NOT EXISTS lets the step run again on a register that already has the table.
                 execSql(dev.db(), "CREATE TABLE IF NOT EXISTS ofd_tickets (number INTEGER PRIMARY KEY,"
                                   " at REAL NOT NULL, sign BLOB NOT NULL);");
             }});
    // A reset empties the table but keeps it, so tickets can be recorded afterwards without
    // running the schema step again.
    e.onReset([](Device &dev) { dev.sql("DELETE FROM ofd_tickets").exec(); });
    e.add(Op::FNGetOFDTicketByDocNumber, ofd::getTicket);
    e.add(Op::FNPrintOperatorConfirm, ofd::printConfirm);
    e.add(Op::FNGetUnconfirmedDocCount, ofd::unconfirmedCount);
}

} // namespace kestrel::emu
