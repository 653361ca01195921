// The FN's queries: status, identity, resources, the current shift.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuFiscalMemory.h"
#include "kestrel/emulator/EmuFnNotify.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu::fiscal {

namespace {

// Answers read-only questions about the FN from its saved state. A handler takes one snapshot of
// that state, sets driver properties from it and appends the raw answer bytes in a fixed order, so
// a value often goes out twice; countersSync gives only a result code. Nothing here saves the
// state back. registerFnQueryOps, at the end, ties the handlers to their operation codes, and the
// engine reaches them through that table.
int getStatus(Call &c)
{
    // A register with a fiscal memory instead of an FN has nothing to answer.
    if (fiscalmemory::isLegacy(c.dev))
        return rc::Unsupported;
    Fn fn(c.dev);
    c.set<int>(Prop::FNLifeState, fn.s.life);
    c.set<int>(Prop::FNCurrentDocument, fn.s.currentDoc);
    c.set<int>(Prop::FNDocumentData, fn.s.docData);
    c.set<int>(Prop::FNSessionState, fn.s.sessionState);
    c.set<int>(Prop::FNWarningFlags, fn.s.warningFlags);
    // This is the register's present time, not that of the last document, and it goes out as
    // properties only: the answer bytes below leave it out.
    putDateTime(c, Prop::Date, Prop::Time, nowOf(c.dev));
    c.set<QString>(Prop::SerialNumber, fn.s.serial);
    c.set<int>(Prop::DocumentNumber, int(fn.s.lastDocNumber));
    c.reply8(quint8(fn.s.life));
    c.reply8(quint8(fn.s.currentDoc));
    c.reply8(quint8(fn.s.docData));
    c.reply8(quint8(fn.s.sessionState));
    c.reply8(quint8(fn.s.warningFlags));
    c.replyBytes(fn.s.serial.toLatin1());
    c.reply32(fn.s.lastDocNumber);
    return rc::Ok;
}

int getSerial(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<QString>(Prop::SerialNumber, s.serial);
    c.replyBytes(s.serial.toLatin1());
    return rc::Ok;
}

// The expiry date is given as a property only; the answer bytes hold just the two registration
// counters, free ones first.
int getExpiration(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<TDateTime>(Prop::Date, s.expiry);
    c.set<int>(Prop::FreeRegistration, s.freeReregistrations);
    c.set<int>(Prop::RegistrationNumber, s.reregistrationsDone);
    c.reply8(quint8(s.freeReregistrations));
    c.reply8(quint8(s.reregistrationsDone));
    return rc::Ok;
}

int getVersion(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<QString>(Prop::FNSoftVersion, s.softVersion);
    c.set<int>(Prop::FNSoftType, s.softType);
    c.replyBytes(s.softVersion.toLatin1());
    c.reply8(quint8(s.softType));
    return rc::Ok;
}

int getImplementation(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<QString>(Prop::FNImplementation, s.implementation);
    // CP866 rather than the Latin-1 of the serial and version, since it can carry Cyrillic text.
    c.replyBytes(toCp866(s.implementation));
    return rc::Ok;
}

// The document the FN offers the OFD next (the oldest unacknowledged one) and the oldest
// queued notification, each by its stored size.
int getDocumentSize(Call &c)
{
    const FiscalStore store(c.dev);
    const FnState s = store.state();
    // Number 0 means that no document awaits acknowledgement, so the size is 0 and the store is
    // not asked.
    const int document = s.firstUnconfirmed ? store.documentSize(s.firstUnconfirmed) : 0;
    const int notification = notify::currentSize(c.dev);
    c.set<int>(Prop::DocumentSize, document);
    c.set<int>(Prop::NotificationSize, notification);
    c.reply32(quint32(document));
    c.reply32(quint32(notification));
    return rc::Ok;
}

int getOsuStatus(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    // A non-zero stored code becomes the result of the query itself, and no property or answer
    // byte is set then.
    if (s.osuQueryCode != 0)
        return s.osuQueryCode;
    c.set<int>(Prop::FNOSUSupportStatus, s.osuStatus);
    c.reply8(quint8(s.osuStatus));
    return rc::Ok;
}

// The 30-day storage keeps what the OFD has not acknowledged yet.
constexpr qint64 kThirtyDayKb = 512;

// Documents the archive still takes, the 30-day storage's free kilobytes and the fill of the
// notification storage: kept as documents and notifications come and go, never counted.
int getFreeMemory(Call &c)
{
    const Fn fn(c.dev);
    const qint64 left = documentsLeft(fn);
    // No limit (-1) goes out as all ones, which the int property below shows as -1 again; larger
    // counts are capped to fit 32 bits.
    const quint32 documents = left < 0 ? 0xFFFFFFFFu : quint32(qMin<qint64>(left, 0xFFFFFFFF));
    // Bytes round up to whole kilobytes before the subtraction: 1 unacknowledged byte leaves 511,
    // 1025 bytes leave 510, and from 524288 bytes on the result stays 0.
    const quint32 kb = quint32(qMax<qint64>(0, kThirtyDayKb - (fn.s.unconfirmedBytes + 1023) / 1024));
    c.set<int>(Prop::FN5YearResource, int(documents));
    c.set<int>(Prop::FN30DayResource, int(kb));
    // A negative stored value acts as a switch: -1 is reported and the real fill is not computed.
    // The fill has no place in the answer bytes.
    c.set<int>(Prop::FNMarkingFillPercentage, fn.s.markingFillPercentage < 0 ? -1 : notify::fillPercentage(c.dev));
    c.reply32(documents);
    c.reply32(kb);
    return rc::Ok;
}

// Changes no counter: it succeeds while fiscal mode is open and otherwise returns FnWrongState.
int countersSync(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    return fiscalModeOpen(s) ? rc::Ok : int(FnWrongState);
}

int sessionParams(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<int>(Prop::SessionNumber, s.sessionNumber);
    c.set<int>(Prop::FNSessionState, s.sessionState);
    c.set<int>(Prop::ReceiptNumber, s.receiptNumber);
    // The answer starts with the state, unlike the properties above, and carries the low 16 bits
    // of both numbers.
    c.reply8(quint8(s.sessionState));
    c.reply16(quint16(s.sessionNumber));
    c.reply16(quint16(s.receiptNumber));
    return rc::Ok;
}
} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFnQueryOps(Engine &e)
{
    using namespace fiscal;
    const OpOptions query{false};
    e.add(Op::FNGetStatus, getStatus, query);
    e.add(Op::FNGetSerial, getSerial, query);
    e.add(Op::FNGetExpirationTime, getExpiration, query);
    e.add(Op::FNGetVersion, getVersion, query);
    e.add(Op::FNGetImplementation, getImplementation, query);
    e.add(Op::FNGetDocumentSize, getDocumentSize, query);
    e.add(Op::FNGetOSUSupportStatus, getOsuStatus, query);
    e.add(Op::FNGetFreeMemoryResource, getFreeMemory, query);
    e.add(Op::FNGetCurrentSessionParams, sessionParams, query);
    // Registered with the default options, unlike the queries above.
    e.add(Op::FNCountersSync, countersSync);
}

} // namespace kestrel::emu
