/*
 * Turns the print-server commands of a driver object into a change of its link type or the release
 * of port locks. A connection is only a name check: the computer name in the driver is looked for
 * in a list built afresh from this machine and the settings. Nothing is kept here between calls,
 * as the state lives in the driver object and in the port locks.
 */
#include "kestrel/emulator/EmuPrintServer.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuPorts.h"

#include <QHostInfo>
#include <QSettings>

namespace kestrel::emu {

namespace {

constexpr int LocalLink = 0;
constexpr int ServerLink = 1;

bool knownServer(const QString &name)
{
    // Spaces around the name and letter case don't count, so " LocalHost " matches; a blank name
    // matches nothing.
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const QString &known : printServerNames())
        if (known.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList printServerNames()
{
    QStringList names{QStringLiteral("localhost"), QHostInfo::localHostName()};
    const QStringList stored = storedSetting(QStringLiteral("PrintServer/Names")).toStringList();
    for (const QString &name : stored)
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    return names;
}

int printServerOperation(TKestrel &drv, kestrel::Op op)
{
    int code = rc::Ok;
    switch (op) {
    case Op::ServerConnect:
        // An unknown name is no server at all: answered at once, no lookup on the network.
        if (!knownServer(drv.get<QString>(Prop::ComputerName)))
            code = rc::NoLink;
        else
            drv.set<int>(Prop::ConnectionType, ServerLink);
        break;
    case Op::ServerDisconnect:
        drv.set<int>(Prop::ConnectionType, LocalLink);
        break;
    case Op::AdminUnlockPort: {
        const int com = drv.get<int>(Prop::ComNumber);
        if (!validComNumber(com))
            code = rc::BadParams;
        else
            breakPortLock(com);
        break;
    }
    case Op::AdminUnlockPorts:
        breakAllPortLocks();
        break;
    default:
        code = rc::Unsupported;
        break;
    }
    // Recorded after the switch, so refused operations appear too, with their result code.
    Control::record({QStringLiteral("server"), QString::fromLatin1(opInfo(op).name),
                     drv.get<QString>(Prop::ComputerName), code});
    return code;
}

} // namespace kestrel::emu
