// The FN of the emulated register: its tables, the steps its behaviour modules share, and
// the test side (state setters, seeding). The operations live in the modules by area:
// EmuFnQueries, EmuFnShift, EmuFnRegistration, EmuFnDocuments.

#include "kestrel/emulator/EmuFiscal.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuRegisters.h"

namespace kestrel::emu::fiscal {

namespace {

// Builds and stores FN documents and gives the operation modules and the tests shared access to
// the FN state. addDocument picks the registration and passes the data to finish, which dates and
// stores the document, counts it and builds its TLV body. The state is read from the store as a
// copy, so a change lasts only once it is saved, after the last step that touches it. The test
// functions open and commit their own transaction, while addDocument relies on the one its caller
// holds.
TDateTime datePart(TDateTime t) { return TDateTime::fromDate(t.date()); }
TDateTime timePart(TDateTime t) { return TDateTime::fromTime(t.time()); }

// The register's open document (tags sent before a report), dropped once it is used.
QByteArray takeOpenDocumentTags(Device &dev)
{
    QByteArray tags;
    if (const auto doc = dev.openDocument()) {
        tags = doc->tlv + doc->itemTlv;
        // Cancelled once its bytes are in tags; left open, the same tags would go into the next
        // document as well. Without an open document the result is empty.
        dev.cancelDocument();
    }
    return tags;
}

QString deviceOrMain(const QString &id) { return id.isEmpty() ? MainDevice : id; }

} // namespace

TDateTime nowOf(Device &dev) { return TDateTime::fromQDateTime(dev.now()); }

void putDateTime(Call &c, Prop date, Prop time, TDateTime t)
{
    // A zero time has no parts worth splitting, so both properties get an empty value.
    c.set<TDateTime>(date, t.isZero() ? TDateTime() : datePart(t));
    c.set<TDateTime>(time, t.isZero() ? TDateTime() : timePart(t));
}

int tableInt(Device &dev, int table, int field)
{
    const QVariant v = dev.tableValue(table, 1, field);
    // An invalid value reads as 0, so a caller cannot tell it from a stored 0.
    return v.isValid() ? int(v.toLongLong()) : 0;
}

QString tableStr(Device &dev, int table, int field)
{
    const QVariant v = dev.tableValue(table, 1, field);
    return v.isValid() ? v.toString().trimmed() : QString();
}

int paramInt(Device &dev, int number, int def)
{
    const auto v = dev.modelParam(number);
    // The default replaces a missing parameter only; one that is present with value 0 gives 0.
    return v ? v->toInt() : def;
}

// The mask is read once here, so one object can test several tags on a single table read;
// receiptForms reads it again on each call.
ReceiptForms::ReceiptForms(Device &dev) : m_dev(dev), m_mask(quint32(tableInt(dev, 17, 28))) {}

bool ReceiptForms::operator()(int tag) const
{
    // Bits count from 0. A mask of 16 sets bit 4 and turns tag 1200 off; 4112 (16 + 4096) sets bit
    // 12 too and turns it on again.
    const auto bit = [this](int n) { return (m_mask >> n) & 1; };
    switch (tag) {
    case 1018: return !bit(1);
    case 1200: return !bit(4) || bit(12);
    case 1199: return !bit(10);
    case 1212: {
        if (!bit(5))
            return true;
        // The registration is looked up only when bit 5 is set. Without any registration the tag
        // is still formed.
        const FiscalStore store(m_dev);
        const auto reg = store.lastRegistration(store.state());
        return !reg || reg->ffd != 2; // optional in FFD 1.05 alone
    }
    default: return true;
    }
}

bool receiptForms(Device &dev, int tag) { return ReceiptForms(dev)(tag); }

void clearPending(FnState &s)
{
    // StNone makes pendingAllows accept every operation again, whatever its list of kinds.
    s.currentDoc = StNone;
    s.docData = 0;
    s.pendingReportType = -1;
}

bool pendingAllows(const FnState &s, std::initializer_list<int> kinds)
{
    // Nothing pending blocks nothing. Otherwise the pending kind must be in the list, so an empty
    // list refuses while any document is pending.
    if (s.currentDoc == StNone)
        return true;
    for (int k : kinds)
        if (s.currentDoc == k)
            return true;
    return false;
}

void printLines(Device &dev, const QStringList &lines)
{
    for (const QString &l : lines)
        dev.print(l, 1);
    dev.feed(3);
    dev.cut();
}

QString signText(quint32 fs) { return QString::number(fs); }

Document finish(Fn &fn, Document d, const std::optional<Registration> &reg)
{
    // The time is set before the document is stored. The state in fn.s is not saved here: the
    // caller has to call fn.save() afterwards, as addDocument does.
    d.when = nowOf(fn.dev);
    const QByteArray extra = takeOpenDocumentTags(fn.dev);
    // The number and sign are known only once stored, so the body is set right after.
    d = fn.store.appendDocument(fn.s, d);
    // A count of its own, starting at 0 when the key has no value, apart from the register's
    // document counter raised on the next line.
    fn.dev.setValue(KeyArchivedCount, fn.dev.value(KeyArchivedCount, 0).toLongLong() + 1);
    registers::addFnDocument(fn.dev);
    d.tlv = documentTlv(fn.dev, fn.s, d, reg, extra);
    fn.store.setDocumentTlv(fn.s, d);
    return d;
}

void outputDocument(Call &c, const Document &d)
{
    c.set<int>(Prop::DocumentNumber, int(d.number));
    // As an int a sign above 2147483647 turns negative: 3000000000 becomes -1294967296. The text
    // property and the reply carry the unsigned number.
    c.set<int>(Prop::FiscalSign, int(d.fiscalSign));
    c.set<QString>(Prop::FiscalSignAsString, signText(d.fiscalSign));
    c.reply32(d.number);
    c.reply32(d.fiscalSign);
}

// The closed flag overrides the open one, so the open flag alone does not tell that fiscal mode is
// on.
bool fiscalModeOpen(const FnState &s) { return (s.life & LifeFiscalOpen) && !(s.life & LifeFiscalClosed); }

KeyUpdateStatus keyUpdateStatus(Device &dev)
{
    const FnState s = FiscalStore(dev).state();
    return {s.updateKeysResultCode, s.updateKeysStatus};
}

Document addDocument(Device &dev, Document d)
{
    Fn fn(dev);
    // Index 0 means not given and takes the latest registration; another index ties the document
    // to that registration.
    d.registrationIndex = d.registrationIndex ? d.registrationIndex : fn.s.registrationCount;
    const auto reg = fn.store.registration(d.registrationIndex);
    d = finish(fn, d, reg);
    fn.save();
    return d;
}

FnState state(const QString &deviceId)
{
    FnState s;
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) { s = FiscalStore(dev).state(); });
    // A default FnState comes back if the lambda was not run.
    return s;
}

void updateState(const std::function<void(FnState &)> &fn, const QString &deviceId)
{
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) {
        Transaction tr = dev.transaction();
        FiscalStore store(dev);
        FnState s = store.state();
        // The callback changes a copy; reading, changing and saving it share one transaction.
        fn(s);
        store.saveState(s);
        tr.commit();
    });
}

Document seedDocument(Document d, const QString &deviceId)
{
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) {
        Transaction tr = dev.transaction();
        // The parameter itself is overwritten through the reference capture, so the caller gets
        // back the number, sign and TLV body.
        d = addDocument(dev, d);
        tr.commit();
    });
    return d;
}

void setTicket(quint32 number, bool received, const QString &deviceId)
{
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) {
        Transaction tr = dev.transaction();
        FiscalStore store(dev);
        FnState s = store.state();
        store.setTicket(s, number, received);
        store.saveState(s);
        tr.commit();
    });
}

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFiscalOps(Engine &e)
{
    using namespace fiscal;
    e.schema(QStringLiteral("fn"), FiscalStore::schemaSteps());
    e.onOpen([](Device &dev) { FiscalStore(dev).ensureState(); });
    e.onReset([](Device &dev) {
        FnState factory;
        // A reset FN is a default state that expires 36 months from the host's date.
        factory.expiry = TDateTime::fromDate(QDate::currentDate().addMonths(36));
        FiscalStore(dev).reset(factory);
    });
}

} // namespace kestrel::emu
