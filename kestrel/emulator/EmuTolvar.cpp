// The simulated payment service: a payment is created for a sum (or for a cash-register link
// the service issued), moves along its course of statuses as it is queried, can be cancelled
// before it is final and refunded, in parts, once paid.

#include "kestrel/emulator/EmuTolvar.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"

#include <QUuid>

namespace kestrel::emu {

namespace tolvar {

namespace {

// Keys of the device's stored values: the comma-separated status course and the number of the last
// link issued.
const QString KeyCourse = QStringLiteral("tolvar.course");
const QString KeyLinks = QStringLiteral("tolvar.links");
const QString LinkBase = QStringLiteral("https://pay.tolvar.local/");

// Both tables are created by one string, run as a single schema step.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS tolvar_payments (server_id TEXT PRIMARY KEY, client_id TEXT NOT NULL,"
    " sum INTEGER NOT NULL, status INTEGER NOT NULL, refunded INTEGER NOT NULL DEFAULT 0,"
    " queries INTEGER NOT NULL DEFAULT 0, link TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS tolvar_links (link TEXT PRIMARY KEY);",
};

// A row of tolvar_payments without its link, which is written at creation and not read back here.
struct Payment
{
    QString serverId;
    QString clientId;
    qint64 sum = 0;      // in ten-thousandths, as the driver's currency
    int status = 0;
    // Running total of refunds in the same units as sum; refund() keeps it from exceeding sum.
    qint64 refunded = 0;
    // Status queries that have moved the payment so far, used as the index of its next step in the
    // course.
    int queries = 0;
};

std::optional<Payment> findPayment(Device &dev, const QString &id)
{
    Stmt st = dev.sql("SELECT client_id, sum, status, refunded, queries FROM tolvar_payments WHERE server_id = ?1");
    st.bind(1, id);
    if (!st.next())
        return std::nullopt;
    // The fields are filled by position, so the order of the SELECT columns and of the struct
    // members must change together.
    return Payment{id, st.text(0), st.integer(1), int(st.integer(2)), st.integer(3), int(st.integer(4))};
}

// Writes back only what can change after creation; the sum, client ID and link stay as inserted.
// Callers change their copy first and then store it.
void store(Device &dev, const Payment &p)
{
    dev.sql("UPDATE tolvar_payments SET status = ?2, refunded = ?3, queries = ?4 WHERE server_id = ?1")
        .bind(1, p.serverId)
        .bind(2, p.status)
        .bind(3, p.refunded)
        .bind(4, p.queries)
        .exec();
}

QList<int> course(Device &dev)
{
    QList<int> r;
    for (const QString &s : dev.value(KeyCourse, QStringLiteral("2,3,4")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        r << s.toInt();
    // A course without entries counts as paid at once, so getPayStatus() can index the list
    // without checking for an empty one.
    return r.isEmpty() ? QList<int>{Paid} : r;
}

// Ten-thousandths to a text with two decimals: 125000 gives "12.50".
QString money(qint64 units) { return QString::number(double(units) / 10000.0, 'f', 2); }

// The service's answer, as the driver passes it on.
void respond(Call &c, const QString &result, const std::optional<Payment> &p = std::nullopt,
             const QString &reason = QString())
{
    // The text is assembled by hand: reason comes only with a refusal, and the payment's fields
    // only when the caller has a payment to show. The closing brace is added last.
    QString text = QStringLiteral("{\"result\":\"%1\"").arg(result);
    if (!reason.isEmpty())
        text += QStringLiteral(",\"reason\":\"%1\"").arg(reason);
    if (p)
        text += QStringLiteral(",\"paymentId\":\"%1\",\"clientPaymentId\":\"%2\",\"status\":%3,\"amount\":%4,\"refunded\":%5")
                    .arg(p->serverId, p->clientId)
                    .arg(p->status)
                    .arg(money(p->sum), money(p->refunded));
    c.set<QString>(Prop::TolvarProcessingResponse, text + QLatin1Char('}'));
}

// A refusal: the service's code (the result code) and its own words in the response.
int refuse(Call &c, int code, const QString &reason, const std::optional<Payment> &p = std::nullopt)
{
    respond(c, QStringLiteral("error"), p, reason);
    return code;
}

// Sets both status properties together, so the final flag always matches the status shown.
void showStatus(Call &c, const Payment &p)
{
    c.set<int>(Prop::TolvarPayStatus, p.status);
    c.set<bool>(Prop::TolvarIsStatusFinal, isFinal(p.status));
}

int create(Call &c, const QString &link)
{
    const Currency sum = c.get<Currency>(Prop::Summ1);
    c.note("Sum", sum.toDouble());
    // The frame takes hundredths, so 125000 units (12.50) go out as 1250. The field is written
    // before the checks, and its failure is reported only after the test for a sum above zero.
    const bool framed = c.putField(sum.units() / 100, Field::Money);
    if (sum.units() <= 0)
        return refuse(c, rc::PayBadAmount, QStringLiteral("amount must be above zero"));
    if (!framed)
        return refuse(c, rc::PayBadAmount, QStringLiteral("amount too large"));
    Payment p;
    p.serverId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The counter is advanced as soon as it is read, so the next payment gets another number. With
    // a serial number ending in 123456, payment 7 gets the client ID 123456-000007.
    const qint64 n = c.dev.value(QStringLiteral("tolvar.next"), 1).toLongLong();
    c.dev.setValue(QStringLiteral("tolvar.next"), n + 1);
    p.clientId = QStringLiteral("%1-%2").arg(c.dev.serialNumber().right(6)).arg(n, 6, 10, QLatin1Char('0'));
    p.sum = sum.units();
    p.status = New;
    c.dev.sql("INSERT INTO tolvar_payments (server_id, client_id, sum, status, link) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, p.serverId)
        .bind(2, p.clientId)
        .bind(3, p.sum)
        .bind(4, p.status)
        .bind(5, link)
        .exec();
    // The IDs are handed back through properties; later status, cancel and refund calls find the
    // payment by the server ID left there.
    c.set<QString>(Prop::TolvarServerPaymentID, p.serverId);
    c.set<QString>(Prop::TolvarClientPaymentID, p.clientId);
    showStatus(c, p);
    respond(c, QStringLiteral("created"), p);
    return rc::Ok;
}

int createPayData(Call &c)
{
    const int r = create(c, QString());
    // The payment address is built from the server ID that create() has just put in the
    // properties, so it is set only after success.
    if (r == rc::Ok)
        c.set<QString>(Prop::BarCode, LinkBase + QStringLiteral("pay/") + c.getText(Prop::TolvarServerPaymentID));
    return r;
}

// Pays against a link issued earlier by createCashRegisterCode(). The link is checked before the
// sum, and its row is not removed, so one link can serve several payments.
int createPayDataByCode(Call &c)
{
    const QString link = c.getText(Prop::TolvarCashRegisterCode);
    c.putBytes(link.toUtf8());
    Stmt st = c.dev.sql("SELECT 1 FROM tolvar_links WHERE link = ?1");
    st.bind(1, link);
    if (link.isEmpty() || !st.next())
        return refuse(c, rc::PayUnknownLink, QStringLiteral("unknown cash register link"));
    return create(c, link);
}

// The payment the driver's TolvarServerPaymentID names.
std::optional<Payment> current(Call &c)
{
    const QString id = c.getText(Prop::TolvarServerPaymentID);
    c.putBytes(id.toUtf8());
    return findPayment(c.dev, id);
}

int getPayStatus(Call &c)
{
    std::optional<Payment> p = current(c);
    if (!p)
        return refuse(c, rc::PayNotFound, QStringLiteral("payment not found"));
    // A partly refunded payment is not final, yet it must be left out: otherwise a query would
    // take it back to a status of the course and hide the refund.
    if (!isFinal(p->status) && p->status != PartlyRefunded) {
        const QList<int> steps = course(c.dev);
        // With the course 2,3,4 the first query gives 2, the second 3 and the third 4, after which
        // the payment is final and stops moving. If the last step is not final, qMin keeps later
        // queries on it.
        p->status = steps.at(qMin(p->queries, int(steps.size()) - 1));
        ++p->queries;
        store(c.dev, *p);
    }
    showStatus(c, *p);
    respond(c, QStringLiteral("ok"), p);
    return rc::Ok;
}

// Allowed only while the payment is neither final nor touched by a refund. A refusal still shows
// the current status and puts the reason in the response.
int cancel(Call &c)
{
    std::optional<Payment> p = current(c);
    if (!p)
        return refuse(c, rc::PayNotFound, QStringLiteral("payment not found"));
    if (isFinal(p->status) || p->status == PartlyRefunded || p->status == Refunding) {
        showStatus(c, *p);
        QString why;
        switch (p->status) {
        case Failed: why = QStringLiteral("payment failed"); break;
        case Cancelled: why = QStringLiteral("payment is cancelled already"); break;
        case Refunded: why = QStringLiteral("payment is refunded"); break;
        case Refunding: why = QStringLiteral("payment is being refunded"); break;
        // Paid and partly refunded payments both end up here.
        default: why = QStringLiteral("payment is paid: only a refund can undo it"); break;
        }
        return refuse(c, rc::PayNotCancellable, why, p);
    }
    p->status = Cancelled;
    store(c.dev, *p);
    showStatus(c, *p);
    respond(c, QStringLiteral("cancelled"), p);
    return rc::Ok;
}

// Takes back part or all of a paid sum. The amount goes into the frame before the payment ID, and
// the checks run from the payment's existence through its status to the amount.
int refund(Call &c)
{
    const Currency amount = c.get<Currency>(Prop::Summ1);
    // An amount the frame cannot carry is none the payment holds: the checks below refuse it.
    (void)c.putField(amount.units() / 100, Field::Money);
    std::optional<Payment> p = current(c);
    if (!p)
        return refuse(c, rc::PayNotFound, QStringLiteral("payment not found"));
    // Refunded in full, nothing remains: the amount check below says so.
    if (p->status != Paid && p->status != PartlyRefunded && p->status != Refunded)
        return refuse(c, rc::PayNotPaid, QStringLiteral("payment is not paid"), p);
    if (amount.units() <= 0)
        return refuse(c, rc::PayBadAmount, QStringLiteral("amount must be above zero"), p);
    // Both values are ten-thousandths. For a fully refunded payment the rest is 0, so any positive
    // amount is refused as above the rest.
    const qint64 rest = p->sum - p->refunded;
    if (amount.units() > rest)
        return refuse(c, rc::PayRefundAboveRest,
                      QStringLiteral("refund of %1 above the remaining %2").arg(money(amount.units()), money(rest)), p);
    p->refunded += amount.units();
    // With 1000000 paid and 300000 refunded, another 700000 reaches the sum and makes it Refunded;
    // anything less leaves PartlyRefunded, open to further refunds.
    p->status = p->refunded == p->sum ? Refunded : PartlyRefunded;
    store(c.dev, *p);
    showStatus(c, *p);
    respond(c, QStringLiteral("refunded"), p);
    return rc::Ok;
}

// Issues a new link and remembers it, so that createPayDataByCode() will accept it. The counter is
// raised first because the link is the table's primary key and must not repeat.
int createCashRegisterCode(Call &c)
{
    const qint64 n = c.dev.value(KeyLinks, 0).toLongLong() + 1;
    c.dev.setValue(KeyLinks, n);
    const QString link = LinkBase + QStringLiteral("cr/%1-%2").arg(c.dev.serialNumber()).arg(n);
    c.dev.sql("INSERT INTO tolvar_links (link) VALUES (?1)").bind(1, link).exec();
    c.set<QString>(Prop::TolvarCashRegisterCode, link);
    c.replyBytes(link.toUtf8());
    c.set<QString>(Prop::TolvarProcessingResponse,
                   QStringLiteral("{\"result\":\"ok\",\"cashRegisterLink\":\"%1\"}").arg(link));
    return rc::Ok;
}

} // namespace

// PartlyRefunded and Refunding are not final, so callers that must treat them apart test for them
// by name.
bool isFinal(int status)
{
    return status == Paid || status == Failed || status == Cancelled || status == Refunded;
}

// The course belongs to the device, not to a payment: one already under way continues in the new
// course at the position its query count has reached.
void setStatusCourse(Device &dev, const QList<int> &steps)
{
    QStringList parts;
    for (int s : steps)
        parts << QString::number(s);
    dev.setValue(KeyCourse, parts.join(QLatin1Char(',')));
}

} // namespace tolvar

void registerTolvarOps(Engine &e)
{
    using namespace tolvar;
    e.schema(QStringLiteral("tolvar"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    // A reset drops payments and links together, so IDs and links handed out before it are no
    // longer found.
    e.onReset([](Device &dev) {
        dev.sql("DELETE FROM tolvar_payments").exec();
        dev.sql("DELETE FROM tolvar_links").exec();
    });
    e.add(Op::TolvarCreatePayData, createPayData);
    e.add(Op::TolvarCreatePayDataByCode, createPayDataByCode);
    e.add(Op::TolvarGetPayStatus, getPayStatus);
    e.add(Op::TolvarCancel, cancel);
    e.add(Op::TolvarRefund, refund);
    e.add(Op::TolvarCreateCashRegisterCode, createCashRegisterCode);
}

} // namespace kestrel::emu
