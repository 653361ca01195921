// Register announcement datagrams as the search listener receives them.

#include "fuzz/FuzzSupport.h"
#include "wizard/core/TCPDeviceSearch.h"

#include <QHostAddress>

using namespace morwen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QByteArray datagram = in.rest();
    // An announcement is taken only when it names all three keys.
    const std::optional<TAnnouncement> a = ParseAnnouncement(datagram);
    if (a)
        FUZZ_CHECK(datagram.contains("SN") && datagram.contains("IP") && datagram.contains("port"));

    // The listener lists a register only from its own address, with a port it can reach.
    TTCPDeviceSearch search;
    int found = 0;
    search.OnFound = [&found](TTCPSearchItem *) { ++found; };
    search.OnChanged = [](TTCPSearchItem *) {};
    const QHostAddress senders[] = {QHostAddress(QStringLiteral("192.168.1.10")), QHostAddress(QStringLiteral("10.0.0.5")),
                                    QHostAddress(a ? a->IP.trimmed() : QString())};
    for (const QHostAddress &sender : senders) {
        search.HandleDatagram(datagram, sender);
        // The same announcement twice changes nothing.
        const int before = search.Items().Count();
        search.HandleDatagram(datagram, sender);
        FUZZ_CHECK(search.Items().Count() == before);
    }
    FUZZ_CHECK(found == search.Items().Count());
    FUZZ_CHECK(search.Items().Count() <= 1);
    for (int i = 0; i < search.Items().Count(); ++i) {
        const TTCPSearchItem *item = search.Items().Items(i);
        FUZZ_CHECK(a && item->Serial == a->Serial && item->Port == a->Port);
        FUZZ_CHECK(item->Port >= 1 && item->Port <= 65535);
        FUZZ_CHECK(!QHostAddress(item->IP.trimmed()).isNull());
    }
    return 0;
}
