// The OFD queue of the emulated register: the exchange-state query and its delivery.

#include "kestrel/emulator/EmuOfdExchange.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"

namespace kestrel::emu::ofd {

namespace {

const QString kUnreachable = QStringLiteral("ofd.unreachable");

// Bits of the exchange state.
enum ExchangeBit : int {
    ExConnected = 1 << 0,
    ExMessageWaiting = 1 << 1,
};

// The oldest document without a ticket (uses the archive's index of unconfirmed documents).
std::optional<quint32> oldestPending(Device &dev)
{
    Stmt q = dev.sql("SELECT number FROM fn_documents WHERE ticket = 0 ORDER BY number LIMIT 1");
    if (!q.next())
        return std::nullopt;
    return quint32(q.integer(0));
}

bool reachable(Device &dev) { return !dev.value(kUnreachable, false).toBool(); }

int deliver(Device &dev, int count)
{
    fiscal::FiscalStore store(dev);
    int delivered = 0;
    while (count < 0 || delivered < count) {
        const auto number = oldestPending(dev);
        if (!number)
            break;
        store.setTicket(*number, true);
        ++delivered;
    }
    return delivered;
}

int getInfoExchangeStatus(Call &c)
{
    Device &dev = c.dev;
    const bool exchanging = !c.get<bool>(Prop::OFDExchangeSuspended) && reachable(dev);
    if (exchanging)
        deliver(dev, 1);
    const fiscal::FiscalStore store(dev);
    const int count = store.unconfirmedCount();
    const auto first = oldestPending(dev);
    int state = 0;
    if (exchanging)
        state |= ExConnected;
    if (count > 0)
        state |= ExMessageWaiting;
    c.set<int>(Prop::InfoExchangeStatus, state);
    c.set<int>(Prop::MessageState, 0);
    c.set<int>(Prop::MessageCount, count);
    c.set<int>(Prop::DocumentNumber, first ? int(*first) : 0);
    const TDateTime when = first ? store.document(*first)->when : TDateTime();
    c.set<TDateTime>(Prop::Date, when.isZero() ? TDateTime() : TDateTime::fromDate(when.date()));
    c.set<TDateTime>(Prop::Time, when.isZero() ? TDateTime() : TDateTime::fromTime(when.time()));
    c.reply8(quint8(state));
    c.reply8(0);
    c.reply16(quint16(count));
    c.reply32(first ? *first : 0);
    return rc::Ok;
}

} // namespace

int pendingCount(const QString &deviceId)
{
    int count = 0;
    Control::withDevice(deviceId, [&count](Device &dev) { count = fiscal::FiscalStore(dev).unconfirmedCount(); });
    return count;
}

int drain(int count, const QString &deviceId)
{
    int delivered = 0;
    Control::withDevice(deviceId, [&](Device &dev) {
        Transaction tr = dev.transaction();
        delivered = deliver(dev, count);
        tr.commit();
    });
    return delivered;
}

void setReachable(bool reachableNow, const QString &deviceId)
{
    Control::withDevice(deviceId, [reachableNow](Device &dev) {
        if (reachableNow)
            dev.removeValue(kUnreachable);
        else
            dev.setValue(kUnreachable, true);
    });
}

} // namespace kestrel::emu::ofd

namespace kestrel::emu {

void registerOfdExchangeOps(Engine &e)
{
    e.add(Op::FNGetInfoExchangeStatus, ofd::getInfoExchangeStatus);
}

} // namespace kestrel::emu
