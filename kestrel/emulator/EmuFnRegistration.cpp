// The FN's registration and re-registration reports and the registration records' queries.

#include "common/Checksums.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/ResultCodes.h"

namespace kestrel::emu::fiscal {

namespace {

// Returns exactly `width` characters: a shorter text gets zeros in front, a longer one keeps only
// its first `width` characters. rnmValid relies on this to give each field a fixed place in the
// checksum input.
QString leadingZeros(const QString &text, int width)
{
    return text.size() >= width ? text.left(width) : QString(width - text.size(), QLatin1Char('0')) + text;
}

bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // The loop finds nothing wrong with an empty string, so emptiness has to be refused here.
    return !s.isEmpty();
}

// The registration number is the register's 10-digit number and a CRC-16/CCITT-FALSE over it,
// the INN and the register's serial number.
bool rnmValid(const QString &rnm, const QString &inn, const QString &serial)
{
    if (rnm.size() != 16 || !allDigits(rnm))
        return false;
    const QString number = rnm.left(10);
    // The input is 42 bytes long: 10 of number, 12 of INN and 20 of serial. A 10-digit INN such as
    // 1234567890 goes in as 001234567890, so changing the padding changes the checksum.
    const QByteArray input = (number + leadingZeros(inn, 12) + leadingZeros(serial, 20)).toLatin1();
    // A 16-bit CRC is at most 65535, five digits, so the six-character tail begins with a zero: a
    // CRC of 4660 must appear as 004660.
    return rnm.mid(10) == QString::number(Crc16Msb(input)).rightJustified(6, QLatin1Char('0'));
}

struct FieldRef
{
    int table;
    int field;
};

// Where a model keeps the registration data that has no report input of its own.
struct RegistrationFields
{
    FieldRef workModeEx;
    FieldRef reasonsEx;
    FieldRef ffd;
    FieldRef automatNumber;
    bool ffdZeroIsFirst; // the first FFD version is written as 0
};

RegistrationFields registrationFields(Device &dev)
{
    // Model parameter 28: the Kelvory platform, with its own table layout.
    if (paramInt(dev, 28, 0))
        return {{13, 21}, {13, 22}, {10, 29}, {16, 1}, true};
    // Without parameters 72 and 75 the extended work mode is read from table 18, field 21, and the
    // automat number from table 24, field 1.
    const int fsTable = paramInt(dev, 72, 18);
    return {{fsTable, 21}, {fsTable, 22}, {17, 17}, {paramInt(dev, 75, 24), 1}, false};
}

int beginRegistration(Call &c)
{
    Fn fn(c.dev);
    const int type = c.getInt(Prop::ReportTypeInt);
    c.put8(quint8(type));
    c.note("ReportTypeInt", type);
    // The type indexes the status array below, so this range test must stay ahead of that lookup.
    if (type < 0 || type > 2)
        return FnBadParameter;
    if ((fn.s.life & LifeFiscalClosed) || fn.s.sessionState != 0 || fn.s.currentDoc != StNone)
        return FnWrongState;
    // A first registration and a replaced FN start on an FN that is not yet fiscal; a change
    // of registration data needs the fiscal mode.
    const bool fiscal = fiscalModeOpen(fn.s);
    if ((type == 0 && fiscal) || (type == 2 && !fiscal))
        return FnWrongState;
    // The position is the report type: 0 a first registration, 1 a replaced FN, 2 a change of
    // registration data.
    static const int status[] = {StRegistration, StReregistrationNewFn, StReregistration};
    fn.s.currentDoc = status[type];
    // Saved with the state because buildRegistration runs as a separate command and, on an FN that
    // is not yet fiscal, accepts a re-registration only when this value is 1.
    fn.s.pendingReportType = type;
    fn.save();
    // A document left open in the register is dropped first, so the registration does not start on
    // top of it.
    if (c.dev.openDocument())
        c.dev.cancelDocument();
    c.dev.beginDocument(type == 0 ? DocRegistration : DocReregistration);
    return rc::Ok;
}

// Checks the whole request, then stores the registration record, forms its document and opens the
// fiscal mode. The input bytes and notes are put on the call before the checks, so a refused
// command carries them too.
int buildRegistration(Call &c, bool reregistration)
{
    Fn fn(c.dev);
    const QString inn = c.getText(Prop::INN).trimmed();
    const QString rnm = c.getText(Prop::KKTRegistrationNumber).trimmed();
    const int taxType = c.getInt(Prop::TaxType);
    const int workMode = c.getInt(Prop::WorkMode);
    const int reason = reregistration ? c.getInt(Prop::RegistrationReasonCode) : 0;
    c.putBytes(inn.toLatin1().leftJustified(12, ' '));
    c.putBytes(rnm.toLatin1().leftJustified(20, ' '));
    c.put8(quint8(taxType));
    c.put8(quint8(workMode));
    if (reregistration)
        c.put8(quint8(reason));
    c.note("INN", inn);
    c.note("RNM", rnm);
    c.note("TaxType", taxType);
    c.note("WorkMode", workMode);
    c.note("Timeout", c.getInt(Prop::Timeout));

    if ((fn.s.life & LifeFiscalClosed) || fn.s.sessionState != 0)
        return FnWrongState;
    const bool fiscal = fiscalModeOpen(fn.s);
    if (reregistration) {
        // On a replaced FN the change of registration data is its first document.
        if (!fiscal && fn.s.pendingReportType != 1)
            return FnWrongState;
        if (!pendingAllows(fn.s, {StReregistration, StReregistrationNewFn}))
            return FnWrongState;
        if (reason < 1 || reason > 4)
            return FnBadParameter;
        // Only a change on an FN that is already fiscal draws on this allowance; the first
        // document of a replaced FN passes even with none left.
        if (fiscal && fn.s.freeReregistrations <= 0)
            return FnResourceExhausted;
    } else {
        if (fiscal || !pendingAllows(fn.s, {StRegistration, StReregistrationNewFn}))
            return FnWrongState;
    }
    if ((inn.size() != 10 && inn.size() != 12) || !allDigits(inn))
        return FnBadParameter;
    // At least one of the low six bits must be set and no bit above them: 0x21 passes, while 0 and
    // 0x40 are refused.
    if (taxType <= 0 || (taxType & ~0x3F))
        return FnBadParameter;
    if (!rnmValid(rnm, inn, c.dev.serialNumber()))
        return FnBadParameter;
    // Only a new FN may take another taxpayer or registration number: a change of registration
    // data on the same FN keeps those it was registered with.
    if (reregistration && fiscal) {
        const auto registered = fn.store.lastRegistration(fn.s);
        if (registered && (registered->inn != inn || registered->rnm != rnm))
            return FnBadParameter;
    }

    const int fsTable = paramInt(c.dev, 72, 18);
    const RegistrationFields f = registrationFields(c.dev);
    Registration r;
    r.docType = reregistration ? DocReregistration : DocRegistration;
    r.inn = inn;
    r.rnm = rnm;
    r.taxType = taxType;
    r.workMode = workMode & 0xFF;
    r.innOfd = tableStr(c.dev, fsTable, 12);
    r.workModeEx = tableInt(c.dev, f.workModeEx.table, f.workModeEx.field) & 0xFF;
    r.reasonCode = reason;
    r.reasonCodeEx = reregistration ? quint32(tableInt(c.dev, f.reasonsEx.table, f.reasonsEx.field)) : 0;
    r.timeZone = tableInt(c.dev, 17, 66);
    r.ffd = tableInt(c.dev, f.ffd.table, f.ffd.field);
    // Only the platform that writes the first version as 0 gets this mapping; elsewhere a stored 0
    // goes into the record as it is.
    if (f.ffdZeroIsFirst && r.ffd == 0)
        r.ffd = 1;
    if (workMode & 0x04)
        r.automatNumber = tableStr(c.dev, f.automatNumber.table, f.automatNumber.field);

    // Every refusal above returns before this point, so a rejected report does not clear the begun
    // one here.
    clearPending(fn.s);
    Document d;
    d.type = r.docType;
    d.registrationIndex = fn.s.registrationCount + 1;
    d.when = nowOf(c.dev);
    // The record goes first so the document body can carry its data.
    Registration stored = r;
    stored.when = d.when;
    const int index = fn.store.appendRegistration(fn.s, stored);
    stored.index = index;
    d = finish(fn, d, stored);
    // The record was inserted before its document had a number and a fiscal sign. Both are known
    // only once finish has returned, so they are written back to the row by its index.
    Stmt q = c.dev.sql("UPDATE fn_registrations SET doc = ?1, at = ?2, fiscal_sign = ?3 WHERE idx = ?4");
    q.bind(1, qint64(d.number)).bind(2, d.when.value()).bind(3, qint64(d.fiscalSign)).bind(4, index);
    q.exec();

    fn.s.life |= LifeConfigured | LifeFiscalOpen;
    // The allowance was checked to be above zero earlier, so it cannot go negative: with 1 left it
    // drops to 0 and the next change is refused with FnResourceExhausted.
    if (reregistration && fiscal) {
        fn.s.freeReregistrations -= 1;
        fn.s.reregistrationsDone += 1;
    }
    fn.save();
    // The register keeps the registered data in its FN table.
    c.dev.setTableValue(fsTable, 1, 1, c.dev.serialNumber());
    c.dev.setTableValue(fsTable, 1, 2, inn);
    c.dev.setTableValue(fsTable, 1, 3, rnm);
    c.dev.setTableValue(fsTable, 1, 4, fn.s.serial);
    outputDocument(c, d);
    return rc::Ok;
}

// Both queries answer through this function, so the last registration and one picked by number
// come back with the same properties and the same reply bytes.
void outputRegistration(Call &c, const Registration &r)
{
    c.set<QString>(Prop::INN, r.inn);
    c.set<QString>(Prop::INNOFD, r.innOfd);
    c.set<QString>(Prop::KKTRegistrationNumber, r.rnm);
    c.set<int>(Prop::TaxType, r.taxType);
    c.set<int>(Prop::WorkMode, r.workMode);
    c.set<int>(Prop::WorkModeEx, r.workModeEx);
    putDateTime(c, Prop::Date, Prop::Time, r.when);
    c.set<int>(Prop::RegistrationReasonCode, r.reasonCode);
    c.set<int>(Prop::RegistrationReasonCodeEx, int(r.reasonCodeEx));
    c.set<int>(Prop::DocumentNumber, int(r.docNumber));
    c.set<int>(Prop::FiscalSign, int(r.fiscalSign));
    c.set<QString>(Prop::FiscalSignAsString, signText(r.fiscalSign));
    c.replyBytes(r.inn.toLatin1());
    c.replyBytes(r.rnm.toLatin1());
    c.reply32(r.docNumber);
    c.reply32(r.fiscalSign);
}

int fiscalizationResult(Call &c)
{
    FiscalStore store(c.dev);
    const auto r = store.lastRegistration(store.state());
    if (!r)
        return FnNoData;
    outputRegistration(c, *r);
    return rc::Ok;
}

int fiscalizationResultByNumber(Call &c)
{
    const int number = c.getInt(Prop::RegistrationNumber);
    c.put8(quint8(number));
    c.note("RegistrationNumber", number);
    FiscalStore store(c.dev);
    const auto r = store.registration(number);
    if (!r)
        return FnNoData;
    outputRegistration(c, *r);
    return rc::Ok;
}

} // namespace

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFnRegistrationOps(Engine &e)
{
    using namespace fiscal;
    const OpOptions query{false};
    e.add(Op::FNGetFiscalizationResult, fiscalizationResult, query);
    e.add(Op::FNGetFiscalizationResultByNumber, fiscalizationResultByNumber, query);
    e.add(Op::FNBeginRegistrationReport, beginRegistration);
    // The two build commands differ only in this flag, which selects the state checks, the reason
    // codes and the document type.
    e.add(Op::FNBuildRegistrationReport, [](Call &c) { return buildRegistration(c, false); });
    e.add(Op::FNBuildReregistrationReport, [](Call &c) { return buildRegistration(c, true); });
}

} // namespace kestrel::emu
