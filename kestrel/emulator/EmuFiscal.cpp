// The FN of the emulated register: identity, life phase, shift, the document archive,
// registration and re-registration, and the queries the FN pages make.

#include "kestrel/emulator/EmuFiscal.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QDateTime>

namespace kestrel::emu::fiscal {

namespace {

// FFD tags of the documents this module builds.
enum Tag : int {
    TagAutomatic = 1001,
    TagAutonomous = 1002,
    TagAddress = 1009,
    TagTimeZone = 1011,
    TagDateTime = 1012,
    TagKktSerial = 1013,
    TagOfdInn = 1017,
    TagUserInn = 1018,
    TagCashier = 1021,
    TagAutomatNumber = 1036,
    TagRnm = 1037,
    TagSessionNumber = 1038,
    TagDocNumber = 1040,
    TagFnSerial = 1041,
    TagOfdName = 1046,
    TagUserName = 1048,
    TagEncryption = 1056,
    TagFnsSite = 1060,
    TagTaxSystems = 1062,
    TagFiscalSign = 1077,
    TagUnconfirmedCount = 1097,
    TagFirstUnconfirmed = 1098,
    TagReason = 1101,
    TagInternet = 1108,
    TagServices = 1109,
    TagBso = 1110,
    TagSenderEmail = 1117,
    TagLottery = 1126,
    TagPlace = 1187,
    TagGambling = 1193,
    TagReasonsEx = 1205,
    TagExcise = 1207,
    TagFfdVersion = 1209,
    TagPrinterInAutomat = 1221,
};

QByteArray u8(int v) { return QByteArray(1, char(v & 0xFF)); }

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The fiscal sign as the FN keeps it: six bytes, the shown 32-bit number big-endian last.
QByteArray fpd(quint32 v)
{
    QByteArray b(2, '\0');
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray str(int tag, const QString &text) { return tlv(tag, toCp866(text)); }

TDateTime nowOf(Device &dev) { return TDateTime::fromQDateTime(dev.now()); }

TDateTime datePart(TDateTime t) { return TDateTime::fromDate(t.date()); }
TDateTime timePart(TDateTime t) { return TDateTime::fromTime(t.time()); }

// CRC-16/CCITT-FALSE, the check part of a registration number.
quint16 crc16(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (const char ch : data) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString leadingZeros(const QString &text, int width)
{
    return text.size() >= width ? text.left(width) : QString(width - text.size(), QLatin1Char('0')) + text;
}

bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// The registration number is the register's 10-digit number and a CRC over it, the INN and
// the register's serial number.
bool rnmValid(const QString &rnm, const QString &inn, const QString &serial)
{
    if (rnm.size() != 16 || !allDigits(rnm))
        return false;
    const QString number = rnm.left(10);
    const QByteArray input = (number + leadingZeros(inn, 12) + leadingZeros(serial, 20)).toLatin1();
    return rnm.mid(10) == QString::number(crc16(input)).rightJustified(6, QLatin1Char('0'));
}

int tableInt(Device &dev, int table, int field)
{
    const QVariant v = dev.tableValue(table, 1, field);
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
    return v ? v->toInt() : def;
}

void put(Call &c, Prop p, TDateTime t)
{
    c.set<TDateTime>(p, t);
}

// Outputs the date and time of a moment as the two driver properties.
void putDateTime(Call &c, Prop date, Prop time, TDateTime t)
{
    put(c, date, t.isZero() ? TDateTime() : datePart(t));
    put(c, time, t.isZero() ? TDateTime() : timePart(t));
}

struct Fn
{
    explicit Fn(Device &d) : dev(d), store(d), s(store.state()) {}
    void save() { store.saveState(s); }
    Device &dev;
    FiscalStore store;
    FnState s;
};

// The register's open document (tags sent before a report), dropped once it is used.
QByteArray takeOpenDocumentTags(Device &dev)
{
    QByteArray tags;
    if (const auto doc = dev.openDocument()) {
        tags = doc->tlv + doc->itemTlv;
        dev.cancelDocument();
    }
    return tags;
}

void clearPending(FnState &s)
{
    s.currentDoc = StNone;
    s.docData = 0;
    s.pendingReportType = -1;
}

// A document may be built when nothing else is pending or the pending one is this kind.
bool pendingAllows(const FnState &s, std::initializer_list<int> kinds)
{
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

Document finish(Fn &fn, Document d, const std::optional<Registration> &reg = std::nullopt)
{
    d.when = nowOf(fn.dev);
    const QByteArray extra = takeOpenDocumentTags(fn.dev);
    // The number and sign are known only once stored, so the body is set right after.
    d = fn.store.appendDocument(fn.s, d);
    d.tlv = documentTlv(fn.dev, d, reg, extra);
    Stmt q = fn.dev.sql("UPDATE fn_documents SET tlv = ?1 WHERE number = ?2");
    q.bind(1, d.tlv).bind(2, qint64(d.number));
    q.exec();
    return d;
}

void outputDocument(Call &c, const Document &d)
{
    c.set<int>(Prop::DocumentNumber, int(d.number));
    c.set<int>(Prop::FiscalSign, int(d.fiscalSign));
    c.set<QString>(Prop::FiscalSignAsString, signText(d.fiscalSign));
    c.reply32(d.number);
    c.reply32(d.fiscalSign);
}

// ---- queries ----

int getStatus(Call &c)
{
    Fn fn(c.dev);
    c.set<int>(Prop::FNLifeState, fn.s.life);
    c.set<int>(Prop::FNCurrentDocument, fn.s.currentDoc);
    c.set<int>(Prop::FNDocumentData, fn.s.docData);
    c.set<int>(Prop::FNSessionState, fn.s.sessionState);
    c.set<int>(Prop::FNWarningFlags, fn.s.warningFlags);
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
    c.replyBytes(toCp866(s.implementation));
    return rc::Ok;
}

int getDocumentSize(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<int>(Prop::DocumentSize, s.documentSize);
    c.set<int>(Prop::NotificationSize, s.notificationSize);
    c.reply32(quint32(s.documentSize));
    c.reply32(quint32(s.notificationSize));
    return rc::Ok;
}

int getOsuStatus(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    if (s.osuQueryCode != 0)
        return s.osuQueryCode;
    c.set<int>(Prop::FNOSUSupportStatus, s.osuStatus);
    c.reply8(quint8(s.osuStatus));
    return rc::Ok;
}

int getFreeMemory(Call &c)
{
    const FnState s = FiscalStore(c.dev).state();
    c.set<int>(Prop::FN5YearResource, int(s.fiveYearResource));
    c.set<int>(Prop::FN30DayResource, int(s.thirtyDayResource));
    c.set<int>(Prop::FNMarkingFillPercentage, s.markingFillPercentage);
    c.reply32(s.fiveYearResource);
    c.reply32(s.thirtyDayResource);
    return rc::Ok;
}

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
    c.reply8(quint8(s.sessionState));
    c.reply16(quint16(s.sessionNumber));
    c.reply16(quint16(s.receiptNumber));
    return rc::Ok;
}

// ---- shift ----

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
    if (!fiscalModeOpen(fn.s) || fn.s.sessionState != 0 || !pendingAllows(fn.s, {StOpenSession}))
        return FnWrongState;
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
    printLines(c.dev, {QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"), QStringLiteral("СМЕНА: %1").arg(d.sessionNumber),
                       QStringLiteral("ФД: %1 ФП: %2").arg(d.number).arg(d.fiscalSign)});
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
    d.registrationIndex = fn.s.registrationCount;
    d = finish(fn, d, fn.store.lastRegistration(fn.s));
    fn.save();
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
    d.documentCount = fn.store.unconfirmedCount();
    d.firstUnconfirmed = fn.store.firstUnconfirmedDate();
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
    fn.s.life |= LifeFiscalClosed;
    fn.save();
    outputDocument(c, d);
    return rc::Ok;
}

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
    if (request != 0 && request != 0x16)
        return FnBadParameter;
    if (c.dev.openDocument())
        c.dev.cancelDocument();
    FnState factory = fn.s;
    const FnState fresh;
    factory.life = fresh.life;
    clearPending(factory);
    factory.sessionState = 0;
    factory.sessionNumber = 0;
    factory.receiptNumber = 0;
    factory.warningFlags = 0;
    factory.lastDocNumber = 0;
    factory.freeReregistrations = fresh.freeReregistrations;
    factory.reregistrationsDone = 0;
    factory.registrationCount = 0;
    fn.store.reset(factory);
    return rc::Ok;
}

// ---- archive ----

int findDocument(Call &c)
{
    const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    c.note("DocumentNumber", qint64(number));
    FiscalStore store(c.dev);
    const auto d = store.document(number);
    if (!d)
        return FnNoData;
    c.set<int>(Prop::DocumentType, d->type);
    c.set<bool>(Prop::OFDTicketReceived, d->ticket);
    putDateTime(c, Prop::Date, Prop::Time, d->when);
    outputDocument(c, *d);
    switch (d->type) {
    case DocRegistration:
    case DocReregistration:
    case DocCloseFiscalMode: {
        const auto r = store.registration(d->registrationIndex);
        if (!r)
            break;
        c.set<QString>(Prop::INN, r->inn);
        c.set<QString>(Prop::KKTRegistrationNumber, r->rnm);
        if (d->type == DocCloseFiscalMode)
            break;
        c.set<QString>(Prop::INNOFD, r->innOfd);
        c.set<int>(Prop::TaxType, r->taxType);
        c.set<int>(Prop::WorkMode, r->workMode);
        c.set<int>(Prop::WorkModeEx, r->workModeEx);
        if (d->type == DocReregistration) {
            c.set<int>(Prop::RegistrationReasonCode, r->reasonCode);
            c.set<int>(Prop::RegistrationReasonCodeEx, int(r->reasonCodeEx));
        }
        break;
    }
    case DocOpenSession:
    case DocCloseSession:
        c.set<int>(Prop::SessionNumber, d->sessionNumber);
        break;
    case DocReceipt:
    case DocBso:
    case DocCorrectionReceipt:
    case DocBsoCorrection:
        c.set<int>(Prop::OperationType, d->operationType);
        c.set<Currency>(Prop::Summ1, d->sum);
        break;
    case DocCalculationState:
        c.set<int>(Prop::DocumentCount, d->documentCount);
        putDateTime(c, Prop::Date2, Prop::Time2, d->firstUnconfirmed);
        break;
    default:
        break;
    }
    return rc::Ok;
}

int readFiscalBarcode(Call &c)
{
    const quint32 number = quint32(c.getInt(Prop::DocumentNumber));
    c.put32(number);
    FiscalStore store(c.dev);
    const auto d = store.document(number);
    if (!d)
        return FnNoData;
    switch (d->type) {
    case DocReceipt: case DocBso: case DocCorrectionReceipt: case DocBsoCorrection: break;
    default: return FnBadParameter;
    }
    const QDateTime when = d->when.toQDateTime();
    // Money in the receipt code: rubles and two digits of kopecks.
    const qint64 kopecks = d->sum.units() / 100;
    const QString sum = QString::number(kopecks / 100) + QLatin1Char('.')
                        + QString::number(qAbs(kopecks) % 100).rightJustified(2, QLatin1Char('0'));
    const QString code = QStringLiteral("t=%1&s=%2&fn=%3&i=%4&fp=%5&n=%6")
                             .arg(when.toString(QStringLiteral("yyyyMMddTHHmm")), sum, store.state().serial,
                                  QString::number(d->number), QString::number(d->fiscalSign),
                                  QString::number(d->operationType));
    c.set<QString>(Prop::BarCode, code);
    c.replyBytes(code.toLatin1());
    return rc::Ok;
}

// ---- registration ----

int beginRegistration(Call &c)
{
    Fn fn(c.dev);
    const int type = c.getInt(Prop::ReportTypeInt);
    c.put8(quint8(type));
    c.note("ReportTypeInt", type);
    if (type < 0 || type > 2)
        return FnBadParameter;
    if ((fn.s.life & LifeFiscalClosed) || fn.s.sessionState != 0 || fn.s.currentDoc != StNone)
        return FnWrongState;
    // A first registration and a replaced FN start on an FN that is not yet fiscal; a change
    // of registration data needs the fiscal mode.
    const bool fiscal = fiscalModeOpen(fn.s);
    if ((type == 0 && fiscal) || (type == 2 && !fiscal))
        return FnWrongState;
    static const int status[] = {StRegistration, StReregistrationNewFn, StReregistration};
    fn.s.currentDoc = status[type];
    fn.s.pendingReportType = type;
    fn.save();
    if (c.dev.openDocument())
        c.dev.cancelDocument();
    c.dev.beginDocument(type == 0 ? DocRegistration : DocReregistration);
    return rc::Ok;
}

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
        if (fiscal && fn.s.freeReregistrations <= 0)
            return FnResourceExhausted;
    } else {
        if (fiscal || !pendingAllows(fn.s, {StRegistration, StReregistrationNewFn}))
            return FnWrongState;
    }
    if ((inn.size() != 10 && inn.size() != 12) || !allDigits(inn))
        return FnBadParameter;
    if (taxType <= 0 || (taxType & ~0x3F))
        return FnBadParameter;
    if (!rnmValid(rnm, inn, c.dev.serialNumber()))
        return FnBadParameter;

    const int fsTable = paramInt(c.dev, 72, 18);
    const int automatTable = paramInt(c.dev, 75, 24);
    Registration r;
    r.docType = reregistration ? DocReregistration : DocRegistration;
    r.inn = inn;
    r.rnm = rnm;
    r.taxType = taxType;
    r.workMode = workMode & 0xFF;
    r.innOfd = tableStr(c.dev, fsTable, 12);
    r.workModeEx = tableInt(c.dev, fsTable, 21) & 0xFF;
    r.reasonCode = reason;
    r.reasonCodeEx = reregistration ? quint32(tableInt(c.dev, fsTable, 22)) : 0;
    r.timeZone = tableInt(c.dev, 17, 66);
    r.ffd = tableInt(c.dev, 17, 17);
    if (workMode & 0x04)
        r.automatNumber = tableStr(c.dev, automatTable, 1);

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
    Stmt q = c.dev.sql("UPDATE fn_registrations SET doc = ?1, at = ?2, fiscal_sign = ?3 WHERE idx = ?4");
    q.bind(1, qint64(d.number)).bind(2, d.when.value()).bind(3, qint64(d.fiscalSign)).bind(4, index);
    q.exec();

    fn.s.life |= LifeConfigured | LifeFiscalOpen;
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

// Top-level tags of a document body (inside its STLV).
QList<QPair<int, QByteArray>> topLevelTags(const QByteArray &body)
{
    QList<QPair<int, QByteArray>> r;
    auto word = [](const QByteArray &b, int at) { return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8); };
    if (body.size() < 4)
        return r;
    const int len = word(body, 2);
    const QByteArray inner = body.mid(4, len);
    for (int at = 0; at + 4 <= inner.size();) {
        const int tag = word(inner, at);
        const int n = word(inner, at + 2);
        if (at + 4 + n > inner.size())
            break;
        r.append({tag, inner.mid(at, 4 + n)});
        at += 4 + n;
    }
    return r;
}

std::optional<Document> registrationDocument(FiscalStore &store, int number)
{
    const auto r = store.registration(number);
    if (!r)
        return std::nullopt;
    return store.document(r->docNumber);
}

QString tagName(int tag)
{
    switch (tag) {
    case TagUserName: return QStringLiteral("ПОЛЬЗОВАТЕЛЬ");
    case TagUserInn: return QStringLiteral("ИНН");
    case TagRnm: return QStringLiteral("РН ККТ");
    case TagKktSerial: return QStringLiteral("ЗН ККТ");
    case TagFnSerial: return QStringLiteral("ФН");
    case TagDocNumber: return QStringLiteral("ФД");
    case TagFiscalSign: return QStringLiteral("ФП");
    case TagDateTime: return QStringLiteral("ДАТА, ВРЕМЯ");
    case TagOfdInn: return QStringLiteral("ИНН ОФД");
    case TagTaxSystems: return QStringLiteral("СНО");
    case TagReason: return QStringLiteral("КОД ПРИЧИНЫ ПЕРЕРЕГ.");
    case TagReasonsEx: return QStringLiteral("КОДЫ ПРИЧИН ИЗМ. СВЕДЕНИЙ");
    case TagFfdVersion: return QStringLiteral("ВЕРСИЯ ФФД");
    case TagTimeZone: return QStringLiteral("ЧАС. ЗОНА");
    case TagAutomatNumber: return QStringLiteral("НОМЕР АВТОМАТА");
    case TagEncryption: return QStringLiteral("ШИФРОВАНИЕ");
    case TagAutonomous: return QStringLiteral("АВТОНОМН. РЕЖИМ");
    case TagAutomatic: return QStringLiteral("АВТОМАТ. РЕЖИМ");
    case TagServices: return QStringLiteral("УСЛУГИ");
    case TagBso: return QStringLiteral("БСО");
    case TagInternet: return QStringLiteral("ИНТЕРНЕТ");
    case TagExcise: return QStringLiteral("ПОДАКЦИЗНЫЕ ТОВАРЫ");
    case TagGambling: return QStringLiteral("АЗАРТНЫЕ ИГРЫ");
    case TagLottery: return QStringLiteral("ЛОТЕРЕИ");
    case TagPrinterInAutomat: return QStringLiteral("ПРИНТЕР В АВТОМАТЕ");
    case TagAddress: return QStringLiteral("АДРЕС РАСЧЕТОВ");
    case TagPlace: return QStringLiteral("МЕСТО РАСЧЕТОВ");
    case TagCashier: return QStringLiteral("КАССИР");
    case TagOfdName: return QStringLiteral("ОФД");
    case TagFnsSite: return QStringLiteral("САЙТ ФНС");
    case TagSenderEmail: return QStringLiteral("ЭЛ. АДР. ОТПРАВИТЕЛЯ");
    default: return QStringLiteral("ТЕГ");
    }
}

QString tagValueText(int tag, const QByteArray &value)
{
    qint64 n = 0;
    for (int i = value.size() - 1; i >= 0 && i < 8; --i)
        n = (n << 8) | quint8(value[i]);
    switch (tag) {
    case TagDateTime:
        return QDateTime::fromSecsSinceEpoch(n, Qt::UTC).toString(QStringLiteral("dd.MM.yy HH:mm"));
    case TagFiscalSign: {
        quint32 fs = 0;
        for (int i = 2; i < value.size(); ++i)
            fs = (fs << 8) | quint8(value[i]);
        return QString::number(fs);
    }
    case TagDocNumber: case TagTaxSystems: case TagReason: case TagReasonsEx: case TagFfdVersion: case TagTimeZone:
    case TagEncryption: case TagAutonomous: case TagAutomatic: case TagServices: case TagBso: case TagInternet:
    case TagExcise: case TagGambling: case TagLottery: case TagPrinterInAutomat: case TagSessionNumber:
        return QString::number(n);
    default:
        return fromCp866(value);
    }
}

int documentAsString(Call &c)
{
    const int kind = c.getInt(Prop::RequestDocumentType);
    const int number = c.getInt(Prop::RegistrationNumber);
    const bool showTags = c.get<bool>(Prop::ShowTagNumber);
    c.put8(quint8(kind));
    c.put8(quint8(number));
    c.note("RegistrationNumber", number);
    if (kind != 1)
        return FnBadParameter;
    FiscalStore store(c.dev);
    const auto d = registrationDocument(store, number);
    if (!d)
        return FnNoData;
    QStringList lines;
    lines << (d->type == DocRegistration ? QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")
                                         : QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ"));
    for (const auto &[tag, bytes] : topLevelTags(d->tlv)) {
        const QString name = showTags ? QStringLiteral("%1 (%2)").arg(tagName(tag)).arg(tag) : tagName(tag);
        lines << name + QStringLiteral(": ") + tagValueText(tag, bytes.mid(4));
    }
    const QString text = lines.join(QStringLiteral("\r\n"));
    c.set<QString>(Prop::StringForPrinting, text);
    c.replyBytes(toCp866(text));
    return rc::Ok;
}

int registrationTlv(Call &c)
{
    const int tag = c.getInt(Prop::TagNumber);
    const int number = c.getInt(Prop::RegistrationNumber);
    c.put8(quint8(number));
    c.put16(quint16(tag));
    c.note("RegistrationNumber", number);
    c.note("TagNumber", tag);
    FiscalStore store(c.dev);
    const auto d = registrationDocument(store, number);
    if (!d)
        return FnNoData;
    for (const auto &[t, bytes] : topLevelTags(d->tlv)) {
        if (t == tag) {
            c.set<QByteArray>(Prop::TLVData, bytes);
            c.replyBytes(bytes);
            return rc::Ok;
        }
    }
    return FnNoData;
}

} // namespace

bool fiscalModeOpen(const FnState &s) { return (s.life & LifeFiscalOpen) && !(s.life & LifeFiscalClosed); }

QByteArray documentTlv(Device &dev, const Document &d, const std::optional<Registration> &reg, const QByteArray &extraTags)
{
    const FnState s = FiscalStore(dev).state();
    QByteArray body;
    body += tlv(TagDateTime, unixTime(d.when));
    body += tlv(TagDocNumber, u32(d.number));
    body += tlv(TagFiscalSign, fpd(d.fiscalSign));
    body += str(TagFnSerial, s.serial);
    body += str(TagKktSerial, dev.serialNumber());
    if (reg) {
        body += str(TagUserInn, reg->inn.leftJustified(12, QLatin1Char(' ')));
        body += str(TagRnm, reg->rnm);
    }
    const int fsTable = paramInt(dev, 72, 18);
    switch (d.type) {
    case DocRegistration:
    case DocReregistration:
        if (!reg)
            break;
        body += tlv(TagTaxSystems, u8(reg->taxType));
        body += tlv(TagEncryption, u8(reg->workMode & 0x01 ? 1 : 0));
        body += tlv(TagAutonomous, u8(reg->workMode & 0x02 ? 1 : 0));
        body += tlv(TagAutomatic, u8(reg->workMode & 0x04 ? 1 : 0));
        body += tlv(TagServices, u8(reg->workMode & 0x08 ? 1 : 0));
        body += tlv(TagBso, u8(reg->workMode & 0x10 ? 1 : 0));
        body += tlv(TagInternet, u8(reg->workMode & 0x20 ? 1 : 0));
        body += tlv(TagExcise, u8(reg->workModeEx & 0x01 ? 1 : 0));
        body += tlv(TagGambling, u8(reg->workModeEx & 0x02 ? 1 : 0));
        body += tlv(TagLottery, u8(reg->workModeEx & 0x04 ? 1 : 0));
        body += tlv(TagPrinterInAutomat, u8(reg->workModeEx & 0x08 ? 1 : 0));
        if (!reg->innOfd.isEmpty())
            body += str(TagOfdInn, reg->innOfd.leftJustified(12, QLatin1Char(' ')));
        if (!reg->automatNumber.isEmpty())
            body += str(TagAutomatNumber, reg->automatNumber);
        body += tlv(TagFfdVersion, u8(reg->ffd));
        if (reg->timeZone > 0)
            body += tlv(TagTimeZone, u8(reg->timeZone));
        if (d.type == DocReregistration) {
            body += tlv(TagReason, u8(reg->reasonCode));
            body += tlv(TagReasonsEx, u32(reg->reasonCodeEx));
        }
        // The user's data the register keeps in its FN table.
        for (const auto &[field, tag] : {std::pair{7, int(TagUserName)}, {8, TagCashier}, {9, TagAddress},
                                         {10, TagOfdName}, {13, TagFnsSite}, {14, TagPlace}, {15, TagSenderEmail}}) {
            const QString v = tableStr(dev, fsTable, field);
            if (!v.isEmpty())
                body += str(tag, v);
        }
        break;
    case DocOpenSession:
    case DocCloseSession:
        body += tlv(TagSessionNumber, u32(quint32(d.sessionNumber)));
        break;
    case DocCalculationState:
        body += tlv(TagUnconfirmedCount, u32(quint32(d.documentCount)));
        if (!d.firstUnconfirmed.isZero())
            body += tlv(TagFirstUnconfirmed, unixTime(d.firstUnconfirmed));
        break;
    default:
        break;
    }
    body += extraTags;
    return tlv(d.type, body);
}

KeyUpdateStatus keyUpdateStatus(Device &dev)
{
    const FnState s = FiscalStore(dev).state();
    return {s.updateKeysResultCode, s.updateKeysStatus};
}

Document addDocument(Device &dev, Document d)
{
    Fn fn(dev);
    d.registrationIndex = d.registrationIndex ? d.registrationIndex : fn.s.registrationCount;
    const auto reg = fn.store.registration(d.registrationIndex);
    d = finish(fn, d, reg);
    fn.save();
    return d;
}

namespace {

QString deviceOrMain(const QString &id) { return id.isEmpty() ? MainDevice : id; }

} // namespace

FnState state(const QString &deviceId)
{
    FnState s;
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) { s = FiscalStore(dev).state(); });
    return s;
}

void updateState(const std::function<void(FnState &)> &fn, const QString &deviceId)
{
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) {
        Transaction tr = dev.transaction();
        FiscalStore store(dev);
        FnState s = store.state();
        fn(s);
        store.saveState(s);
        tr.commit();
    });
}

Document seedDocument(Document d, const QString &deviceId)
{
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) {
        Transaction tr = dev.transaction();
        d = addDocument(dev, d);
        tr.commit();
    });
    return d;
}

void setTicket(quint32 number, bool received, const QString &deviceId)
{
    Control::withDevice(deviceOrMain(deviceId), [&](Device &dev) {
        Transaction tr = dev.transaction();
        FiscalStore(dev).setTicket(number, received);
        tr.commit();
    });
}

} // namespace kestrel::emu::fiscal

namespace kestrel::emu {

void registerFiscalOps(Engine &e)
{
    using namespace fiscal;
    e.onOpen([](Device &dev) { FiscalStore(dev).ensureSchema(); });
    e.onReset([](Device &dev) {
        FnState factory;
        factory.expiry = TDateTime::fromDate(QDate::currentDate().addMonths(36));
        FiscalStore(dev).reset(factory);
    });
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
    e.add(Op::FNFindDocument, findDocument, query);
    e.add(Op::FNReadFiscalBarcode, readFiscalBarcode, query);
    e.add(Op::FNGetFiscalizationResult, fiscalizationResult, query);
    e.add(Op::FNGetFiscalizationResultByNumber, fiscalizationResultByNumber, query);
    e.add(Op::FNGetDocumentAsString, documentAsString, query);
    e.add(Op::FNRequestRegistrationTLV, registrationTlv, query);
    e.add(Op::FNCountersSync, countersSync);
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
    e.add(Op::FNBeginRegistrationReport, beginRegistration);
    e.add(Op::FNBuildRegistrationReport, [](Call &c) { return buildRegistration(c, false); });
    e.add(Op::FNBuildReregistrationReport, [](Call &c) { return buildRegistration(c, true); });
}

} // namespace kestrel::emu
