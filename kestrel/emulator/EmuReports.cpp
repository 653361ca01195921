// Shift reports from the accumulators this module keeps, and the Z-report buffer.

#include "kestrel/emulator/EmuReports.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "kestrel/emulator/EmuTextPrint.h"

namespace kestrel::emu::reports {

namespace {

// The module's tables, one step per version.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS shift_totals (kind INTEGER NOT NULL, key INTEGER NOT NULL,"
    " count INTEGER NOT NULL DEFAULT 0, sum INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (kind, key));"
    "CREATE TABLE IF NOT EXISTS z_buffer (id INTEGER PRIMARY KEY, session INTEGER NOT NULL, lines TEXT NOT NULL);",
    // The totals are kept by operation. Those of a shift begun before kept none: the operation
    // register's key is its operation, the rest can only count as sales.
    "CREATE TABLE shift_totals_by_operation (kind INTEGER NOT NULL, operation INTEGER NOT NULL,"
    " key INTEGER NOT NULL, count INTEGER NOT NULL DEFAULT 0, sum INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (kind, operation, key));"
    "INSERT INTO shift_totals_by_operation (kind, operation, key, count, sum)"
    " SELECT kind, CASE WHEN kind = 6 THEN key ELSE 1 END, key, count, sum FROM shift_totals;"
    "DROP TABLE shift_totals;"
    "ALTER TABLE shift_totals_by_operation RENAME TO shift_totals;",
};

// Looks for the operation column in the table itself. The second schema step asks this before
// converting: run on totals already split, the conversion would file all but the operation
// registers under operation 1 again.
bool totalsByOperation(Device &dev)
{
    Stmt q = dev.sql("SELECT 1 FROM pragma_table_info('shift_totals') WHERE name = 'operation'");
    return q.next();
}

// Indexed by operation - 1, so the order is fixed: the four receipt operations, then their
// corrections in the same order, CorrectionOperations further on. Operation 6 is entry 5, the
// correction of a sale return.
const char *const kOperationNames[Operations] = {
    "ПРИХОД",           "ВОЗВРАТ ПРИХОДА",           "РАСХОД",           "ВОЗВРАТ РАСХОДА",
    "КОРРЕКЦИЯ ПРИХОДА", "КОРРЕКЦИЯ ВОЗВРАТА ПРИХОДА", "КОРРЕКЦИЯ РАСХОДА", "КОРРЕКЦИЯ ВОЗВРАТА РАСХОДА"};

QString operationName(int operation)
{
    // The range check keeps the index inside the table; a number outside 1..8 is still printed, as
    // itself.
    return operation >= 1 && operation <= Operations ? QString::fromUtf8(kOperationNames[operation - 1])
                                                     : QStringLiteral("ОПЕРАЦИЯ %1").arg(operation);
}

QString keyCaption(TotalKind kind, int key)
{
    switch (kind) {
    case Department: return QStringLiteral("ОТДЕЛ %1").arg(key);
    case Tax: return QStringLiteral("НАЛОГ %1").arg(key);
    case Cashier: return QStringLiteral("КАССИР %1").arg(key);
    // One arg fills both places of %1, padded to two digits: key 9 gives "09:00-09:59".
    case Hour: return QStringLiteral("%1:00-%1:59").arg(key, 2, 10, QLatin1Char('0'));
    case Ware: return QStringLiteral("ТОВАР %1").arg(key);
    case OperationRegister:
        // Corrections are numbered from 1 again: key 6 prints as correction register 2, key 4 as
        // plain register 4.
        return key > CorrectionOperations ? QStringLiteral("РЕГИСТР КОРРЕКЦИИ %1").arg(key - CorrectionOperations)
                                          : QStringLiteral("РЕГИСТР %1").arg(key);
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return QString();
}

// Caption, count, then money: department 1 with count 2 and sum 15000 ends in "1: 2 / 150.00".
QString totalLine(TotalKind kind, const Total &t)
{
    return QStringLiteral("%1: %2 / %3").arg(keyCaption(kind, t.key)).arg(t.count).arg(money(t.sum));
}

// Each operation's totals under its name; the operation registers name their operation
// themselves.
QStringList totalLines(Device &dev, TotalKind kind)
{
    QStringList lines;
    const QList<Total> totals = shiftTotals(dev, kind);
    if (totals.isEmpty())
        lines << QStringLiteral("НЕТ ДАННЫХ");
    // Below the first operation, 1, so the first row always gets its heading.
    int operation = 0;
    for (const Total &t : totals) {
        // The rows come sorted by operation, so comparing with the previous row is enough to print
        // each heading once.
        if (kind != OperationRegister && t.operation != operation)
            lines << operationName(t.operation);
        operation = t.operation;
        lines << totalLine(kind, t);
    }
    return lines;
}

// The shift, then by operation its count and total with the departments that make them.
QStringList shiftLines(Device &dev)
{
    fiscal::Fn fn(dev);
    QStringList lines{QStringLiteral("СМЕНА: %1").arg(fn.s.sessionNumber)};
    const QList<Total> totals = shiftTotals(dev, Department);
    if (totals.isEmpty())
        return lines << QStringLiteral("ОПЕРАЦИЙ: 0") << QStringLiteral("ИТОГ: %1").arg(money(0))
                     << QStringLiteral("НЕТ ДАННЫХ");
    // The rows are gathered before anything is written, because the operation's count and total
    // stand above its departments. Departments with 2 / 100.00 and 1 / 50.00 give a count of 3 and
    // a total of 150.00.
    for (int operation = 1; operation <= Operations; ++operation) {
        qint64 count = 0;
        qint64 sum = 0;
        QStringList departments;
        for (const Total &t : totals) {
            if (t.operation != operation)
                continue;
            count += t.count;
            sum += t.sum;
            departments << totalLine(Department, t);
        }
        // An operation without rows in this shift leaves no trace in the report, not even a zero
        // total.
        if (!departments.isEmpty())
            lines << operationName(operation) << QStringLiteral("ОПЕРАЦИЙ: %1").arg(count)
                  << QStringLiteral("ИТОГ: %1").arg(money(sum)) << departments;
    }
    return lines;
}

// What the X and Z reports print: the shift with its departments, then its tax and
// operation-register totals, each under its own heading.
QStringList shiftReportLines(Device &dev)
{
    return shiftLines(dev) + QStringList{QStringLiteral("НАЛОГИ")} + totalLines(dev, Tax)
         + QStringList{QStringLiteral("ОПЕРАЦИОННЫЕ РЕГИСТРЫ")} + totalLines(dev, OperationRegister);
}

// Shared by the reports that clear nothing. Both refusals come before the first line is printed,
// so a refused report leaves no partial output.
int printReport(Call &c, const QString &title, const QStringList &lines)
{
    if (textprint::testRunning(c.dev))
        return rc::Busy;
    if (c.dev.openDocument())
        return rc::Unsupported;
    c.dev.print(title, 2);
    for (const QString &line : lines)
        c.dev.print(line, 1);
    c.dev.cut();
    return rc::Ok;
}

// The totals are only read, so the report can be repeated within a shift and the Z report still
// finds them.
int xReport(Call &c)
{
    return printReport(c, QStringLiteral("ОТЧЕТ БЕЗ ГАШЕНИЯ"), shiftReportLines(c.dev));
}

Handler kindReport(TotalKind kind, const char *title)
{
    // The totals are read on each call, not at registration. The title is kept as a bare pointer,
    // so it must outlive the handler, as string literals do.
    return [kind, title](Call &c) { return printReport(c, QString::fromUtf8(title), totalLines(c.dev, kind)); };
}

// The Z report: the FN closes its shift (the handler before this module), then the totals
// are printed and cleared.
Handler zReport(Handler closeShift)
{
    return [closeShift](Call &c) {
        // Checked before the shift is closed; refusing later would leave a closed shift without
        // its report.
        if (textprint::testRunning(c.dev))
            return rc::Busy;
        // Taken before the closing, so the shift number and totals are those of the shift being
        // closed.
        const QStringList lines = shiftReportLines(c.dev);
        // A failed closing returns before anything is counted, printed or cleared here, so the
        // totals remain for another attempt.
        const int r = closeShift(c);
        if (r != rc::Ok)
            return r;
        // Every closing of a shift, with an FN or without, passes here.
        registers::addClosedShift(c.dev);
        c.dev.print(QStringLiteral("ОТЧЕТ С ГАШЕНИЕМ"), 2);
        for (const QString &line : lines)
            c.dev.print(line, 1);
        c.dev.cut();
        // Clearing comes last and only after a successful closing; the next shift then starts with
        // no rows at all.
        c.dev.sql("DELETE FROM shift_totals").exec();
        return rc::Ok;
    };
}

// The Z report goes into the buffer instead of onto the paper.
Handler zReportInBuffer(Handler zReport)
{
    return [zReport](Call &c) {
        // Refused before the shift is closed: with 8 reports waiting, a ninth would have no place
        // to go.
        if (bufferedZReports(c.dev) >= ZBufferCapacity)
            return rc::PrintBufferFull;
        // Marks the end of the paper. Whatever the wrapped Z report prints gets a higher id, and
        // that is how its lines are found and taken back below.
        const qint64 before = textprint::lastPaperId(c.dev);
        const int session = fiscal::Fn(c.dev).s.sessionNumber;
        const int r = zReport(c);
        if (r != rc::Ok)
            return r;
        QStringList lines;
        {
            // Only rows of kind 0 are kept as text, while the DELETE below removes the others too.
            // The inner block ends this statement before that DELETE touches the same table.
            Stmt q = c.dev.sql("SELECT text FROM paper WHERE id > ?1 AND kind = 0 ORDER BY id");
            q.bind(1, before);
            while (q.next())
                lines << q.text(0);
        }
        c.dev.sql("DELETE FROM paper WHERE id > ?1").bind(1, before).exec();
        c.dev.sql("INSERT INTO z_buffer (session, lines) VALUES (?1, ?2)")
            .bind(1, session)
            .bind(2, lines.join(QLatin1Char('\n')))
            .exec();
        return rc::Ok;
    };
}

// Prints every waiting report, oldest first, with a cut after each, and then empties the buffer as
// a whole. The stored text carries no fonts, so titles come out like the other lines.
int zReportFromBuffer(Call &c)
{
    if (textprint::testRunning(c.dev))
        return rc::Busy;
    if (bufferedZReports(c.dev) == 0)
        return rc::Unsupported;
    {
        Stmt q = c.dev.sql("SELECT lines FROM z_buffer ORDER BY id");
        while (q.next()) {
            for (const QString &line : q.text(0).split(QLatin1Char('\n')))
                c.dev.print(line, 1);
            c.dev.cut();
        }
    }
    c.dev.sql("DELETE FROM z_buffer").exec();
    return rc::Ok;
}

} // namespace

QString money(qint64 kopecks)
{
    // The sign is taken apart because whole-number division would lose it for small amounts: -5
    // gives 0 roubles, yet must print as "-0.05".
    const QString sign = kopecks < 0 ? QStringLiteral("-") : QString();
    const qint64 v = qAbs(kopecks);
    return sign + QStringLiteral("%1.%2").arg(v / 100).arg(v % 100, 2, 10, QLatin1Char('0'));
}

// The first call for a kind, operation and key inserts a row with count 1; later ones add to it
// through the primary key's conflict. Sums of 10000 and 5000 leave count 2, sum 15000.
void addToShiftTotals(Device &dev, TotalKind kind, int operation, int key, qint64 sum)
{
    dev.sql("INSERT INTO shift_totals (kind, operation, key, count, sum) VALUES (?1, ?2, ?3, 1, ?4)"
            " ON CONFLICT (kind, operation, key) DO UPDATE SET count = count + 1, sum = sum + ?4")
        .bind(1, int(kind))
        .bind(2, operation)
        .bind(3, key)
        .bind(4, sum)
        .exec();
}

QList<Total> shiftTotals(Device &dev, TotalKind kind)
{
    QList<Total> totals;
    // totalLines relies on this order for its headings. The columns are read by position into
    // Total's fields, so both lists must keep the same sequence.
    Stmt q = dev.sql("SELECT operation, key, count, sum FROM shift_totals WHERE kind = ?1 ORDER BY operation, key");
    q.bind(1, int(kind));
    while (q.next())
        totals.append({int(q.integer(0)), int(q.integer(1)), q.integer(2), q.integer(3)});
    return totals;
}

int bufferedZReports(Device &dev)
{
    Stmt q = dev.sql("SELECT COUNT(*) FROM z_buffer");
    // COUNT(*) yields one row even for an empty table, so there is always a value to read.
    q.next();
    return int(q.integer(0));
}

} // namespace kestrel::emu::reports

namespace kestrel::emu {

// After the FN's shift module: the Z report wraps its closing of the shift.
void registerReportOps(Engine &e)
{
    using namespace reports;
    e.schema(QStringLiteral("reports"), {
        [](Device &d) { execSql(d.db(), SchemaSteps[0]); },
        [](Device &d) {
            if (!totalsByOperation(d))
                execSql(d.db(), SchemaSteps[1]);
        },
    });
    e.onReset([](Device &dev) { execSql(dev.db(), "DELETE FROM shift_totals; DELETE FROM z_buffer;"); });
    // Must precede the next line, which takes the handler as it stands: the buffered report needs
    // the wrapped one, which prints the lines to collect and clears the totals.
    e.wrap(Op::PrintReportWithCleaning, [](Handler closeShift) { return zReport(std::move(closeShift)); });
    e.add(Op::PrintZReportInBuffer, zReportInBuffer(e.handler(Op::PrintReportWithCleaning)));
    e.add(Op::PrintZReportFromBuffer, zReportFromBuffer);
    e.add(Op::PrintReportWithoutCleaning, xReport);
    e.add(Op::PrintDepartmentReport, kindReport(Department, "ОТЧЕТ ПО ОТДЕЛАМ"));
    e.add(Op::PrintTaxReport, kindReport(Tax, "ОТЧЕТ ПО НАЛОГАМ"));
    e.add(Op::PrintCashierReport, kindReport(Cashier, "ОТЧЕТ ПО КАССИРАМ"));
    e.add(Op::PrintHourlyReport, kindReport(Hour, "ПОЧАСОВОЙ ОТЧЕТ"));
    e.add(Op::PrintWareReport, kindReport(Ware, "ОТЧЕТ ПО ТОВАРАМ"));
    e.add(Op::PrintOperationReg, kindReport(OperationRegister, "ОПЕРАЦИОННЫЕ РЕГИСТРЫ"));
}

} // namespace kestrel::emu
