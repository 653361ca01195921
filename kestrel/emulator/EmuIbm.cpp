// GetShortIBMStatus and GetIBMStatus of a register in IBM printer mode.

#include "kestrel/emulator/EmuIbm.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnReceipt.h"
#include "kestrel/emulator/EmuReports.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/emulator/EmuTextPrint.h"

namespace kestrel::emu::ibm {

// The reset, storedByte and setStatusByte all build their key here, so a change of format has to
// stay in this one place.
QString keyOf(int n) { return QStringLiteral("ibm.byte%1").arg(n); }

namespace {

constexpr int FactoryByte1 = 0x01; // command complete

// Bits of the status bytes that the mode fixes: {byte, bit, value}.
struct FixedBit
{
    int byte;
    int bit;
    bool set;
};
// Bytes count from 1 and bits from 0: {2, 3, true} forces 0x08 on in b[1], and {1, 4, false}
// forces 0x10 off in b[0], whatever value is stored.
constexpr FixedBit Fixed[] = {{1, 4, false}, {2, 3, true}, {3, 4, false}, {5, 5, true}, {7, 5, true}};

constexpr int Byte2BufferEmpty = 1 << 6;
constexpr int Byte7CashDrawer = 1 << 3;

// The buffer counts as empty unless a test print is running; no other printing is looked at.
bool bufferEmpty(Device &dev) { return !textprint::testRunning(dev); }

// Builds the bytes in layers where the later one wins: stored value, fixed bits, then the live
// buffer and drawer bits. A stored 0 in byte 5 comes out as 0x20. Nothing is written back, so the
// stored values stay as they were set.
std::array<int, 8> statusBytes(Device &dev)
{
    std::array<int, 8> b{};
    for (int n = 1; n <= 8; ++n)
        b[n - 1] = storedByte(dev, n);
    for (const FixedBit &f : Fixed)
        b[f.byte - 1] = f.set ? b[f.byte - 1] | (1 << f.bit) : b[f.byte - 1] & ~(1 << f.bit);
    b[1] = bufferEmpty(dev) ? b[1] | Byte2BufferEmpty : b[1] & ~Byte2BufferEmpty;
    const bool drawerOpen = status::ecrFlags(dev, status::load(dev)) & status::FlagDrawerOpen;
    b[6] = drawerOpen ? b[6] | Byte7CashDrawer : b[6] & ~Byte7CashDrawer;
    return b;
}

// Common start of both statuses. The model is checked first, so a refused call sets no property
// and adds no reply byte; otherwise bytes 1 to 8 go out in that order, ahead of the caller's own
// fields.
int putStatusBytes(Call &c)
{
    if (!c.dev.profile().ibmPrinter)
        return rc::Unsupported;
    const std::array<int, 8> b = statusBytes(c.dev);
    const Prop props[] = {Prop::IBMStatusByte1, Prop::IBMStatusByte2, Prop::IBMStatusByte3, Prop::IBMStatusByte4,
                          Prop::IBMStatusByte5, Prop::IBMStatusByte6, Prop::IBMStatusByte7, Prop::IBMStatusByte8};
    for (int i = 0; i < 8; ++i) {
        c.set<int>(props[i], b[i]);
        c.reply8(quint8(b[i]));
    }
    return rc::Ok;
}

int shortStatus(Call &c)
{
    if (const int r = putStatusBytes(c); r != rc::Ok)
        return r;
    // Same test as bit 6 of byte 2, given again as a flag of its own.
    const int flags = bufferEmpty(c.dev) ? 1 : 0;
    c.set<int>(Prop::IBMFlags, flags);
    c.reply8(quint8(flags));
    return rc::Ok;
}

int longStatus(Call &c)
{
    if (const int r = putStatusBytes(c); r != rc::Ok)
        return r;
    Device &dev = c.dev;
    const fiscal::FiscalStore store(dev);
    const fiscal::FnState fn = store.state();
    const bool shiftOpen = fn.sessionState != 0;
    int flags = 0;
    if (!dev.serialNumber().isEmpty())
        flags |= 1 << 0;
    if (fn.registrationCount > 0)
        flags |= 1 << 1;
    if (fiscal::fiscalModeOpen(fn))
        flags |= 1 << 2;
    if (shiftOpen)
        flags |= 1 << 3;
    // Expiry counts only within an open shift, so bit 4 never appears without bit 3. An open,
    // unexpired shift with the three lower bits set gives 15.
    if (shiftOpen && status::shiftExpired(dev))
        flags |= 1 << 4;
    c.set<int>(Prop::IBMFlags, flags);
    c.reply8(quint8(flags));

    const QDateTime now = dev.now();
    c.set<TDateTime>(Prop::Date, TDateTime::fromDate(now.date()));
    c.set<TDateTime>(Prop::Time, TDateTime::fromTime(now.time()));
    // With shift 5 open the property is 4, and once it is closed 5; the reply below carries 5 in
    // both cases. qMax keeps the property from going below 0.
    c.set<int>(Prop::SessionNumber, shiftOpen ? qMax(0, fn.sessionNumber - 1) : fn.sessionNumber);
    c.set<int>(Prop::IBMDocumentNumber, int(fn.lastDocNumber));
    c.reply16(quint16(fn.sessionNumber));
    c.reply32(fn.lastDocNumber);

    // Receipts of the shift by operation: sale, sale return, purchase, purchase return.
    std::array<int, 4> receipts{};
    // Keys 1..4 map to slots 0..3 and other keys are skipped; an operation without a total stays
    // 0.
    for (const reports::Total &t : reports::shiftTotals(dev, reports::OperationRegister))
        if (t.key >= 1 && t.key <= 4)
            receipts[t.key - 1] = int(t.count);
    c.set<int>(Prop::IBMLastSaleReceiptNumber, receipts[0]);
    c.set<int>(Prop::IBMLastReturnSaleReceiptNumber, receipts[1]);
    c.set<int>(Prop::IBMLastBuyReceiptNumber, receipts[2]);
    c.set<int>(Prop::IBMLastReturnBuyReceiptNumber, receipts[3]);
    for (int n : receipts)
        c.reply16(quint16(n));

    // With no open shift the date is invalid and all six properties become 0. The checks matter
    // for the time, since an invalid QTime returns -1 for its parts. These values go to properties
    // only, not into the reply.
    const QDateTime opened = shiftOpen ? store.shiftOpenedDate(fn).toQDateTime() : QDateTime();
    const QDate day = opened.isValid() ? opened.date() : QDate();
    const QTime time = opened.isValid() ? opened.time() : QTime();
    c.set<int>(Prop::IBMSessionDay, day.isValid() ? day.day() : 0);
    c.set<int>(Prop::IBMSessionMonth, day.isValid() ? day.month() : 0);
    c.set<int>(Prop::IBMSessionYear, day.isValid() ? day.year() : 0);
    c.set<int>(Prop::IBMSessionHour, time.isValid() ? time.hour() : 0);
    c.set<int>(Prop::IBMSessionMin, time.isValid() ? time.minute() : 0);
    c.set<int>(Prop::IBMSessionSec, time.isValid() ? time.second() : 0);

    const qint64 cash = receipt::drawer(dev);
    c.set<Currency>(Prop::Summ1, receipt::money(cash));
    // The cash sum is the last reply field; if it cannot be written the result is BadParams,
    // although the properties are already set.
    return c.replyField(cash, Field::Register) ? int(rc::Ok) : int(rc::BadParams);
}

} // namespace

// The factory value applies only while the key is absent: a stored 0 in byte 1 stays 0.
int storedByte(Device &dev, int n) { return dev.value(keyOf(n), n == 1 ? FactoryByte1 : 0).toInt() & 0xFF; }

void setStatusByte(int n, int value, const QString &deviceId)
{
    Control::withDevice(deviceId, [&](Device &dev) { dev.setValue(keyOf(n), value & 0xFF); });
}

} // namespace kestrel::emu::ibm

namespace kestrel::emu {

void registerIbmOps(Engine &e)
{
    // Removing the keys, instead of writing zeros, brings byte 1 back to its factory value.
    e.onReset([](Device &dev) {
        for (int n = 1; n <= 8; ++n)
            dev.removeValue(ibm::keyOf(n));
    });
    e.add(Op::GetShortIBMStatus, ibm::shortStatus);
    e.add(Op::GetIBMStatus, ibm::longStatus);
}

} // namespace kestrel::emu
