/*
 * Collects registers heard over UDP into a list with one entry per serial. The socket's readyRead
 * leads to ReadPendingDatagrams, which hands datagrams to HandleDatagram; that parses the text,
 * checks address and port, then updates or adds an item and calls OnChanged or OnFound. Items are
 * raw pointers owned by the list and unlink themselves when deleted. Stop and the destructor
 * delete them, so a pointer kept from a callback must not be used after either.
 */
#include "wizard/core/TCPDeviceSearch.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace morwen {

// --- items ---------------------------------------------------------------------------------

TTCPSearchItem::TTCPSearchItem(TTCPSearchItems *AOwner) : FOwner(AOwner)
{
    if (FOwner)
        FOwner->FList.append(this);
}

TTCPSearchItem::~TTCPSearchItem()
{
    if (FOwner)
        FOwner->FList.removeOne(this);
}

TTCPSearchItems::~TTCPSearchItems() { Clear(); }

TTCPSearchItem *TTCPSearchItems::Add() { return new TTCPSearchItem(this); }

TTCPSearchItem *TTCPSearchItems::FindBySerial(const QString &ASerial) const
{
    for (TTCPSearchItem *item : FList)
        if (item->Serial == ASerial)
            return item;
    return nullptr;
}

void TTCPSearchItems::Clear()
{
    while (!FList.isEmpty())
        delete FList.constLast(); // removes itself
}

// --- datagram ------------------------------------------------------------------------------

namespace {

// 1-based positions with 0 for "not found", and copies and deletions that tolerate positions
// outside the text: the announcement rules depend on exactly these semantics.
qsizetype Pos(const QString &ASub, const QString &S, qsizetype AFrom = 1)
{
    const qsizetype i = S.indexOf(ASub, qMax<qsizetype>(AFrom, 1) - 1);
    return i < 0 ? 0 : i + 1;
}

QString Copy(const QString &S, qsizetype AIndex, qsizetype ACount)
{
    if (AIndex < 1)
        AIndex = 1;
    if (AIndex > S.size() || ACount <= 0)
        return QString();
    return S.mid(AIndex - 1, ACount);
}

void Delete(QString &S, qsizetype AIndex, qsizetype ACount)
{
    if (AIndex < 1 || AIndex > S.size() || ACount <= 0)
        return;
    S.remove(AIndex - 1, ACount);
}

// The value after a two-letter key and one separator, up to the next ";".
QString ValueAfter(const QString &AKey, const QString &S)
{
    // In "SN=123; IP=..." the key is at 1, so the value starts at 4; the ";" at 7 makes it 3
    // characters long.
    const qsizetype start = Pos(AKey, S) + 3;
    const qsizetype semi = Pos(QStringLiteral(";"), S, start);
    return semi == 0 ? Copy(S, start, S.size()) : Copy(S, start, semi - start);
}

} // namespace

std::optional<TAnnouncement> ParseAnnouncement(const QByteArray &ADatagram)
{
    // Latin-1 maps each byte to one character, so unusual bytes neither fail the conversion nor
    // shift the positions.
    QString S = QString::fromLatin1(ADatagram);
    if (!S.contains(QLatin1String("SN")) || !S.contains(QLatin1String("IP")) || !S.contains(QLatin1String("port")))
        return std::nullopt;
    TAnnouncement a;
    a.Serial = ValueAfter(QStringLiteral("SN"), S);
    // With the serial's part cut off, the "IP" lookup cannot match inside it. The keys therefore
    // have to come in the order SN, IP, port.
    Delete(S, 1, Pos(QStringLiteral(";"), S));
    a.IP = ValueAfter(QStringLiteral("IP"), S);
    // The extra one removes the blank after ";", leaving "port=7778". With no blank there it
    // removes the "p": "ort=7778" has no key, Pos gives 0, and position 0 + 5 is still the first
    // digit.
    Delete(S, 1, Pos(QStringLiteral(";"), S) + 1);
    const QString port = Copy(S, Pos(QStringLiteral("port"), S) + 5, S.size()).trimmed();
    bool ok = false;
    a.Port = port.toInt(&ok, 10);
    // toInt also takes a leading "+", which is refused here; a "-" passes and falls to the range
    // check in HandleDatagram.
    if (!ok || port.isEmpty() || !(port.at(0).isDigit() || port.at(0) == QLatin1Char('-')))
        return std::nullopt;
    return a;
}

// --- listener ------------------------------------------------------------------------------

TTCPDeviceSearch::TTCPDeviceSearch(QObject *parent) : QObject(parent), FServer(new QUdpSocket(this))
{
    connect(FServer, &QUdpSocket::readyRead, this, &TTCPDeviceSearch::ReadPendingDatagrams);
}

TTCPDeviceSearch::~TTCPDeviceSearch()
{
    FItems.Clear();
    FServer->close();
}

bool TTCPDeviceSearch::Start()
{
    FError.clear();
    if (Active())
        return true;
    // The share and reuse flags are there so that another program on this computer can bind the
    // same port.
    if (!FServer->bind(QHostAddress::AnyIPv4, FPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        FError = FServer->errorString();
        return false;
    }
    return true;
}

void TTCPDeviceSearch::Stop()
{
    FServer->close();
    FItems.Clear();
}

bool TTCPDeviceSearch::Active() const { return FServer->state() == QAbstractSocket::BoundState; }

void TTCPDeviceSearch::ReadPendingDatagrams()
{
    // Qt may not signal again while a datagram waits unread, so the queue is emptied on each
    // signal.
    while (FServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FServer->receiveDatagram();
        if (datagram.isValid())
            HandleDatagram(datagram.data(), datagram.senderAddress());
    }
}

void TTCPDeviceSearch::HandleDatagram(const QByteArray &ADatagram, const QHostAddress &ASender)
{
    const std::optional<TAnnouncement> a = ParseAnnouncement(ADatagram);
    if (!a)
        return;
    // Only a register speaking for itself is listed.
    const QHostAddress announced(a->IP.trimmed());
    if (announced.isNull() || !announced.isEqual(ASender, QHostAddress::ConvertV4MappedToIPv4))
        return;
    // A port no connection can use would only list a register the wizard cannot reach.
    if (a->Port < 1 || a->Port > 65535)
        return;
    if (TTCPSearchItem *known = FItems.FindBySerial(a->Serial)) {
        if (known->IP == a->IP && known->Port == a->Port)
            return;
        known->IP = a->IP;
        known->Port = a->Port;
        if (OnChanged)
            OnChanged(known);
        return;
    }
    // Tested after the lookup, so a full list still follows address changes of the registers it
    // holds.
    if (FItems.Count() >= MaxItems)
        return;
    TTCPSearchItem *item = FItems.Add();
    item->Serial = a->Serial;
    item->IP = a->IP;
    item->Port = a->Port;
    if (OnFound)
        OnFound(item);
}

} // namespace morwen
