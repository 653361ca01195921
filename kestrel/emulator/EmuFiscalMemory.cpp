// The fiscal memory of registers without an FN: the tax inspector's password and its lock,
// the fiscalizations, the legacy shift with one memory record per Z report, and the status
// the register reports from them. The fiscal reports are in EmuFiscalMemoryReports.cpp.

#include "kestrel/emulator/EmuFiscalMemory.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu::fiscalmemory {

namespace {

// Keeps the fiscalizations and the closed shifts in two tables and answers with them on models
// that have no FN. Tax operations begin in taxOperation, which prints due report lines, checks the
// password and refuses while a full report runs. The shift uses the same FnState as the FN
// modules, and closing it adds a record with the totals. Handlers are chosen by wrapping: legacyOr
// picks the FN or the memory version at each call, and printGate and legacyStatus go around the
// result, so registerTaxLockOps must run once the operations it wraps are added.
const QString KeyTaxPassword = QStringLiteral("fm.taxPassword");
const QString KeyLocked = QStringLiteral("fm.locked");

// The adjacent literals join into one string, so element 0 holds all three statements. The index
// on date and session serves the range and ordering of shiftsInDates.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS fm_fiscalizations (number INTEGER PRIMARY KEY, rnm TEXT NOT NULL,"
    " inn TEXT NOT NULL, password INTEGER NOT NULL, session INTEGER NOT NULL, date TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS fm_shifts (session INTEGER PRIMARY KEY, date TEXT NOT NULL,"
    " sale INTEGER NOT NULL, buy INTEGER NOT NULL, sale_return INTEGER NOT NULL, buy_return INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS fm_shifts_date ON fm_shifts (date, session);",
};

// ISO dates sort as text in calendar order, which BETWEEN and ORDER BY on the date columns depend
// on.
QString dateText(QDate d) { return d.toString(Qt::ISODate); }

bool lockModel(Device &dev)
{
    const auto v = dev.modelParam(40);
    // A model without the parameter has no lock.
    return v && v->toBool();
}

bool digitsOnly(const QString &s)
{
    // Compared with ASCII digits, since QChar::isDigit would also take digits of other scripts.
    // Empty text passes, so the callers check the length themselves.
    for (const QChar ch : s)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// Empty text counts as all zeros too, as 0 equals 0.
bool allZeros(const QString &s) { return s.count(QLatin1Char('0')) == s.size(); }

// The register takes a registration number of up to 16 digits and an INN of 10 or 12, never
// all zeros.
bool validRnm(const QString &rnm) { return !rnm.isEmpty() && rnm.size() <= 16 && digitsOnly(rnm) && !allZeros(rnm); }
bool validInn(const QString &inn) { return (inn.size() == 10 || inn.size() == 12) && digitsOnly(inn) && !allZeros(inn); }

// One row of fm_fiscalizations; session is the last shift closed before the fiscalization.
struct Fiscalization
{
    int number = 0;
    QString rnm;
    QString inn;
    int password = 0;
    int session = 0;
    QDate date;
};

std::optional<Fiscalization> fiscalization(Device &dev, int number)
{
    Stmt q = dev.sql("SELECT number, rnm, inn, password, session, date FROM fm_fiscalizations WHERE number = ?1");
    q.bind(1, number);
    // Rows are numbered from 1, so the 0 that fiscalizationCount gives for an empty table finds
    // nothing. Callers can pass the count straight in to get the latest fiscalization.
    if (!q.next())
        return std::nullopt;
    return Fiscalization{int(q.integer(0)), q.text(1), q.text(2), int(q.integer(3)), int(q.integer(4)),
                         QDate::fromString(q.text(5), Qt::ISODate)};
}

int fiscalizationCount(Device &dev)
{
    // The highest number is the count because each new row gets count + 1 and rows are deleted
    // only all together, by the reset.
    Stmt q = dev.sql("SELECT MAX(number) FROM fm_fiscalizations");
    return q.next() ? int(q.integer(0)) : 0;
}

ShiftRecord readShift(Stmt &q)
{
    // Needs a statement already standing on a row, with the columns in the order session, date,
    // sale, buy, sale_return, buy_return; the totals start at column 2.
    ShiftRecord r;
    r.session = int(q.integer(0));
    r.date = QDate::fromString(q.text(1), Qt::ISODate);
    for (int i = 0; i < 4; ++i)
        r.totals[i] = q.integer(2 + i);
    return r;
}

std::optional<ShiftRecord> oneShift(Device &dev, const char *sql, int session = 0)
{
    Stmt q = dev.sql(sql);
    // Session 0 stands for a query without a parameter, as firstShift and lastShift use it.
    if (session)
        q.bind(1, session);
    if (!q.next())
        return std::nullopt;
    return readShift(q);
}

int shiftRecordCount(Device &dev)
{
    const auto first = firstShift(dev);
    // Counted from the shift numbers rather than the rows: first 5 and last 9 give 9 - 5 + 1 = 5.
    // This holds while the recorded numbers have no gaps. lastShift has a value whenever
    // firstShift has one.
    return first ? lastShift(dev)->session - first->session + 1 : 0;
}

void printLines(Device &dev, const QStringList &lines)
{
    for (const QString &line : lines)
        dev.print(line, 1);
}

// ---- the legacy shift: the register's one shift state, without FN documents ----

int openShift(Call &c)
{
    const int r = openLegacyShift(c.dev);
    // The number is read again because openLegacyShift raised and saved it. A refusal adds nothing
    // to the reply.
    if (r == rc::Ok)
        c.reply16(quint16(fiscal::FiscalStore(c.dev).state().sessionNumber));
    return r;
}

// Closes the shift into a fiscal-memory record; a Z report in a closed shift records an
// empty shift of its own. The report module prints the report around this.
int closeShift(Call &c)
{
    fiscal::FiscalStore store(c.dev);
    fiscal::FnState s = store.state();
    // Checked before anything changes, so a full memory refuses the Z report and leaves the shift
    // as it was.
    if (shiftRecordCount(c.dev) >= ShiftRecords)
        return rc::FmFull;
    // With shift 7 closed, this moves on to shift 8, which is then closed and recorded below like
    // any other.
    if (!s.sessionState) {
        s.sessionState = 1;
        s.sessionNumber += 1;
        s.receiptNumber = 0;
        store.saveState(s);
    }
    // Receipt totals of the shift by operation: 1 sale, 2 sale return, 3 purchase, 4 purchase return.
    auto total = [&c](int op) { return registers::cash(c.dev, 63 + op)->value; };
    // The registers and the record order the operations differently: sale, purchase, sale return
    // and purchase return come from registers 64, 66, 65 and 67.
    const Totals totals{total(1), total(3), total(2), total(4)};
    s.sessionState = 0;
    store.saveState(s);
    // The session is the primary key, so a shift number can be recorded once. The date is the day
    // of closing on the register clock, whenever the shift was opened.
    c.dev.sql("INSERT INTO fm_shifts (session, date, sale, buy, sale_return, buy_return) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, s.sessionNumber)
        .bind(2, dateText(c.dev.now().date()))
        .bind(3, totals[0])
        .bind(4, totals[1])
        .bind(5, totals[2])
        .bind(6, totals[3])
        .exec();
    c.reply16(quint16(s.sessionNumber));
    return rc::Ok;
}

Handler legacyOr(Handler fnHandler, int (*legacy)(Call &))
{
    // The model is tested at each call, since one engine handler may meet registers of either
    // kind. Both choices are captured by value and outlive this function.
    return [fnHandler, legacy](Call &c) { return isLegacy(c.dev) ? legacy(c) : fnHandler(c); };
}

// ---- fiscalization ----

int fiscalize(Call &c)
{
    const int newPassword = c.getInt(Prop::NewPasswordTI);
    const QString rnm = c.getText(Prop::RNM).trimmed();
    const QString inn = c.getText(Prop::INN).trimmed();
    // checkTaxPassword writes the current password into the request, so this comes before the
    // lines that add the new password, RNM and INN.
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    c.putSecret(littleEndian(quint32(newPassword), 4));
    // Fixed widths: shorter text is padded with spaces and longer text cut, to 16 and 12
    // characters. The untouched strings are what the checks below and the table get.
    c.putBytes(rnm.toLatin1().leftJustified(16, ' ', true));
    c.putBytes(inn.toLatin1().leftJustified(12, ' ', true));
    c.note("RNM", rnm);
    c.note("INN", inn);

    const int count = fiscalizationCount(c.dev);
    // Refusals come in a set order: a full memory first, then an open shift, then bad values.
    // Nothing is stored before all three have passed.
    if (count >= Fiscalizations)
        return rc::FmFiscalizationsExhausted;
    if (fiscal::FiscalStore(c.dev).state().sessionState)
        return rc::ShiftIsOpen;
    // The new password has at most eight digits, which fits the four bytes sent above.
    if (!validRnm(rnm) || !validInn(inn) || newPassword < 0 || newPassword > 99999999)
        return rc::BadParams;

    // The shift is known to be closed here, so this is the register's current shift number.
    const int session = lastClosedShift(c.dev);
    const QDate today = c.dev.now().date();
    c.dev.sql("INSERT INTO fm_fiscalizations (number, rnm, inn, password, session, date) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, count + 1)
        .bind(2, rnm)
        .bind(3, inn)
        .bind(4, newPassword)
        .bind(5, session)
        .bind(6, dateText(today))
        .exec();
    // From now on the tax operations expect the new password. The row keeps a copy that
    // fiscalizationParameters can return later.
    c.dev.setValue(KeyTaxPassword, newPassword);
    printLines(c.dev, {QStringLiteral("ФИСКАЛИЗАЦИЯ %1").arg(count + 1), QStringLiteral("РНМ: %1").arg(rnm),
                       QStringLiteral("ИНН: %1").arg(inn), QStringLiteral("СМЕНА: %1").arg(session),
                       today.toString(QStringLiteral("dd.MM.yyyy"))});
    c.dev.cut();
    c.set<int>(Prop::RegistrationNumber, count + 1);
    // With two fiscalizations before this one, it becomes number 3 and 16 - 2 - 1 = 13 stay free.
    c.set<int>(Prop::FreeRegistration, Fiscalizations - count - 1);
    c.set<int>(Prop::SessionNumber, session);
    c.set<TDateTime>(Prop::Date, TDateTime::fromDate(today));
    c.reply8(quint8(count + 1));
    c.reply8(quint8(Fiscalizations - count - 1));
    c.reply16(quint16(session));
    return rc::Ok;
}

int fiscalizationParameters(Call &c)
{
    const int number = c.getInt(Prop::RegistrationNumber);
    if (const int r = taxOperation(c); r != rc::Ok)
        return r;
    c.put8(quint8(number));
    c.note("RegistrationNumber", number);
    const auto f = fiscalization(c.dev, number);
    // Covers 0, negative numbers and those above the count alike.
    if (!f)
        return rc::FmNoRecord;
    // The password goes to the property only: the answer frame is shown to the user.
    c.set<int>(Prop::NewPasswordTI, f->password);
    c.set<QString>(Prop::RNM, f->rnm);
    c.set<QString>(Prop::INN, f->inn);
    c.set<int>(Prop::SessionNumber, f->session);
    c.set<TDateTime>(Prop::Date, TDateTime::fromDate(f->date));
    c.replyBytes(f->rnm.toLatin1());
    c.reply16(quint16(f->session));
    return rc::Ok;
}

// ---- status ----

// What the status reports on a register with a fiscal memory comes from the memory.
Handler legacyStatus(Handler status)
{
    return [status](Call &c) {
        // Due lines are printed before the status is taken, so a report whose last line is due now
        // is no longer shown as running.
        const bool changed = advanceFullReport(c.dev);
        const int r = status(c);
        if (r != rc::Ok || !isLegacy(c.dev)) {
            // Report lines printed just now must stay printed and removed from the queue even if
            // the status fails. A flag the handler set itself is kept.
            c.keepState = c.keepState || changed;
            return r;
        }
        // Only the full status carries the memory's counters; the short one gets just the report
        // mode below.
        if (c.op == Op::GetECRStatus) {
            const int count = fiscalizationCount(c.dev);
            c.set<int>(Prop::RegistrationNumber, count);
            c.set<int>(Prop::FreeRegistration, Fiscalizations - count);
            c.set<int>(Prop::FreeRecordInFM, ShiftRecords - shiftRecordCount(c.dev));
            // The count is also the number of the latest fiscalization. Before the first one it is
            // 0, nothing is found and the INN is empty.
            const auto last = fiscalization(c.dev, count);
            c.set<QString>(Prop::INN, last ? last->inn : QString());
            // Only ever set to true here; otherwise the property stays as the status handler left
            // it.
            if (lockedByTaxPassword(c.dev))
                c.set<bool>(Prop::IsBlockedByWrongTaxPassword, true);
        }
        // While lines are queued this replaces the mode the status handler reported.
        if (fullReportRunning(c.dev)) {
            c.set<int>(Prop::ECRMode, 11);
            c.set<QString>(Prop::ECRModeDescription, QStringLiteral("Печать полного фискального отчета"));
        }
        return r;
    };
}

// Printing waits for the full report and is refused while a wrong password locks the register.
Handler printGate(Handler print)
{
    return [print](Call &c) {
        if (!isLegacy(c.dev))
            return print(c);
        // Tested ahead of the report, so a locked register refuses at once and this call prints no
        // due lines.
        if (lockedByTaxPassword(c.dev))
            return rc::TaxPasswordLock;
        // The call may still end in Busy, and the lines printed here must not come back with the
        // failed command.
        if (advanceFullReport(c.dev))
            c.keepState = true;
        // If the advance has just printed the last line, the operation goes ahead in this same
        // call.
        if (fullReportRunning(c.dev))
            return rc::Busy;
        return print(c);
    };
}

} // namespace

bool isLegacy(Device &dev)
{
    const auto v = dev.modelParam(71);
    // A model without the parameter counts as one without an FN.
    return !(v && v->toBool());
}

int openLegacyShift(Device &dev)
{
    fiscal::FiscalStore store(dev);
    fiscal::FnState s = store.state();
    // Both refusals come before any change. An open shift is reported ahead of a full memory.
    if (s.sessionState)
        return rc::ShiftIsOpen;
    if (shiftRecordCount(dev) >= ShiftRecords)
        return rc::FmFull;
    s.sessionState = 1;
    s.sessionNumber += 1;
    // Receipts are numbered anew in each shift, while the shift number keeps growing.
    s.receiptNumber = 0;
    store.saveState(s);
    printLines(dev, {QStringLiteral("ОТКРЫТИЕ СМЕНЫ"), QStringLiteral("СМЕНА: %1").arg(s.sessionNumber)});
    return rc::Ok;
}

fiscal::Document closeReceipt(Device &dev, fiscal::Document d)
{
    // Only the time, number and sign of d are filled in; its other data goes back to the caller as
    // it came.
    dev.cancelDocument();
    d.when = TDateTime::fromQDateTime(dev.now());
    // The registers count the receipt as a document once they take it.
    d.number = quint32(registers::documentCount(dev) + 1);
    // The sign is computed from the number and the time, so both have to be set before it.
    d.fiscalSign = fiscal::fiscalSignFor(dev.serialNumber(), d.number, d.when);
    return d;
}

bool lockedByTaxPassword(Device &dev) { return lockModel(dev) && dev.value(KeyLocked, false).toBool(); }

int checkTaxPassword(Call &c)
{
    const int password = c.getInt(Prop::Password);
    c.putSecret(littleEndian(quint32(password), 4));
    // Remembered before the lock changes, because the result below depends on whether the register
    // was locked already.
    const bool locked = lockedByTaxPassword(c.dev);
    // The factory password applies until a fiscalization stores another one, and again after a
    // reset.
    if (password != c.dev.value(KeyTaxPassword, FactoryTaxPassword).toInt()) {
        if (!lockModel(c.dev))
            return rc::WrongTaxPassword;
        // The first wrong password locks and returns WrongTaxPassword; the next wrong one finds
        // the lock and returns TaxPasswordLock. keepState is needed because the command fails and
        // would otherwise take the lock back with it.
        if (!locked) {
            c.dev.setValue(KeyLocked, true);
            c.keepState = true;
        }
        return locked ? rc::TaxPasswordLock : rc::WrongTaxPassword;
    }
    if (locked) {
        c.dev.removeValue(KeyLocked);
        // The operation can still fail after a right password, for instance with Busy, and the
        // register has to stay unlocked then.
        c.keepState = true;
    }
    c.set<int>(Prop::EnteredTaxPassword, password);
    return rc::Ok;
}

int taxOperation(Call &c, bool duringFullReport)
{
    if (!isLegacy(c.dev))
        return rc::Unsupported;
    // Done before the Busy test, so a report whose remaining lines are all due finishes here and
    // does not block the operation.
    if (advanceFullReport(c.dev))
        c.keepState = true;
    // Comes before the Busy test too: a wrong password during a full report is still refused as
    // such and can lock the register.
    if (const int r = checkTaxPassword(c); r != rc::Ok)
        return r;
    if (!duringFullReport && fullReportRunning(c.dev))
        return rc::Busy;
    return rc::Ok;
}

std::optional<ShiftRecord> firstShift(Device &dev)
{
    return oneShift(dev, "SELECT session, date, sale, buy, sale_return, buy_return FROM fm_shifts ORDER BY session LIMIT 1");
}

std::optional<ShiftRecord> lastShift(Device &dev)
{
    return oneShift(dev, "SELECT session, date, sale, buy, sale_return, buy_return FROM fm_shifts ORDER BY session DESC LIMIT 1");
}

std::optional<ShiftRecord> shiftRecord(Device &dev, int session)
{
    return oneShift(dev, "SELECT session, date, sale, buy, sale_return, buy_return FROM fm_shifts WHERE session = ?1", session);
}

Totals sumShifts(Device &dev, int first, int last)
{
    // SUM over no rows is NULL, so COALESCE makes a range without records add up to zeros.
    Stmt q = dev.sql("SELECT COALESCE(SUM(sale), 0), COALESCE(SUM(buy), 0), COALESCE(SUM(sale_return), 0),"
                     " COALESCE(SUM(buy_return), 0) FROM fm_shifts"
                     " WHERE session BETWEEN ?1 AND ?2");
    q.bind(1, first).bind(2, last);
    Totals t{};
    if (q.next())
        for (int i = 0; i < 4; ++i)
            t[i] = q.integer(i);
    return t;
}

std::optional<std::pair<ShiftRecord, ShiftRecord>> shiftsInDates(Device &dev, QDate first, QDate last)
{
    // Runs the same date filter from either end. Records of one day are ordered by session, so two
    // Z reports on that day give the lower number as first and the higher as last.
    auto edge = [&](const char *sql) {
        Stmt q = dev.sql(sql);
        q.bind(1, dateText(first)).bind(2, dateText(last));
        return q.next() ? std::optional<ShiftRecord>(readShift(q)) : std::nullopt;
    };
    const auto a = edge("SELECT session, date, sale, buy, sale_return, buy_return FROM fm_shifts"
                        " WHERE date BETWEEN ?1 AND ?2 ORDER BY date, session LIMIT 1");
    if (!a)
        return std::nullopt;
    const auto b = edge("SELECT session, date, sale, buy, sale_return, buy_return FROM fm_shifts"
                        " WHERE date BETWEEN ?1 AND ?2 ORDER BY date DESC, session DESC LIMIT 1");
    // The second query has the same filter as the first, so it finds a row whenever the first did.
    return std::make_pair(*a, *b);
}

int lastClosedShift(Device &dev)
{
    const fiscal::FnState s = fiscal::FiscalStore(dev).state();
    // An open shift is not closed yet: with shift 8 open the answer is 7, with shift 1 open it is
    // 0. qMax keeps the result from going below 0.
    return s.sessionState ? qMax(0, s.sessionNumber - 1) : s.sessionNumber;
}

std::optional<std::pair<QString, QString>> registration(Device &dev)
{
    // Before the first fiscalization the count is 0, which matches no row.
    const auto f = fiscalization(dev, fiscalizationCount(dev));
    if (!f)
        return std::nullopt;
    return std::make_pair(f->rnm, f->inn);
}

} // namespace kestrel::emu::fiscalmemory

namespace kestrel::emu {

// After the FN's shift module and before the report module: on a register with a fiscal memory
// the shift is this module's and the Z report writes its record.
void registerFiscalMemoryOps(Engine &e)
{
    using namespace fiscalmemory;
    e.schema(QStringLiteral("fiscalmemory"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    e.onReset([](Device &dev) {
        // The shift number is not in these tables; it belongs to the FN state, which
        // registerFiscalOps resets. Without the stored password the factory one applies again.
        execSql(dev.db(), "DELETE FROM fm_fiscalizations; DELETE FROM fm_shifts;");
        dev.removeValue(KeyTaxPassword);
        dev.removeValue(KeyLocked);
    });
    e.wrap(Op::OpenSession, [](Handler fnOpen) { return legacyOr(std::move(fnOpen), openShift); });
    e.wrap(Op::PrintReportWithCleaning, [](Handler fnClose) { return legacyOr(std::move(fnClose), closeShift); });
    const OpOptions taxInspector{false}; // the tax inspector's password, checked by the handler
    e.add(Op::Fiscalization, fiscalize, taxInspector);
    e.add(Op::GetFiscalizationParameters, fiscalizationParameters, taxInspector);
    registerFiscalReportOps(e);
}

// Last of all modules: wraps the printing operations and the status queries.
void registerTaxLockOps(Engine &e)
{
    using namespace fiscalmemory;
    for (Op op : {Op::GetECRStatus, Op::GetShortECRStatus})
        e.wrap(op, [](Handler status) { return legacyStatus(std::move(status)); });
    // Tax operations that go through taxOperation are left out on purpose of the lock: behind the
    // gate, the right password could never reach checkTaxPassword to unlock the register. Opening
    // a shift and the Z report are in the list, so the gate goes around the choice legacyOr makes.
    for (Op op : {Op::PrintString, Op::PrintWideString, Op::PrintStringWithFont, Op::PrintLine, Op::FeedDocument,
                  Op::CutCheck, Op::PrintReportWithCleaning, Op::PrintReportWithoutCleaning, Op::PrintZReportInBuffer,
                  Op::PrintZReportFromBuffer, Op::PrintDepartmentReport, Op::PrintTaxReport, Op::PrintCashierReport,
                  Op::PrintHourlyReport, Op::PrintWareReport, Op::PrintOperationReg, Op::OpenSession,
                  Op::OpenNonfiscalDocument, Op::Sale, Op::Buy, Op::ReturnSale, Op::ReturnBuy, Op::SaleEx, Op::OpenCheck,
                  Op::CloseCheck, Op::CloseCheckEx, Op::CashIncome, Op::CashOutcome, Op::PrintCliche, Op::PrintTrailer,
                  Op::PrintDocumentTitle, Op::RepeatDocument, Op::Test, Op::PrintBarCode})
        if (e.has(op))
            e.wrap(op, [](Handler print) { return printGate(std::move(print)); });
}

} // namespace kestrel::emu
