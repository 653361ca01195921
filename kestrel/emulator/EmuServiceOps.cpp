// Service commands of the emulated register: the clock (date with its confirmation, time) and
// the factory serial number of a register that has none.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuStatus.h"

namespace kestrel::emu {

namespace {

// Mode in which a set date waits for its confirmation.
constexpr int kModeDateConfirm = 6;
constexpr int kModeClosed = 4;
constexpr int kSerialMaxLength = 20;
const QString kPendingDate = QStringLiteral("clock.pendingDate");

int mode(Device &dev) { return status::ecrMode(dev, status::load(dev)); }

void putDate(Call &c, QDate d)
{
    c.put8(quint8(d.day()));
    c.put8(quint8(d.month()));
    c.put8(quint8(d.year() % 100));
}

// Moves the register clock so that it now reads ATarget (whole seconds).
void setClock(Device &dev, const QDateTime &ATarget)
{
    dev.setClockOffset(QDateTime::currentDateTime().secsTo(ATarget));
}

// The date waits in mode 6 until ConfirmDate repeats it; only a closed shift may move the clock.
int setDate(Call &c)
{
    const QDate date = c.get<TDateTime>(Prop::Date).date();
    putDate(c, date);
    c.note("Date", date.toString(Qt::ISODate));
    if (mode(c.dev) != kModeClosed)
        return rc::Unsupported;
    if (!date.isValid() || date.year() < 2000 || date.year() > 2099)
        return rc::BadParams;
    c.dev.setValue(kPendingDate, date.toString(Qt::ISODate));
    status::DeviceStatus s = status::load(c.dev);
    s.modeOverride = kModeDateConfirm;
    status::save(c.dev, s);
    return rc::Ok;
}

int confirmDate(Call &c)
{
    const QDate date = c.get<TDateTime>(Prop::Date).date();
    putDate(c, date);
    c.note("Date", date.toString(Qt::ISODate));
    const QDate pending = QDate::fromString(c.dev.value(kPendingDate).toString(), Qt::ISODate);
    if (!pending.isValid() || mode(c.dev) != kModeDateConfirm)
        return rc::Unsupported;
    if (date != pending)
        return rc::BadParams;
    setClock(c.dev, QDateTime(pending, c.dev.now().time()));
    c.dev.removeValue(kPendingDate);
    status::DeviceStatus s = status::load(c.dev);
    s.modeOverride = -1;
    status::save(c.dev, s);
    return rc::Ok;
}

int setTime(Call &c)
{
    const QTime time = c.get<TDateTime>(Prop::Time).time();
    c.put8(quint8(time.hour()));
    c.put8(quint8(time.minute()));
    c.put8(quint8(time.second()));
    c.note("Time", time.toString(Qt::ISODate));
    if (mode(c.dev) != kModeClosed)
        return rc::Unsupported;
    if (!time.isValid())
        return rc::BadParams;
    setClock(c.dev, QDateTime(c.dev.now().date(), QTime(time.hour(), time.minute(), time.second())));
    return rc::Ok;
}

bool blankSerial(const QString &serial)
{
    for (const QChar ch : serial)
        if (ch != QLatin1Char('0'))
            return false;
    return true;
}

// Written once at the factory: a register that has a serial number keeps it.
int setSerialNumber(Call &c)
{
    const QString serial = c.getText(Prop::SerialNumber).trimmed();
    c.putBytes(serial.toLatin1());
    c.note("Serial", serial);
    if (!blankSerial(c.dev.serialNumber()))
        return rc::Unsupported;
    if (serial.isEmpty() || serial.size() > kSerialMaxLength || blankSerial(serial))
        return rc::BadParams;
    for (const QChar ch : serial)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return rc::BadParams;
    c.dev.setValue(QStringLiteral("serial"), serial);
    return rc::Ok;
}

} // namespace

void registerServiceOps(Engine &e)
{
    e.add(Op::SetDate, setDate);
    e.add(Op::ConfirmDate, confirmDate);
    e.add(Op::SetTime, setTime);
    e.add(Op::SetSerialNumber, setSerialNumber);
}

} // namespace kestrel::emu
