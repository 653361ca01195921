// Fiscal reports from the fiscal memory: the range of its shift records, the short and full
// reports by dates or shifts, the interruption of a full report and the tax inspector's
// operational report. A full report prints one line a second on the register clock and keeps
// the register busy until its last line or its interruption.

#include "kestrel/emulator/EmuFiscalMemory.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "kestrel/emulator/EmuReports.h"

namespace kestrel::emu::fiscalmemory {

namespace {

// Answers the tax inspector's report commands from the recorded shifts. Every handler goes through
// taxOperation first; the two report handlers then turn dates or shift numbers into a first and a
// last record for printFiscalReport. A short report is printed whole, while a full one prints its
// header and queues the rest in fm_report_lines, each line with the second it is due.
// advanceFullReport, called as later commands arrive, prints and deletes the due lines. The report
// runs exactly as long as that table has a row.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS fm_report_lines (seq INTEGER PRIMARY KEY, due INTEGER NOT NULL, text TEXT NOT NULL);",
};

constexpr int SecondsPerLine = 1;

QString dayText(QDate d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QStringList headerLines(Device &dev, const QString &title)
{
    QStringList lines{title};
    // The RNM and INN are those of the latest fiscalization, even when the report covers older
    // shifts.
    if (const auto reg = registration(dev))
        lines << QStringLiteral("РНМ: %1").arg(reg->first) << QStringLiteral("ИНН: %1").arg(reg->second);
    else
        lines << QStringLiteral("ККТ НЕ ФИСКАЛИЗИРОВАНА");
    return lines;
}

// Prints the short report now, or starts the full one: its header now, a block per shift and
// the totals on the register clock.
void printFiscalReport(Call &c, bool full, const ShiftRecord &first, const ShiftRecord &last)
{
    Device &dev = c.dev;
    QStringList head = headerLines(dev, full ? QStringLiteral("ПОЛНЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ")
                                             : QStringLiteral("СОКРАЩЕННЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ"));
    head << QStringLiteral("СМЕНЫ: %1-%2").arg(first.session).arg(last.session)
         << QStringLiteral("ДАТЫ: %1-%2").arg(dayText(first.date), dayText(last.date));
    // Summed by shift number, both ends included, just as the shift blocks below are selected, so
    // the totals match the blocks.
    const QStringList totals = QStringList{QStringLiteral("ИТОГО")} + totalLines(sumShifts(dev, first.session, last.session));
    for (const QString &line : std::as_const(head))
        dev.print(line, 1);
    if (!full) {
        for (const QString &line : totals)
            dev.print(line, 1);
        dev.cut();
        return;
    }
    // The queue is empty at this point, as taxOperation answers Busy while lines remain. If the
    // clock reads 1000, a report on one shift queues ten lines: the shift's title and totals for
    // 1001 to 1005, the overall totals for 1006 to 1010.
    qint64 due = dev.now().toSecsSinceEpoch();
    auto queue = [&](const QString &text) {
        // Raised before the insert, so the first line waits a second after the header. SQLite
        // assigns seq itself, which keeps the lines in the order they were queued.
        due += SecondsPerLine;
        dev.sql("INSERT INTO fm_report_lines (due, text) VALUES (?1, ?2)").bind(1, due).bind(2, text).exec();
    };
    Stmt q = dev.sql("SELECT session, date, sale, buy, sale_return, buy_return FROM fm_shifts"
                     " WHERE session BETWEEN ?1 AND ?2 ORDER BY session");
    q.bind(1, first.session).bind(2, last.session);
    while (q.next()) {
        Totals t;
        for (int i = 0; i < 4; ++i)
            t[i] = q.integer(2 + i);
        queue(QStringLiteral("СМЕНА %1 %2").arg(q.integer(0)).arg(dayText(QDate::fromString(q.text(1), Qt::ISODate))));
        for (const QString &line : totalLines(t))
            queue(line);
    }
    // No cut here: advanceFullReport cuts once it has printed the last of these lines.
    for (const QString &line : totals)
        queue(line);
}

int rangeOfMemory(Call &c)
{
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    const auto first = firstShift(c.dev);
    if (!first)
        return rc::FmNoRecord;
    // One record is enough for both ends: first and last are then the same shift.
    putRange(c, *first, *lastShift(c.dev));
    return rc::Ok;
}

int reportByDates(Call &c)
{
    const bool full = c.get<bool>(Prop::ReportType);
    const QDate from = c.get<TDateTime>(Prop::FirstSessionDate).date();
    const QDate to = c.get<TDateTime>(Prop::LastSessionDate).date();
    c.put8(full ? 1 : 0);
    c.note("ReportType", full);
    c.note("Dates", QStringLiteral("%1..%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    // A single day is a valid range. Invalid or reversed dates give the same code as a period
    // without any shift.
    if (!from.isValid() || !to.isValid() || from > to)
        return rc::BadRange;
    const auto range = shiftsInDates(c.dev, from, to);
    if (!range)
        return rc::BadRange;
    // Reports the shifts found, not the dates asked for: a request for the 1st to the 31st with Z
    // reports on the 5th and the 20th answers with the 5th and the 20th.
    putRange(c, range->first, range->second);
    printFiscalReport(c, full, range->first, range->second);
    return rc::Ok;
}

int reportBySessions(Call &c)
{
    const bool full = c.get<bool>(Prop::ReportType);
    const int from = c.getInt(Prop::FirstSessionNumber);
    const int to = c.getInt(Prop::LastSessionNumber);
    c.put8(full ? 1 : 0);
    c.put16(quint16(from));
    c.put16(quint16(to));
    c.note("ReportType", full);
    c.note("Sessions", QStringLiteral("%1..%2").arg(from).arg(to));
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    const auto first = firstShift(c.dev);
    // The range must lie wholly inside the memory and is not trimmed to it: with shifts 3 to 10
    // recorded, 3 to 10 passes and 2 to 5 is refused. The test of first comes first because
    // lastShift has no value in an empty memory.
    if (!first || from > to || from < first->session || to > lastShift(c.dev)->session)
        return rc::BadRange;
    const auto a = shiftRecord(c.dev, from);
    const auto b = shiftRecord(c.dev, to);
    // Both ends must be recorded themselves, even if they lie between the first and last shift.
    if (!a || !b)
        return rc::BadRange;
    putRange(c, *a, *b);
    printFiscalReport(c, full, *a, *b);
    return rc::Ok;
}

int interruptFullReport(Call &c)
{
    // The flag lets this operation past the Busy answer it would otherwise get from the very
    // report it is to stop.
    if (const int r = taxOperation(c, true); r != rc::Ok)
        return r;
    // taxOperation has already printed the lines that were due. If those were the last, there is
    // nothing left to interrupt.
    if (!fullReportRunning(c.dev))
        return rc::Unsupported;
    // Emptying the queue ends the report, so its remaining shifts and its totals are not printed.
    c.dev.sql("DELETE FROM fm_report_lines").exec();
    c.dev.print(QStringLiteral("ОТЧЕТ ПРЕРВАН"), 1);
    c.dev.cut();
    return rc::Ok;
}

int operationalReport(Call &c)
{
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    Device &dev = c.dev;
    const fiscal::FnState s = fiscal::FiscalStore(dev).state();
    QStringList lines = headerLines(dev, QStringLiteral("ОПЕРАТИВНЫЙ ОТЧЕТ НИ"));
    lines << QStringLiteral("СМЕНА: %1 %2").arg(s.sessionNumber).arg(s.sessionState ? QStringLiteral("ОТКРЫТА")
                                                                                      : QStringLiteral("ЗАКРЫТА"));
    // The totals are those of the running shift, read from the registers rather than the memory,
    // so a closed shift prints none. Registers 64, 66, 65 and 67 give the order totalLines
    // expects.
    if (s.sessionState) {
        auto total = [&dev](int op) { return registers::cash(dev, 63 + op)->value; };
        lines << totalLines({total(1), total(3), total(2), total(4)});
    }
    lines << dev.now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    for (const QString &line : std::as_const(lines))
        dev.print(line, 1);
    dev.cut();
    return rc::Ok;
}

} // namespace

void putRange(Call &c, const ShiftRecord &first, const ShiftRecord &last)
{
    c.set<int>(Prop::FirstSessionNumber, first.session);
    c.set<int>(Prop::LastSessionNumber, last.session);
    c.set<TDateTime>(Prop::FirstSessionDate, TDateTime::fromDate(first.date));
    c.set<TDateTime>(Prop::LastSessionDate, TDateTime::fromDate(last.date));
    // The reply carries only the shift numbers; the dates go to the properties alone.
    c.reply16(quint16(first.session));
    c.reply16(quint16(last.session));
}

QStringList totalLines(const Totals &t)
{
    // Follows the order of Totals, in which both returns come after the sale and the purchase.
    return {QStringLiteral("ПРОДАЖА: %1").arg(reports::money(t[0])), QStringLiteral("ПОКУПКА: %1").arg(reports::money(t[1])),
            QStringLiteral("ВОЗВРАТ ПРОДАЖ: %1").arg(reports::money(t[2])),
            QStringLiteral("ВОЗВРАТ ПОКУПОК: %1").arg(reports::money(t[3]))};
}

bool advanceFullReport(Device &dev)
{
    const qint64 now = dev.now().toSecsSinceEpoch();
    QStringList due;
    {
        // The inner block ends the read before the rows are deleted. Lines due at 1001 to 1010
        // give four at once when the next command comes at 1004.
        Stmt q = dev.sql("SELECT text FROM fm_report_lines WHERE due <= ?1 ORDER BY seq");
        q.bind(1, now);
        while (q.next())
            due << q.text(0);
    }
    // False tells the callers that nothing changed, so they need not set keepState.
    if (due.isEmpty())
        return false;
    for (const QString &line : std::as_const(due))
        dev.print(line, 1);
    // Uses the same moment as the query above, so a line that falls due while printing stays
    // queued for the next call.
    dev.sql("DELETE FROM fm_report_lines WHERE due <= ?1").bind(1, now).exec();
    // The cut follows the last line only, which keeps the report on one piece of paper.
    if (!fullReportRunning(dev))
        dev.cut();
    return true;
}

bool fullReportRunning(Device &dev)
{
    Stmt q = dev.sql("SELECT 1 FROM fm_report_lines LIMIT 1");
    return q.next();
}

} // namespace kestrel::emu::fiscalmemory

namespace kestrel::emu {

void registerFiscalReportOps(Engine &e)
{
    using namespace fiscalmemory;
    e.schema(QStringLiteral("fiscalreports"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    // A reset also ends a full report that is still printing.
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM fm_report_lines;"); });
    // The handlers check the tax inspector's password themselves, through taxOperation.
    const OpOptions taxInspector{false};
    e.add(Op::GetRangeDatesAndSessions, rangeOfMemory, taxInspector);
    e.add(Op::FiscalReportForDatesRange, reportByDates, taxInspector);
    e.add(Op::FiscalReportForSessionRange, reportBySessions, taxInspector);
    e.add(Op::InterruptFullReport, interruptFullReport, taxInspector);
    e.add(Op::PrintOperationalTaxReport, operationalReport, taxInspector);
}

} // namespace kestrel::emu
