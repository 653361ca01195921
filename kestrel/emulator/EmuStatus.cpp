// Status queries of the emulated register (long and short status), the texts of result
// codes and the reset of the device state.

#include "kestrel/emulator/EmuStatus.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalMemory.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuFirmware.h"

namespace kestrel::emu::status {

namespace {

// Firmware dates of the register and of its fiscal memory.
const QDate kSoftDate(2023, 2, 13);
const QString kFmSoftVersion = QStringLiteral("1.1");
constexpr int kFmBuild = 118;
const QDate kFmSoftDate(2019, 5, 15);
// Records of a fiscal memory: one a shift.
constexpr int kFmRecords = 2100;
// Upper limit that FreeRegistration counts down from: 3 registrations leave 13, and 16 or more
// leave 0.
constexpr int kFmRegistrations = 16;

// Ties a key in the device's store to the DeviceStatus member it holds, so load() and save() walk
// one table and cannot disagree about names.
struct Key
{
    const char *name;
    int DeviceStatus::*field;
};

// A DeviceStatus field without a row here is neither loaded nor saved and silently stays at its
// default. Renaming a key cuts off values already stored under the old name, since load() then
// falls back to the default.
const Key kKeys[] = {
    {"status.modeOverride", &DeviceStatus::modeOverride},
    {"status.advancedMode", &DeviceStatus::advancedMode},
    {"status.modeStatus", &DeviceStatus::modeStatus},
    {"status.previousMode", &DeviceStatus::previousMode},
    {"status.ecrFlags", &DeviceStatus::ecrFlags},
    {"status.fmFlags", &DeviceStatus::fmFlags},
    {"status.platformFlags", &DeviceStatus::platformFlags},
    {"status.sknoStatus", &DeviceStatus::sknoStatus},
    {"status.portNumber", &DeviceStatus::portNumber},
    {"status.lastFMRecordType", &DeviceStatus::lastFMRecordType},
    {"status.batteryMillivolts", &DeviceStatus::batteryMillivolts},
    {"status.powerMillivolts", &DeviceStatus::powerMillivolts},
    {"status.headTemperature", &DeviceStatus::headTemperature},
    {"status.lastPrintResult", &DeviceStatus::lastPrintResult},
    {"status.fmFlagsEx", &DeviceStatus::fmFlagsEx},
    {"status.fmResultCode", &DeviceStatus::fmResultCode},
    {"status.eklzResultCode", &DeviceStatus::eklzResultCode},
};

TDateTime dateOnly(QDate d) { return TDateTime::fromDate(d); }

// Expects flags already resolved by ecrFlags(). The raw s.ecrFlags may be -1, which has every bit
// set and would turn on all the properties below.
void putDeviceFlags(Call &c, int flags)
{
    c.set<int>(Prop::ECRFlags, flags);
    c.set<bool>(Prop::JournalRibbonIsPresent, flags & FlagJournalRibbon);
    c.set<bool>(Prop::ReceiptRibbonIsPresent, flags & FlagReceiptRibbon);
    c.set<bool>(Prop::SlipDocumentIsMoving, flags & FlagSlipUpper);
    c.set<bool>(Prop::SlipDocumentIsPresent, flags & FlagSlipLower);
    c.set<bool>(Prop::PointPosition, flags & FlagPointPosition);
    c.set<bool>(Prop::EKLZIsPresent, flags & FlagEklzPresent);
    c.set<bool>(Prop::JournalRibbonOpticalSensor, flags & FlagJournalOptical);
    c.set<bool>(Prop::ReceiptRibbonOpticalSensor, flags & FlagReceiptOptical);
    c.set<bool>(Prop::JournalRibbonLever, flags & FlagJournalLever);
    c.set<bool>(Prop::ReceiptRibbonLever, flags & FlagReceiptLever);
    c.set<bool>(Prop::LidPositionSensor, flags & FlagLidOpen);
    c.set<bool>(Prop::IsDrawerOpen, flags & FlagDrawerOpen);
    c.set<bool>(Prop::PresenterOut, flags & FlagPresenterOut);
    c.set<bool>(Prop::PresenterIn, flags & FlagPresenterIn);
    c.set<bool>(Prop::IsEKLZOverflow, flags & FlagEklzOverflow);
    c.set<bool>(Prop::QuantityPointPosition, flags & FlagQuantityPoint);
}

// Modes and flags both status queries report.
int putModes(Call &c, const DeviceStatus &s)
{
    // Worked out from the record, the open document and the shift at this moment, so it can differ
    // between two queries with no change to the stored status.
    const int mode = ecrMode(c.dev, s);
    c.set<int>(Prop::ECRMode, mode);
    c.set<QString>(Prop::ECRModeDescription, modeDescription(mode));
    c.set<int>(Prop::ECRAdvancedMode, s.advancedMode);
    c.set<QString>(Prop::ECRAdvancedModeDescription, advancedModeDescription(s.advancedMode));
    c.set<int>(Prop::ECRModeStatus, s.modeStatus);
    const int flags = ecrFlags(c.dev, s);
    putDeviceFlags(c, flags);
    // These four bytes open the reply of both status queries: two for the flags, one for the
    // packed modes, one for the advanced mode. What the callers append comes after them.
    c.reply16(quint16(flags));
    // The mode takes the low four bits and its status the high four: mode 8 with status 1 gives
    // 0x18. A mode above 15 would spill into the status bits.
    c.reply8(quint8(mode | (s.modeStatus << 4)));
    c.reply8(quint8(s.advancedMode));
    return mode;
}

// Fills the properties from three sources: the stored status record, one snapshot of the fiscal
// store, and the device itself. The reply carries just a part of them, so most values reach the
// caller through properties alone.
int getECRStatus(Call &c)
{
    Device &dev = c.dev;
    const DeviceStatus s = load(dev);
    const ModelProfile &p = dev.profile();
    const fiscal::FiscalStore store(dev);
    const fiscal::FnState fn = store.state();

    putModes(c, s);
    c.set<QString>(Prop::ECRSoftVersion, firmware::installedVersion(dev));
    c.set<int>(Prop::ECRBuild, p.softBuild);
    c.set<TDateTime>(Prop::ECRSoftDate, dateOnly(kSoftDate));
    c.set<QString>(Prop::FMSoftVersion, kFmSoftVersion);
    c.set<int>(Prop::FMBuild, kFmBuild);
    c.set<TDateTime>(Prop::FMSoftDate, dateOnly(kFmSoftDate));

    c.set<int>(Prop::LogicalNumber, dev.tableValue(1, 1, 1).toInt());
    // The larger of the fiscal store's last number and the register's own, so the reported number
    // does not fall back when one of them lags behind the other.
    c.set<int>(Prop::OpenDocumentNumber, int(qMax<qint64>(fn.lastDocNumber, dev.lastDocumentNumber())));
    // A stored port number, 0 included, wins over the link; the default of -1 asks
    // linkPortNumber() instead.
    c.set<int>(Prop::PortNumber, s.portNumber >= 0 ? s.portNumber : linkPortNumber(c));
    c.set<int>(Prop::RegistrationNumber, fn.registrationCount);
    c.set<int>(Prop::FreeRegistration, qMax(0, kFmRegistrations - fn.registrationCount));
    // The number of the last closed shift.
    const int lastClosed = fn.sessionState ? qMax(0, fn.sessionNumber - 1) : fn.sessionNumber;
    // While shift 7 is open this is 6, and once it closes it is 7. The floor at 0 covers an open
    // shift whose number is still 0.
    c.set<int>(Prop::SessionNumber, lastClosed);
    // Each shift and each registration takes a record. The count uses sessionNumber, not
    // lastClosed, so an open shift already has its record taken: shift 100 with 1 registration
    // leaves 2100 - 100 - 1 = 1999.
    c.set<int>(Prop::FreeRecordInFM, qMax(0, kFmRecords - fn.sessionNumber - fn.registrationCount));

    // One clock reading serves both properties; two readings around midnight could pair the old
    // date with the new time.
    const QDateTime now = dev.now();
    c.set<TDateTime>(Prop::Date, TDateTime::fromDate(now.date()));
    c.set<TDateTime>(Prop::Time, TDateTime::fromTime(now.time()));
    c.set<QString>(Prop::SerialNumber, dev.serialNumber());
    const auto reg = store.lastRegistration(fn);
    // Without a registration the property is set to an empty string rather than skipped.
    c.set<QString>(Prop::INN, reg ? reg->inn : QString());

    // The resolved flags, not s.fmFlags: the stored value may be -1, and its session bit is not
    // the one reported.
    const int fm = fmFlags(dev, s);
    c.set<int>(Prop::FMFlags, fm);
    c.set<bool>(Prop::FM1IsPresent, fm & FmFlagFm1);
    c.set<bool>(Prop::FM2IsPresent, fm & FmFlagFm2);
    c.set<bool>(Prop::FMOverflow, fm & FmFlagOverflow);
    c.set<bool>(Prop::IsBatteryLow, fm & FmFlagBatteryLow);
    c.set<bool>(Prop::IsLastFMRecordCorrupted, fm & FmFlagLastCorrupted);
    c.set<bool>(Prop::IsFMSessionOpen, fm & FmFlagSessionOpen);
    c.set<bool>(Prop::IsFM24HoursOver, fm & FmFlag24HoursOver);
    c.set<int>(Prop::LastFMRecordType, s.lastFMRecordType);
    if (fiscalmemory::isLegacy(dev))
        c.set<int>(Prop::FMFlagsEx, s.fmFlagsEx);

    // Platform flags need no resolving: their default is 0, with no -1 standing for factory flags.
    c.set<bool>(Prop::IsASPDMode, s.platformFlags & PlatformAspd);
    c.set<bool>(Prop::IsBlockedByWrongTaxPassword, s.platformFlags & PlatformTaxPasswordLock);
    c.set<bool>(Prop::IsCorruptedFMRecords, s.platformFlags & PlatformCorruptedRecords);
    c.set<bool>(Prop::IsCorruptedFiscalizationInfo, s.platformFlags & PlatformCorruptedFiscal);
    c.set<int>(Prop::SKNOStatus, s.sknoStatus);

    // Closes the reply after the bytes from putModes(): memory flags, last closed shift, then the
    // serial number as Latin-1 text. Keep this order, as the bytes carry no names.
    c.reply8(quint8(fm));
    c.reply16(quint16(lastClosed));
    c.replyBytes(dev.serialNumber().toLatin1());
    return rc::Ok;
}

// Shares the modes and flags with the long query, then adds the open document's operation count,
// voltages, temperature and last results.
int getShortECRStatus(Call &c)
{
    Device &dev = c.dev;
    const DeviceStatus s = load(dev);
    putModes(c, s);
    const auto open = dev.openDocument();
    c.set<int>(Prop::QuantityOfOperations, open ? open->items : 0);
    // The record keeps millivolts as integers: 3100 is reported as 3.1 V here and as 31 tenths in
    // the reply.
    c.set<double>(Prop::BatteryVoltage, s.batteryMillivolts / 1000.0);
    c.set<double>(Prop::PowerSourceVoltage, s.powerMillivolts / 1000.0);
    c.set<int>(Prop::PreviousECRMode, s.previousMode);
    c.set<int>(Prop::PrinterHeadTemperature, s.headTemperature);
    const fiscal::FnState fn = fiscal::FiscalStore(dev).state();
    c.set<int>(Prop::UpdateKeysResultCode, fn.updateKeysResultCode);
    c.set<int>(Prop::UpdateKeysStatus, fn.updateKeysStatus);
    c.set<int>(Prop::LastPrintResult, s.lastPrintResult);
    // On other devices these two properties are not touched, whatever the record holds.
    if (fiscalmemory::isLegacy(dev)) {
        c.set<int>(Prop::FMResultCode, s.fmResultCode);
        c.set<int>(Prop::EKLZResultCode, s.eklzResultCode);
    }
    // The reply has one byte for the count, so 300 operations would appear there as 44, while the
    // property keeps the full number.
    c.reply8(quint8(open ? open->items : 0));
    c.reply8(quint8(s.batteryMillivolts / 100));
    // Tenths of a volt in one byte: 24300 mV becomes 243. From 25600 mV on the value no longer
    // fits and wraps to 0.
    c.reply8(quint8(s.powerMillivolts / 100));
    c.reply8(quint8(s.headTemperature));
    return rc::Ok;
}

int readErrorDescription(Call &c)
{
    const int code = c.getInt(Prop::ErrorCode);
    c.note("Code", code);
    // The command carries the code in one byte.
    if (code < 0 || code > 255)
        return rc::BadParams;
    // Reached after the range check, so the cast to a byte loses nothing.
    c.put8(quint8(code));
    c.set<QString>(Prop::ErrorDescription, errorDescription(code));
    return rc::Ok;
}

// Clears a printer error or an unfinished print and leaves a forced mode.
int resetECR(Call &c)
{
    DeviceStatus s = load(c.dev);
    // Must come before the override is cleared: with mode 10 forced, previousMode becomes 10,
    // whereas afterwards ecrMode() would give the mode of the document or shift. Flags, voltages
    // and temperature are left as loaded.
    s.previousMode = ecrMode(c.dev, s);
    s.modeOverride = -1;
    s.advancedMode = 0;
    s.modeStatus = 0;
    s.lastPrintResult = 0;
    save(c.dev, s);
    return rc::Ok;
}

} // namespace

DeviceStatus load(Device &dev)
{
    DeviceStatus s;
    for (const Key &k : kKeys) {
        const QVariant v = dev.value(QString::fromLatin1(k.name));
        // A missing key keeps the default from DeviceStatus, which is how a register with nothing
        // stored reports the factory status.
        if (v.isValid())
            s.*k.field = v.toInt();
    }
    return s;
}

// Stores just the departures from the factory status. A battery set to 2900 is written, and
// setting it back to 3100 removes the key, so load() gets 3100 from the default again.
void save(Device &dev, const DeviceStatus &s)
{
    const DeviceStatus factory;
    for (const Key &k : kKeys) {
        const QString key = QString::fromLatin1(k.name);
        if (s.*k.field == factory.*k.field)
            dev.removeValue(key);
        else
            dev.setValue(key, s.*k.field);
    }
}

int ecrFlags(Device &dev, const DeviceStatus &s)
{
    int flags = s.ecrFlags;
    // Any negative value means the factory set: 0x282 for receipt paper, its sensor and its lever,
    // or 0x3E3 on a legacy device.
    if (flags < 0) {
        flags = FlagReceiptRibbon | FlagReceiptOptical | FlagReceiptLever;
        if (fiscalmemory::isLegacy(dev))
            flags |= FlagEklzPresent | FlagJournalRibbon | FlagJournalOptical | FlagJournalLever;
    }
    // Drops whatever was stored for the decimal point bit, so that the device setting alone
    // decides it, and keeps the 16 bits the reply can carry.
    flags &= 0xFFFF & ~FlagPointPosition;
    if (dev.pointPosition())
        flags |= FlagPointPosition;
    return flags;
}

int fmFlags(Device &dev, const DeviceStatus &s)
{
    int flags = s.fmFlags;
    if (flags < 0)
        flags = fiscalmemory::isLegacy(dev) ? FmFlagFm1 | FmFlagLicense : 0;
    // The stored session bit is cleared first, so a record cannot claim an open shift that the
    // fiscal store does not have. Legacy factory flags are 0x05, and 0x45 with a shift open.
    flags &= 0xFF & ~FmFlagSessionOpen;
    if (fiscal::FiscalStore(dev).state().sessionState != 0)
        flags |= FmFlagSessionOpen;
    return flags;
}

// The open shift began more than 24 hours ago on the register clock. The opening document is
// read by its number, whatever the size of the shift or the archive.
bool shiftExpired(Device &dev)
{
    const fiscal::FiscalStore store(dev);
    const TDateTime opened = store.shiftOpenedDate(store.state());
    // TDateTime values count days, so 1.0 is 24 hours. Exactly 24 hours is not yet expired, and a
    // zero opening date, as when there is none to read, never counts as expired.
    return !opened.isZero() && TDateTime::fromQDateTime(dev.now()).value() - opened.value() > 1.0;
}

// The order of the checks is the priority: a forced mode, then an open document, then the shift. A
// document open in an expired shift therefore reports 8, not 3.
int ecrMode(Device &dev, const DeviceStatus &s)
{
    // Zero is a valid forced mode, so the test is for a negative value, not for zero.
    if (s.modeOverride >= 0)
        return s.modeOverride;
    if (dev.openDocument())
        return 8;
    if (fiscal::FiscalStore(dev).state().sessionState == 0)
        return 4;
    return shiftExpired(dev) ? 3 : 2;
}

QString modeDescription(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("Принтер в рабочем режиме");
    case 1: return QStringLiteral("Выдача данных");
    case 2: return QStringLiteral("Открытая смена, 24 часа не кончились");
    case 3: return QStringLiteral("Открытая смена, 24 часа кончились");
    case 4: return QStringLiteral("Закрытая смена");
    case 5: return QStringLiteral("Блокировка по неправильному паролю налогового инспектора");
    case 6: return QStringLiteral("Ожидание подтверждения ввода даты");
    case 7: return QStringLiteral("Разрешение изменения положения десятичной точки");
    case 8: return QStringLiteral("Открытый документ");
    case 9: return QStringLiteral("Режим разрешения технологического обнуления");
    case 10: return QStringLiteral("Тестовый прогон");
    case 11: return QStringLiteral("Печать полного фискального отчета");
    case 12: return QStringLiteral("Печать длинного отчета ЭКЛЗ");
    case 13: return QStringLiteral("Работа с фискальным подкладным документом");
    case 14: return QStringLiteral("Печать подкладного документа");
    case 15: return QStringLiteral("Фискальный подкладной документ сформирован");
    default: return QStringLiteral("Неизвестный режим");
    }
}

QString advancedModeDescription(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("Бумага есть");
    case 1: return QStringLiteral("Пассивное отсутствие бумаги");
    case 2: return QStringLiteral("Активное отсутствие бумаги");
    case 3: return QStringLiteral("После активного отсутствия бумаги");
    case 4: return QStringLiteral("Фаза печати операции полных фискальных отчетов");
    case 5: return QStringLiteral("Фаза печати операции");
    default: return QStringLiteral("Неизвестный подрежим");
    }
}

QString errorDescription(int code) { return rc::text(code); }

// Returns a copy of the stored record with -1 values unresolved; changing it alters nothing on the
// register.
DeviceStatus state(const QString &deviceId)
{
    DeviceStatus s;
    Control::withDevice(deviceId, [&](Device &dev) { s = load(dev); });
    return s;
}

// Loads, changes and saves inside one transaction, so the separate key writes of save() are
// committed together. If fn throws, commit() is not reached.
void update(const std::function<void(DeviceStatus &)> &fn, const QString &deviceId)
{
    Control::withDevice(deviceId, [&](Device &dev) {
        Transaction tr = dev.transaction();
        DeviceStatus s = load(dev);
        // The callback sees raw values. Setting or clearing one bit in flags that are still -1
        // leaves them negative, and the factory set is reported again; assign the whole set
        // instead.
        fn(s);
        save(dev, s);
        tr.commit();
    });
}

} // namespace kestrel::emu::status

namespace kestrel::emu {

void registerStatusOps(Engine &e)
{
    e.add(Op::GetECRStatus, status::getECRStatus);
    e.add(Op::GetShortECRStatus, status::getShortECRStatus);
    // Works without a password, unlike the two queries above, which are added with the default
    // options.
    e.add(Op::ResetECR, status::resetECR, {.needsPassword = false});
    // The driver knows the texts of its codes without asking the register.
    e.add(Op::ReadErrorDescription, status::readErrorDescription, {.needsPassword = false});
}

} // namespace kestrel::emu
