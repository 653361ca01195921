// The OFD queue of the emulated register: the exchange-state query and its delivery.

#include "kestrel/emulator/EmuOfdExchange.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuOfdTicket.h"

namespace kestrel::emu::ofd {

namespace {

// Both the driver's poll and the test control's drain go through deliver, which tickets the oldest
// waiting documents and saves the FN state. The poll delivers at most one document and then
// reports what is left, joining its own two bits with those from linkBits. The key here is stored
// only while the OFD is cut off; its absence means reachable.
const QString kUnreachable = QStringLiteral("ofd.unreachable");

// Bits of the exchange state.
enum ExchangeBit : int {
    ExConnected = 1 << 0,
    ExMessageWaiting = 1 << 1,
};

bool reachable(Device &dev) { return !dev.value(kUnreachable, false).toBool(); }

// Tickets for the oldest documents, in order; the FN state keeps the count and the oldest.
int deliver(Device &dev, int count)
{
    fiscal::FiscalStore store(dev);
    fiscal::FnState s = store.state();
    int delivered = 0;
    // Relies on setTicket moving s.firstUnconfirmed on to the next waiting document; 0 there ends
    // the loop. A negative count removes the limit, and a count of 0 delivers nothing.
    while ((count < 0 || delivered < count) && s.firstUnconfirmed != 0) {
        store.setTicket(s, s.firstUnconfirmed, true);
        ++delivered;
    }
    // The state changes in memory during the loop and is saved once, after the last ticket.
    if (delivered > 0)
        store.saveState(s);
    return delivered;
}

int getInfoExchangeStatus(Call &c)
{
    Device &dev = c.dev;
    const bool exchanging = connected(dev, c.get<bool>(Prop::OFDExchangeSuspended));
    // Delivery comes before the state is read, so the answer already leaves out the document just
    // delivered. With two waiting on a working link, the poll reports a count of 1 and bits 1 | 2
    // = 3, plus any link bits; with one waiting, it reports 0 and bit 0 alone.
    if (exchanging)
        deliver(dev, 1);
    const fiscal::FiscalStore store(dev);
    const fiscal::FnState s = store.state();
    const int count = s.unconfirmedCount;
    const std::optional<quint32> first = s.firstUnconfirmed ? std::optional<quint32>(s.firstUnconfirmed) : std::nullopt;
    int state = 0;
    if (exchanging)
        state |= ExConnected;
    if (count > 0)
        state |= ExMessageWaiting;
    // linkBits is masked to bits 2 to 5, so it cannot disturb the two bits set above.
    state |= linkBits(dev);
    c.set<int>(Prop::InfoExchangeStatus, state);
    c.set<int>(Prop::MessageState, 0);
    c.set<int>(Prop::MessageCount, count);
    c.set<int>(Prop::DocumentNumber, first ? int(*first) : 0);
    const TDateTime when = store.firstUnconfirmedDate(s);
    // An empty queue has no oldest document, so a zero moment is passed on as an empty date and
    // time.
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
    Control::withDevice(deviceId, [&count](Device &dev) { count = fiscal::FiscalStore(dev).state().unconfirmedCount; });
    return count;
}

int drain(int count, const QString &deviceId)
{
    int delivered = 0;
    Control::withDevice(deviceId, [&](Device &dev) {
        // One transaction covers all the tickets and the saved FN state, so they are committed
        // together.
        Transaction tr = dev.transaction();
        delivered = deliver(dev, count);
        tr.commit();
    });
    return delivered;
}

bool connected(Device &dev, bool exchangeSuspended) { return !exchangeSuspended && reachable(dev); }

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
