/*
 * Converts between Linux port names and COM numbers in both directions from one table, kKinds,
 * where each prefix owns a block of ComRangeSize numbers beginning at its first, so a new row must
 * not overlap the others.
 */
#include "kestrel/SerialPortNames.h"

#include "kestrel/emulator/EmuControl.h"

namespace kestrel {

namespace {

struct PortKind
{
    const char *prefix;
    int first; // COM number of index 0
};

// Longer prefixes first: "ttyS" would also match "ttyS..." only, but keep the order explicit.
const PortKind kKinds[] = {
    {"ttyUSB", ComRangeUsb + 1},
    {"ttyACM", ComRangeAcm + 1},
    {"ttyS", 1},
};

} // namespace

int comNumberOfPortName(const QString &portName)
{
    QString name = portName;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    for (const PortKind &kind : kKinds) {
        const QLatin1String prefix(kind.prefix);
        if (!name.startsWith(prefix))
            continue;
        const QString digits = name.mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 2)
            return -1;
        bool ok = false;
        const int index = digits.toInt(&ok, 10);
        // toInt() accepts a sign, so "+5" would parse as 5; the isDigit() test turns it away.
        // "ttyUSB4" passes and gives 101 + 4 = 105.
        if (!ok || index < 0 || index >= ComRangeSize || !digits.at(0).isDigit())
            return -1;
        return kind.first + index;
    }
    return -1;
}

QString portNameOfComNumber(int comNumber)
{
    for (const PortKind &kind : kKinds) {
        // The blocks do not overlap, so at most one row matches: 205 gives index 104 for ttyUSB,
        // too large, then 4 for ttyACM.
        const int index = comNumber - kind.first;
        if (index >= 0 && index < ComRangeSize)
            return QLatin1String(kind.prefix) + QString::number(index);
    }
    return QString();
}

QString devicePathOfComNumber(int comNumber)
{
    const QString name = portNameOfComNumber(comNumber);
    return name.isEmpty() ? QString() : QStringLiteral("/dev/") + name;
}

QList<int> emulatedComNumbers() { return emu::Control::serialPorts(); }

} // namespace kestrel
