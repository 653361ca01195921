#pragma once
// Registers on the local network announce themselves with UDP datagrams on port 16327
// ("SN=<serial>; IP=<address>; port=<TCP port>"); the listener keeps one entry per serial.
//
// An announcement is taken only when the address it names is the address it came from, so a
// host cannot point the operator at another machine, and only with a port from 1 to 65535; a
// later announcement of a known serial replaces its address and port. The list holds at most
// MaxItems registers.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QUdpSocket;

namespace morwen {

class TTCPSearchItems;

class TTCPSearchItem
{
public:
    // Joins the end of the owner's list (when given).
    explicit TTCPSearchItem(TTCPSearchItems *AOwner = nullptr);
    // Leaves the owner's list.
    ~TTCPSearchItem();
    TTCPSearchItem(const TTCPSearchItem &) = delete;
    TTCPSearchItem &operator=(const TTCPSearchItem &) = delete;

    QString Serial;
    int Port = 0;
    QString IP;

private:
    friend class TTCPSearchItems;
    TTCPSearchItems *FOwner = nullptr;
};

class TTCPSearchItems
{
public:
    TTCPSearchItems() = default;
    ~TTCPSearchItems();
    TTCPSearchItems(const TTCPSearchItems &) = delete;
    TTCPSearchItems &operator=(const TTCPSearchItems &) = delete;

    int Count() const { return int(FList.size()); }
    TTCPSearchItem *Items(int Index) const { return FList.at(Index); }
    // A new empty item owned by this list.
    TTCPSearchItem *Add();
    // Exact, case-sensitive; none when not listed.
    TTCPSearchItem *FindBySerial(const QString &ASerial) const;
    void Clear();

private:
    friend class TTCPSearchItem;
    QList<TTCPSearchItem *> FList;
};

// The fields of one announcement, cut out by the order-dependent rules the registers' own
// software expects; none when a key is missing or the port is not a number.
struct TAnnouncement
{
    QString Serial;
    QString IP;
    int Port = 0;
};
std::optional<TAnnouncement> ParseAnnouncement(const QByteArray &ADatagram);

class TTCPDeviceSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 16327;
    static constexpr int MaxItems = 256;
    using TOnFoundProc = std::function<void(TTCPSearchItem *AItem)>;

    explicit TTCPDeviceSearch(QObject *parent = nullptr);
    ~TTCPDeviceSearch() override;

    // Listens on all local IPv4 addresses; false (with ErrorString) when the port cannot be bound.
    bool Start();
    // Stops listening and empties the list.
    void Stop();
    bool Active() const;
    QString ErrorString() const { return FError; }
    // Tests listen elsewhere; takes effect at the next Start.
    void SetPort(quint16 APort) { FPort = APort; }

    const TTCPSearchItems &Items() const { return FItems; }
    // A register newly listed.
    TOnFoundProc OnFound;
    // A listed register announced a new address or port.
    TOnFoundProc OnChanged;

    // One datagram as received from Sender (the socket's read handler calls this).
    void HandleDatagram(const QByteArray &ADatagram, const QHostAddress &ASender);

private:
    void ReadPendingDatagrams();

    QUdpSocket *FServer = nullptr;
    TTCPSearchItems FItems;
    quint16 FPort = DefaultPort;
    QString FError;
};

} // namespace morwen
