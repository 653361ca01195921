#include "kestrel/emulator/EmuPorts.h"

#include "common/PrivateFile.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/ResultCodes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QSettings>
#include <QUdpSocket>
#include <atomic>

namespace kestrel::emu {

namespace {

struct PortLocks
{
    QMutex mutex;
    QHash<int, const TKestrel *> owners; // COM number -> object holding it
    // The lock file of each port this process holds, so other processes see it busy.
    QHash<int, std::shared_ptr<QLockFile>> files;
};

PortLocks &locks()
{
    static PortLocks l;
    return l;
}

QString portId(int com) { return QStringLiteral("COM%1").arg(com); }

// Takes the port's lock file for this process; false when another process holds it. Without
// a private runtime folder the port is shared within this process only: refusing it for ever
// would be worse.
bool lockFileFor(PortLocks &l, int com)
{
    if (l.files.contains(com))
        return true;
    const QString name = portLockFileName(com);
    if (name.isEmpty() || !MakePrivateFolder(QFileInfo(name).path(), 1))
        return true;
    auto file = std::make_shared<QLockFile>(name);
    file->setStaleLockTime(0); // only a lock left by a dead process is stale
    if (!file->tryLock(0))
        return false;
    l.files.insert(com, file);
    return true;
}

} // namespace

QString portLockFileName(int comNumber)
{
    // The user's private runtime folder, never a shared temporary one: another user could
    // otherwise hold or break the lock. Ports are per register folder, as the registers are.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    const QByteArray folder =
        QCryptographicHash::hash(Control::dataFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return runtime + QStringLiteral("/kestrel-ports/") + QString::fromLatin1(folder) + QLatin1Char('-') + portId(comNumber)
           + QStringLiteral(".lock");
}

int portOperation(TKestrel &drv, kestrel::Op op)
{
    const int com = drv.get<int>(Prop::ComNumber);
    if (!validComNumber(com))
        return rc::BadParams;
    if (drv.get<int>(Prop::ConnectionType) != 0)
        return rc::Ok; // nothing to lock on a network link
    if (op == kestrel::Op::UnlockPort) {
        PortLocks &l = locks();
        QMutexLocker lock(&l.mutex);
        if (l.owners.value(com) == &drv) {
            l.owners.remove(com);
            l.files.remove(com);
        }
        return rc::Ok;
    }
    if (!Control::serialPorts().contains(com))
        return rc::NoLink;
    if (const int ms = Control::latency(); ms > 0)
        QThread::msleep(ulong(ms));
    int code = rc::Ok;
    {
        PortLocks &l = locks();
        QMutexLocker lock(&l.mutex);
        const TKestrel *owner = l.owners.value(com);
        if ((owner && owner != &drv) || !lockFileFor(l, com))
            code = rc::PortBusy;
        else
            l.owners.insert(com, &drv);
    }
    Control::record({portId(com), QString::fromLatin1(opInfo(op).name), QString(), code});
    return code;
}

void releasePorts(const TKestrel *drv)
{
    PortLocks &l = locks();
    QMutexLocker lock(&l.mutex);
    for (auto it = l.owners.begin(); it != l.owners.end();) {
        if (it.value() == drv) {
            l.files.remove(it.key());
            it = l.owners.erase(it);
        } else {
            ++it;
        }
    }
}

void releaseAllPorts()
{
    PortLocks &l = locks();
    QMutexLocker lock(&l.mutex);
    l.owners.clear();
    l.files.clear();
}

void breakPortLock(int comNumber)
{
    PortLocks &l = locks();
    QMutexLocker lock(&l.mutex);
    l.owners.remove(comNumber);
    l.files.remove(comNumber); // our own lock file goes with its QLockFile
    const QString name = portLockFileName(comNumber);
    if (!name.isEmpty())
        QFile::remove(name); // another process's
}

void breakAllPortLocks()
{
    PortLocks &l = locks();
    QMutexLocker lock(&l.mutex);
    l.owners.clear();
    l.files.clear();
    // The other processes' lock files of these registers (only this user's folder is seen).
    const QFileInfo any(portLockFileName(1));
    if (any.fileName().isEmpty())
        return;
    const QString prefix = any.fileName().section(QLatin1Char('-'), 0, 0) + QStringLiteral("-COM");
    QDir folder(any.path());
    for (const QString &name : folder.entryList({prefix + QStringLiteral("*.lock")}, QDir::Files))
        folder.remove(name);
}

bool announce(const QString &serial, const QString &ip, int tcpPort, quint16 udpPort)
{
    const QByteArray datagram = QStringLiteral("SN=%1; IP=%2; port=%3").arg(serial, ip).arg(tcpPort).toLatin1();
    QUdpSocket socket;
    return socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), udpPort) == datagram.size();
}

bool announceMainDevice(quint16 udpPort)
{
    QString serial;
    Control::withDevice(MainDevice, [&serial](Device &d) { serial = d.serialNumber(); });
    return announce(serial, QStringLiteral("127.0.0.1"), MainTcpPort, udpPort);
}

namespace {

Q_LOGGING_CATEGORY(lcAnnounce, "kestrel.announce")

std::atomic<int> g_announceSeconds{0};

// One round of the announcer, on the application's thread. A register whose state cannot be
// read is skipped: an error let out of a timer's slot would reach the event loop (an error box
// every round). The reason is logged once, and again only when it changes.
void announceRound(quint16 udpPort)
{
    static QString lastFailure;
    try {
        announceMainDevice(udpPort);
        lastFailure.clear();
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        if (reason != lastFailure)
            qCWarning(lcAnnounce) << "announcement skipped:" << reason;
        lastFailure = reason;
    }
}

// KESTREL_EMULATOR_ANNOUNCE wins over the stored setting; 0 when neither asks.
int announceSetting()
{
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("KESTREL_EMULATOR_ANNOUNCE", &ok);
    if (!ok)
        seconds = storedSetting(QStringLiteral("Emulator/AnnounceSeconds"), 0).toInt(&ok);
    return ok && seconds >= 1 && seconds <= 3600 ? seconds : 0;
}

} // namespace

void startAnnouncements()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_announceSeconds.load() != 0)
        return;
    const int seconds = announceSetting();
    int expected = 0;
    if (seconds == 0 || !g_announceSeconds.compare_exchange_strong(expected, seconds))
        return;
    bool ok = false;
    const int setPort = storedSetting(QStringLiteral("Emulator/AnnouncePort"), AnnouncePort).toInt(&ok);
    const quint16 udpPort = ok && setPort > 0 && setPort <= 0xFFFF ? quint16(setPort) : AnnouncePort;
    // The timer lives on the application's thread whichever thread made the driver object.
    QMetaObject::invokeMethod(app, [app, seconds, udpPort] {
        auto *timer = new QTimer(app);
        timer->setObjectName(QStringLiteral("kestrelAnnouncer"));
        timer->setInterval(seconds * 1000);
        QObject::connect(timer, &QTimer::timeout, timer, [udpPort] { announceRound(udpPort); });
        timer->start();
        announceRound(udpPort);
    }, Qt::QueuedConnection);
}

int announceSeconds() { return g_announceSeconds.load(); }

} // namespace kestrel::emu
