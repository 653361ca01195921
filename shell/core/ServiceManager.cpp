/*
 * Answers whether a systemd service is installed and whether it runs, through blocking D-Bus
 * calls. Both questions go through safeQueryUnit to queryUnit, which resolves the name to a unit
 * object path and then reads its load and active states. An empty optional stands for a failed
 * query, and the public functions turn it into "stopped" or "not installed". Nothing is cached, so
 * each question asks the bus again.
 */
#include "shell/core/ServiceManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>

#include <exception>
#include <optional>

namespace {

const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kUnit = QStringLiteral("org.freedesktop.systemd1.Unit");
// The caller waits on the GUI thread: a bus that does not answer must not hang it.
constexpr int kTimeoutMs = 1000;

std::optional<QVariant> callOne(const QDBusConnection &bus, const QString &path, const QString &iface,
                                const QString &method, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(kSystemd, path, iface, method);
    msg.setArguments(args);
    // The timeout counts per call, and one query makes up to four: GetUnit, LoadUnit and two
    // property reads.
    const QDBusMessage reply = bus.call(msg, QDBus::Block, kTimeoutMs);
    // An error reply, a timeout and a reply without arguments all come back as no value.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

struct UnitState
{
    QString loadState;
    QString activeState;
};

QString unitProperty(const QDBusConnection &bus, const QString &path, const QString &name)
{
    const auto v = callOne(bus, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("Get"), {kUnit, name});
    if (!v)
        return QString();
    // Get answers a variant; the bus hands it over wrapped once more.
    const QVariant inner = v->canConvert<QDBusVariant>() ? v->value<QDBusVariant>().variant() : *v;
    return inner.toString();
}

std::optional<UnitState> queryUnit(const QString &Name)
{
    if (Name.isEmpty())
        return std::nullopt;
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString unitName = Name + QStringLiteral(".service");
    // GetUnit knows loaded units only; LoadUnit also finds one that is installed but idle.
    auto path = callOne(bus, kManagerPath, kManager, QStringLiteral("GetUnit"), {unitName});
    if (!path)
        path = callOne(bus, kManagerPath, kManager, QStringLiteral("LoadUnit"), {unitName});
    if (!path || !path->canConvert<QDBusObjectPath>())
        return std::nullopt;
    const QString unitPath = path->value<QDBusObjectPath>().path();
    if (unitPath.isEmpty())
        return std::nullopt;
    UnitState state;
    state.loadState = unitProperty(bus, unitPath, QStringLiteral("LoadState"));
    // LoadUnit can hand out an object for a name with no unit file, so a path alone does not prove
    // that the service exists; the load state does.
    if (state.loadState.isEmpty() || state.loadState == QLatin1String("not-found"))
        return std::nullopt;
    // A failed read leaves this empty: the unit still counts as installed, but not as running.
    state.activeState = unitProperty(bus, unitPath, QStringLiteral("ActiveState"));
    return state;
}

std::optional<UnitState> safeQueryUnit(const QString &Name)
{
    try {
        return queryUnit(Name);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

int ServiceGetStatus(const QString &Name)
{
    const auto state = safeQueryUnit(Name);
    // Only the exact state "active" is running; "activating" or "failed", for example, reads as
    // stopped.
    return state && state->activeState == QLatin1String("active") ? SERVICE_RUNNING : SERVICE_STOPPED;
}

bool ServiceInstalled(const QString &Name) { return safeQueryUnit(Name).has_value(); }

bool ServiceRunning(const QString &Name) { return ServiceGetStatus(Name) == SERVICE_RUNNING; }
