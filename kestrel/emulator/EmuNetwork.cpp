// Ping: the register reaches the loopback, its OFD server and the hosts the test control
// added; a loopback or OFD ping takes the emulator's latency. Every other host is unreachable.

#include "kestrel/emulator/EmuNetwork.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <optional>

namespace kestrel::emu::network {

namespace {

// Ping cuts its URL down to a bare host with pingHost, then roundTrip looks for that host on the
// loopback, in the added list and at the OFD server, and the time it finds becomes the reply.
// addHost and ofdServer pass their text through the same pingHost, so hosts can be compared as
// plain strings. The added hosts sit as text under one key of the device's key-value area.
const QString HostsKey = QStringLiteral("net.hosts");
constexpr int OfdTableParam = 73;
constexpr int DefaultOfdTable = 19;

bool isHostName(const QString &host)
{
    // Accepts lower case only, so the caller must lower the text first. Each label has 1 to 63
    // characters with no hyphen at either end.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$"));
    return name.match(host).hasMatch();
}

// The added hosts, one "host milliseconds" a line.
QStringList hostLines(Device &dev) { return dev.value(HostsKey).toString().split(u'\n', Qt::SkipEmptyParts); }

std::optional<quint32> addedHostTime(Device &dev, const QString &host)
{
    for (const QString &line : hostLines(dev)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2 && parts[0] == host)
            return parts[1].toUInt();
    }
    return std::nullopt;
}

QString ofdServer(Device &dev)
{
    // The model parameter names the table that holds the server's address; a model without it uses
    // table 19. A missing table gives an empty name, which roundTrip never matches.
    const auto param = dev.modelParam(OfdTableParam);
    const int table = param ? param->toInt() : DefaultOfdTable;
    if (!dev.table(table))
        return QString();
    return pingHost(dev.tableValue(table, 1, 1).toString());
}

// The round trip to host in milliseconds, none when the register cannot reach it.
std::optional<quint32> roundTrip(Device &dev, const QString &host)
{
    const QHostAddress address(host);
    if (host == QLatin1String("localhost") || address.isLoopback())
        return quint32(Control::latency());
    // Looked up before the OFD server, so a time given to addHost for that server replaces the
    // general latency. Loopback hosts have already returned and cannot be overridden.
    if (const auto added = addedHostTime(dev, host))
        return added;
    if (!host.isEmpty() && host == ofdServer(dev))
        return quint32(Control::latency());
    return std::nullopt;
}

int ping(Call &c)
{
    const QString url = c.getText(Prop::URL);
    // Put in the request as given, before the check, so a rejected URL is still in it.
    c.putBytes(url.toUtf8());
    const QString host = pingHost(url);
    c.note("Host", host);
    if (host.isEmpty())
        return rc::BadParams;
    const auto time = roundTrip(c.dev, host);
    if (!time)
        return rc::HostUnreachable;
    c.set<int>(Prop::PingResult, 0);
    c.set<int>(Prop::PingTime, int(*time));
    c.reply32(*time);
    return rc::Ok;
}

} // namespace

QString pingHost(const QString &url)
{
    QString s = url.trimmed();
    if (const qsizetype scheme = s.indexOf(QLatin1String("://")); scheme >= 0)
        s = s.mid(scheme + 3);
    // Without a slash indexOf gives -1, and left(-1) keeps the whole string. The path must go
    // before the user part: in "host/a@b" the "@" would otherwise leave "b" as the host.
    s = s.left(s.indexOf(u'/'));
    s = s.mid(s.lastIndexOf(u'@') + 1);
    if (s.startsWith(u'[')) { // [IPv6]:port
        const qsizetype end = s.indexOf(u']');
        // "[::1]:80" has its bracket at index 4, so mid(1, 3) gives "::1". An unclosed bracket
        // ends as an empty result.
        s = end < 0 ? QString() : s.mid(1, end - 1);
    } else if (s.count(u':') == 1) {
        // Exactly one colon means a port follows; a bare IPv6 address has more and stays whole.
        s = s.left(s.indexOf(u':'));
    }
    s = s.toLower();
    if (s.endsWith(u'.'))
        s.chop(1);
    const QHostAddress address(s);
    // Returns Qt's own spelling of the address, so different spellings of one IPv6 address compare
    // equal.
    if (!address.isNull())
        return address.toString();
    return isHostName(s) ? s : QString();
}

void addHost(const QString &host, quint32 milliseconds, const QString &deviceId)
{
    const QString name = pingHost(host);
    if (name.isEmpty())
        return;
    Control::withDevice(deviceId, [&](Device &dev) {
        QStringList lines = hostLines(dev);
        // Drops the host's earlier line, so adding it again changes its time instead of leaving
        // two entries.
        lines.removeIf([&](const QString &l) { return l.section(u' ', 0, 0) == name; });
        lines << QStringLiteral("%1 %2").arg(name).arg(milliseconds);
        dev.setValue(HostsKey, lines.join(u'\n'));
    });
}

} // namespace kestrel::emu::network

namespace kestrel::emu {

void registerNetworkOps(Engine &e) { e.add(Op::Ping, network::ping); }

} // namespace kestrel::emu
