// The FN's shift and closing documents: opening and closing a shift, the calculation-state
// report, closing the fiscal mode, cancelling a begun document and the debug FN's reset.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFnOps.h"

namespace kestrel::emu::fiscal {

// Makes no checks of its own, so the caller must already know that the fiscal mode is open, no
// shift is open and the archive has room, as openSession does. The shift number goes up and the
// receipt count restarts before finish, so the document is formed with the new values.
Document openShift(Fn &fn)
{
    clearPending(fn.s);
    fn.s.sessionState = 1;
    fn.s.sessionNumber += 1;
    fn.s.receiptNumber = 0;
    Document d;
    d.type = DocOpenSession;
    d.sessionNumber = fn.s.sessionNumber;
    d.registrationIndex = fn.s.registrationCount;
    d = finish(fn, d, fn.store.lastRegistration(fn.s));
    fn.save();
    printLines(fn.dev, {QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"), QStringLiteral("СМЕНА: %1").arg(d.sessionNumber),
                        QStringLiteral("ФД: %1 ФП: %2").arg(d.number).arg(d.fiscalSign)});
    return d;
}

const QString KeyCapacity = QStringLiteral("fn.capacity");

// Returns how many documents still fit, or -1 when the capacity is zero or negative, which stands
// for no limit. An overfull archive is held at 0: capacity 100 with 120 archived gives 0, not -20,
// which would be neither a count nor the no-limit mark.
qint64 documentsLeft(const Fn &fn)
{
    const qint64 capacity = fn.dev.value(KeyCapacity, DefaultCapacity).toLongLong();
    return capacity > 0 ? qMax<qint64>(0, capacity - fn.dev.value(KeyArchivedCount, 0).toLongLong()) : -1;
}

// Compares with exactly 0, so the -1 of an unlimited archive does not count as full.
bool archiveFull(const Fn &fn) { return documentsLeft(fn) == 0; }

void setArchiveCapacity(Device &dev, qint64 documents) { dev.setValue(KeyCapacity, documents); }

namespace {

// Only marks the document as begun; the shift number and state do not change until openSession.
int beginOpenSession(Call &c)
{
    Fn fn(c.dev);
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 0 || !pendingAllows(fn.s, {StOpenSession}))
        return FnWrongState;
    fn.s.currentDoc = StOpenSession;
    fn.save();
    return rc::Ok;
}

int openSession(Call &c)
{
    Fn fn(c.dev);
    // The checks of the begin command are repeated because this is a command of its own and the
    // state is loaded afresh.
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 0 || !pendingAllows(fn.s, {StOpenSession}))
        return FnWrongState;
    // Tested before openShift changes the state. closeSession has no such test, so a shift that is
    // already open is not held back by a full archive there.
    if (archiveFull(fn))
        return FnResourceExhausted;
    const Document d = openShift(fn);
    c.reply16(quint16(d.sessionNumber));
    return rc::Ok;
}

int beginCloseSession(Call &c)
{
    Fn fn(c.dev);
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 1 || !pendingAllows(fn.s, {StCloseSession}))
        return FnWrongState;
    fn.s.currentDoc = StCloseSession;
    fn.save();
    return rc::Ok;
}

int closeSession(Call &c)
{
    Fn fn(c.dev);
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 1 || !pendingAllows(fn.s, {StCloseSession}))
        return FnWrongState;
    clearPending(fn.s);
    fn.s.sessionState = 0;
    Document d;
    d.type = DocCloseSession;
    d.sessionNumber = fn.s.sessionNumber;
    // The unconfirmed count and date are copied before finish runs, so they describe the queue as
    // it stood ahead of this report.
    d.documentCount = fn.s.unconfirmedCount;
    d.firstUnconfirmed = fn.store.firstUnconfirmedDate(fn.s);
    d.registrationIndex = fn.s.registrationCount;
    d = finish(fn, d, fn.store.lastRegistration(fn.s));
    fn.save();
    // The receipt count of the closed shift is still in the state here; openShift is what sets it
    // back to 0.
    printLines(c.dev, {QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"), QStringLiteral("СМЕНА: %1").arg(d.sessionNumber),
                       QStringLiteral("ЧЕКОВ ЗА СМЕНУ: %1").arg(fn.s.receiptNumber),
                       QStringLiteral("ФД: %1 ФП: %2").arg(d.number).arg(d.fiscalSign)});
    c.reply16(quint16(d.sessionNumber));
    return rc::Ok;
}

// ---- calculation state, closing, cancel, reset ----

int beginCalculationReport(Call &c)
{
    Fn fn(c.dev);
    // Unlike the shift commands, this does not look at the session state, so the report can be
    // begun with a shift open or closed.
    if (!fiscalModeOpen(fn.s) || !pendingAllows(fn.s, {StCalculationState}))
        return FnWrongState;
    fn.s.currentDoc = StCalculationState;
    fn.save();
    return rc::Ok;
}

int buildCalculationReport(Call &c)
{
    Fn fn(c.dev);
    if (!fiscalModeOpen(fn.s) || !pendingAllows(fn.s, {StCalculationState}))
        return FnWrongState;
    clearPending(fn.s);
    Document d;
    d.type = DocCalculationState;
    d.documentCount = fn.s.unconfirmedCount;
    d.firstUnconfirmed = fn.store.firstUnconfirmedDate(fn.s);
    d.registrationIndex = fn.s.registrationCount;
    d = finish(fn, d, fn.store.lastRegistration(fn.s));
    fn.save();
    outputDocument(c, d);
    c.set<int>(Prop::DocumentCount, d.documentCount);
    putDateTime(c, Prop::Date, Prop::Time, d.firstUnconfirmed);
    c.reply32(quint32(d.documentCount));
    return rc::Ok;
}

int beginCloseFiscalMode(Call &c)
{
    Fn fn(c.dev);
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 0 || !pendingAllows(fn.s, {StCloseFiscalMode}))
        return FnWrongState;
    fn.s.currentDoc = StCloseFiscalMode;
    fn.save();
    return rc::Ok;
}

int closeFiscalMode(Call &c)
{
    Fn fn(c.dev);
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 0 || !pendingAllows(fn.s, {StCloseFiscalMode}))
        return FnWrongState;
    clearPending(fn.s);
    Document d;
    d.type = DocCloseFiscalMode;
    d.registrationIndex = fn.s.registrationCount;
    d = finish(fn, d, fn.store.lastRegistration(fn.s));
    // Set only after finish, so the closing document is formed while the FN is not yet marked
    // closed. Once the bit is saved, beginRegistration and buildRegistration refuse with
    // FnWrongState.
    fn.s.life |= LifeFiscalClosed;
    fn.save();
    outputDocument(c, d);
    return rc::Ok;
}

// Succeeds in any state, also when nothing was begun. It drops both halves of a begun document:
// the one open in the register and the pending mark in the FN's state.
int cancelDocument(Call &c)
{
    Fn fn(c.dev);
    if (c.dev.openDocument())
        c.dev.cancelDocument();
    clearPending(fn.s);
    fn.save();
    return rc::Ok;
}

int resetState(Call &c)
{
    Fn fn(c.dev);
    const int request = c.getInt(Prop::RequestType);
    c.put8(quint8(request));
    c.note("RequestType", request);
    // Only a debug FN can be taken back to its first phase.
    if (fn.s.softType != 0)
        return FnWrongState;
    // Both accepted values, 0 and 0x16, lead to the same reset.
    if (request != 0 && request != 0x16)
        return FnBadParameter;
    if (c.dev.openDocument())
        c.dev.cancelDocument();
    // Starts from a copy of the current state, so whatever is not overwritten below, such as the
    // serial and softType, survives the reset. A new counter in FnState needs a line here or it
    // will keep its old value.
    FnState factory = fn.s;
    const FnState fresh;
    factory.life = fresh.life;
    clearPending(factory);
    factory.sessionState = 0;
    factory.sessionNumber = 0;
    factory.receiptNumber = 0;
    factory.warningFlags = 0;
    factory.lastDocNumber = 0;
    factory.unconfirmedCount = 0;
    factory.unconfirmedBytes = 0;
    factory.firstUnconfirmed = 0;
    factory.shiftOpenedBy = 0;
    factory.freeReregistrations = fresh.freeReregistrations;
    factory.reregistrationsDone = 0;
    factory.registrationCount = 0;
    fn.store.reset(factory);
    // documentsLeft reads a missing count as 0, so the full capacity is available again; the
    // capacity setting itself is kept.
    c.dev.removeValue(KeyArchivedCount);
    return rc::Ok;
}
} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFnShiftOps(Engine &e)
{
    using namespace fiscal;
    e.add(Op::FNBeginOpenSession, beginOpenSession);
    e.add(Op::OpenSession, openSession);
    e.add(Op::FNBeginCloseSession, beginCloseSession);
    e.add(Op::PrintReportWithCleaning, closeSession);
    e.add(Op::FNBeginCalculationStateReport, beginCalculationReport);
    e.add(Op::FNBuildCalculationStateReport, buildCalculationReport);
    e.add(Op::FNBeginCloseFiscalMode, beginCloseFiscalMode);
    e.add(Op::FNCloseFiscalMode, closeFiscalMode);
    e.add(Op::FNCancelDocument, cancelDocument);
    e.add(Op::FNResetState, resetState);
}

} // namespace kestrel::emu
