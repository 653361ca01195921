// The EKLZ of registers with a fiscal memory: an activation with every fiscalization (number,
// date, shift, the EKLZ's registration number) and the short reports over the shifts of the
// active EKLZ, summed from the fiscal memory's shift records.

#include "kestrel/emulator/EmuFiscalMemory.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuReports.h"

namespace kestrel::emu::eklz {

namespace {

using namespace fiscalmemory;

// The EKLZ number is kept as text because it can start with zeros.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS eklz_activations (number INTEGER PRIMARY KEY, date TEXT NOT NULL,"
    " session INTEGER NOT NULL, eklz TEXT NOT NULL);",
};

// One row of eklz_activations. The session is the last shift closed before the activation, so the
// shifts of this EKLZ start at session + 1.
struct Activation
{
    int number = 0;
    QDate date;
    int session = 0;
    QString eklz;
};

// A positive number selects that activation; zero or less selects the one with the highest number,
// which is the active EKLZ. Empty when there is no such row.
std::optional<Activation> activation(Device &dev, int number)
{
    Stmt q = number > 0 ? dev.sql("SELECT number, date, session, eklz FROM eklz_activations WHERE number = ?1")
                        : dev.sql("SELECT number, date, session, eklz FROM eklz_activations ORDER BY number DESC LIMIT 1");
    // Only the first query has a parameter to bind.
    if (number > 0)
        q.bind(1, number);
    if (!q.next())
        return std::nullopt;
    return Activation{int(q.integer(0)), QDate::fromString(q.text(1), Qt::ISODate), int(q.integer(2)), q.text(3)};
}

// A fiscalization activates a new EKLZ; its number is made of the register's serial number
// and the activation's.
Handler activateOnFiscalization(Handler fiscalize)
{
    return [fiscalize](Call &c) {
        // The wrapped fiscalization runs first, and its failure is passed on unchanged, so a
        // refused fiscalization leaves no activation behind.
        const int r = fiscalize(c);
        if (r != rc::Ok)
            return r;
        const auto last = activation(c.dev, 0);
        const int number = last ? last->number + 1 : 1;
        // The last eight characters of the serial number, padded with zeros on the left, then the
        // activation number in at least two digits: serial 12345 and activation 2 give 0001234502.
        const QString serial = c.dev.serialNumber().right(8).rightJustified(8, QLatin1Char('0'));
        c.dev.sql("INSERT INTO eklz_activations (number, date, session, eklz) VALUES (?1, ?2, ?3, ?4)")
            .bind(1, number)
            .bind(2, c.dev.now().date().toString(Qt::ISODate))
            .bind(3, lastClosedShift(c.dev))
            .bind(4, serial + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')))
            .exec();
        return rc::Ok;
    };
}

int readActivation(Call &c)
{
    const int number = c.getInt(Prop::RegistrationNumber);
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    c.put8(quint8(number));
    c.note("RegistrationNumber", number);
    // Zero must not reach activation(), which would answer with the latest record instead of
    // reporting that none matches.
    const auto a = number > 0 ? activation(c.dev, number) : std::nullopt;
    if (!a)
        return rc::FmNoRecord;
    c.set<TDateTime>(Prop::Date, TDateTime::fromDate(a->date));
    c.set<int>(Prop::SessionNumber, a->session);
    c.set<QString>(Prop::EKLZNumber, a->eklz);
    c.replyBytes(a->eklz.toLatin1());
    c.reply16(quint16(a->session));
    return rc::Ok;
}

// The short report over shifts first..last of the active EKLZ: outputs and the printed report.
int shortReport(Call &c, const ShiftRecord &first, const ShiftRecord &last)
{
    // Both callers pass records of existing shifts within the active EKLZ, and have checked that
    // an activation exists; the unchecked use of the active record below relies on that.
    const Totals t = sumShifts(c.dev, first.session, last.session);
    putRange(c, first, last);
    const Prop summs[4] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4};
    for (int i = 0; i < 4; ++i) {
        c.set<Currency>(summs[i], Currency::fromUnits(t[i] * 100));
        // A total that does not fit its reply field ends the command here, before anything is
        // printed.
        if (!c.replyField(t[i], Field::Register))
            return rc::BadParams;
    }
    const auto active = activation(c.dev, 0);
    QStringList lines{QStringLiteral("КРАТКИЙ ОТЧЕТ ЭКЛЗ"), QStringLiteral("ЭКЛЗ: %1").arg(active->eklz),
                      QStringLiteral("СМЕНЫ: %1-%2").arg(first.session).arg(last.session)};
    lines << totalLines(t);
    for (const QString &line : std::as_const(lines))
        c.dev.print(line, 1);
    c.dev.cut();
    return rc::Ok;
}

// The shifts the active EKLZ holds: after its activation up to the last Z report.
std::optional<std::pair<int, int>> eklzShifts(Device &dev)
{
    const auto active = activation(dev, 0);
    const auto last = lastShift(dev);
    // An EKLZ activated after shift 5 holds shifts 6 to 8 when the last record is 8, and none
    // while the last record is still 5.
    if (!active || !last || last->session <= active->session)
        return std::nullopt;
    return std::make_pair(active->session + 1, last->session);
}

int shortReportBySessions(Call &c)
{
    const int from = c.getInt(Prop::FirstSessionNumber);
    const int to = c.getInt(Prop::LastSessionNumber);
    c.put16(quint16(from));
    c.put16(quint16(to));
    c.note("Sessions", QStringLiteral("%1..%2").arg(from).arg(to));
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    // Tested apart from the range because eklzShifts is empty both without an activation and
    // without shifts since it, and the two cases answer with different codes.
    if (!activation(c.dev, 0))
        return rc::EklzNotActivated;
    const auto held = eklzShifts(c.dev);
    // The range must lie wholly within the held shifts and is not trimmed: with 6 to 8 held, a
    // request for 5 to 7 is refused.
    if (!held || from > to || from < held->first || to > held->second)
        return rc::BadRange;
    const auto a = shiftRecord(c.dev, from);
    const auto b = shiftRecord(c.dev, to);
    if (!a || !b)
        return rc::BadRange;
    return shortReport(c, *a, *b);
}

int shortReportByDates(Call &c)
{
    const QDate from = c.get<TDateTime>(Prop::FirstSessionDate).date();
    const QDate to = c.get<TDateTime>(Prop::LastSessionDate).date();
    c.note("Dates", QStringLiteral("%1..%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    if (!activation(c.dev, 0))
        return rc::EklzNotActivated;
    const auto held = eklzShifts(c.dev);
    if (!held || !from.isValid() || !to.isValid() || from > to)
        return rc::BadRange;
    // Unlike the report by shift numbers, a range that starts too early is trimmed. With shifts
    // from 6 on held, dates covering shifts 4 to 7 report 6 to 7, while dates covering only 4 to 5
    // are refused.
    auto range = shiftsInDates(c.dev, from, to);
    if (!range || range->second.session < held->first)
        return rc::BadRange;
    // Shifts before the activation belong to an earlier EKLZ.
    if (range->first.session < held->first)
        range->first = *shiftRecord(c.dev, held->first);
    return shortReport(c, range->first, range->second);
}

} // namespace

} // namespace kestrel::emu::eklz

namespace kestrel::emu {

// After the fiscal memory module: wraps its fiscalization.
void registerEklzOps(Engine &e)
{
    using namespace eklz;
    e.schema(QStringLiteral("eklz"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    // With the rows gone, the next fiscalization numbers its activation from 1 again.
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM eklz_activations;"); });
    e.wrap(Op::Fiscalization, [](Handler fiscalize) { return activateOnFiscalization(std::move(fiscalize)); });
    const OpOptions taxInspector{false};
    e.add(Op::ReadEKLZActivizationParams, readActivation, taxInspector);
    e.add(Op::GetShortReportInSessionRange, shortReportBySessions, taxInspector);
    e.add(Op::GetShortReportInDatesRange, shortReportByDates, taxInspector);
}

} // namespace kestrel::emu
