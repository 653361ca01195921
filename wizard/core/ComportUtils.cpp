/*
 * Builds the list of COM ports a search can probe and takes numbers and USB identifiers out of
 * system texts. EnumPorts gathers the machine's ports, or those of a replacement source, appends
 * one entry per emulated register, and passes them all through the same loop that numbers, names
 * and filters them. The replacement source is one static shared by all TSerialPorts objects, so it
 * must be set before EnumPorts is called.
 */
#include "wizard/core/ComportUtils.h"

#include "common/LogFile.h"
#include "kestrel/SerialPortNames.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace morwen {

namespace {

TSerialPorts::TSystemPortsSource &systemSource()
{
    static TSerialPorts::TSystemPortsSource source;
    return source;
}

QList<TSystemPort> machinePorts()
{
    QList<TSystemPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        TSystemPort p;
        p.PortName = info.portName();
        p.Description = info.description();
        // Four hex digits with leading zeros, which ParseVidPid relies on: vendor 0x403 and
        // product 0x6001 give "USB\VID_0403&PID_6001". Without both identifiers the system
        // location stands in, and that normally parses to 0 and 0.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            p.HWStr = QStringLiteral("USB\\VID_%1&PID_%2")
                          .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                          .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'))
                          .toUpper();
        else
            p.HWStr = info.systemLocation();
        ports << p;
    }
    return ports;
}

// Trailing blanks and control characters, as the system's property texts may carry them.
QString trimRight(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).unicode() <= 0x20)
        --n;
    return s.left(n);
}

// Takes the four characters after the key, so "vid_0403&pid_6001" with "vid_" gives 0x0403. The
// found flag reports the key, not a valid number: bad digits return 0 with found still true, and
// ParseVidPid goes on to the product.
quint16 hexAfter(const QString &lower, const QString &key, bool &found)
{
    const qsizetype pos = lower.indexOf(key);
    found = pos >= 0;
    if (!found)
        return 0;
    bool ok = false;
    const uint v = lower.mid(pos + key.size(), 4).toUInt(&ok, 16);
    return ok ? quint16(v) : 0;
}

} // namespace

int ComNumberFromFriendlyName(const QString &AFriendlyName)
{
    if (AFriendlyName.contains(QLatin1String("(LPT")))
        return -1;
    const qsizetype start = AFriendlyName.indexOf(QLatin1String("(COM"));
    if (start < 0)
        return -1;
    const qsizetype from = start + 4;
    const qsizetype end = AFriendlyName.indexOf(QLatin1Char(')'), from);
    if (end < 0)
        return -1;
    const QString digits = AFriendlyName.mid(from, end - from);
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    // toInt alone would accept a sign or a leading blank, so the first character must be a digit:
    // "(COM7)" gives 7, while "(COM+7)" and "(COM)" give -1.
    if (!ok || digits.isEmpty() || !digits.at(0).isDigit())
        return -1;
    return n;
}

void ParseVidPid(const QString &AHWStr, quint16 &AVid, quint16 &APid)
{
    AVid = 0;
    APid = 0;
    const QString lower = AHWStr.toLower();
    bool found = false;
    AVid = hexAfter(lower, QStringLiteral("vid_"), found);
    if (found)
        APid = hexAfter(lower, QStringLiteral("pid_"), found);
}

void TSerialPorts::SetSystemPortsSource(TSystemPortsSource ASource) { systemSource() = std::move(ASource); }

void TSerialPorts::EnumPorts()
{
    TLogFile &log = GlobalLogger();
    log.Debug(QStringLiteral("EnumPorts"));
    // Indexes and references taken from an earlier enumeration are void from here on.
    FList.clear();

    const QList<int> emulated = kestrel::emulatedComNumbers();
    QList<TSystemPort> system = systemSource() ? systemSource()() : machinePorts();
    for (const int com : emulated) {
        TSystemPort p;
        p.Description = QStringLiteral("Эмулятор ККТ");
        p.HWStr = QStringLiteral("KESTREL\\EMULATOR");
        p.PortName = QStringLiteral("COM%1").arg(com); // numbered by its binding, not a device name
        system << p;
    }

    for (const TSystemPort &p : std::as_const(system)) {
        TSerialPortRec rec;
        // The hardware string marks an emulated entry. Its number is read straight from the text
        // after "COM", so "COM12" gives 12, whereas a machine port's name goes through
        // comNumberOfPortName.
        const bool isEmulated = p.HWStr == QLatin1String("KESTREL\\EMULATOR");
        const int com = isEmulated ? p.PortName.mid(3).toInt() : kestrel::comNumberOfPortName(p.PortName);
        if (com < 0)
            continue;
        if (!isEmulated && emulated.contains(com))
            continue;
        const QString description = trimRight(p.Description.isEmpty() ? p.PortName : p.Description);
        // One arg() for both: a "%1" in the system's description is text, not a place.
        rec.FriendlyName = QStringLiteral("%1 (COM%2)").arg(description, QString::number(com));
        // The number is read back from the finished name, so a description that holds "(LPT" gives
        // -1 and the port is left out below.
        rec.ComNumber = ComNumberFromFriendlyName(rec.FriendlyName);
        rec.Name = QStringLiteral("COM%1").arg(rec.ComNumber);
        rec.HWStr = trimRight(p.HWStr);
        if (rec.ComNumber < 0)
            continue;
        FList << rec;
        quint16 vid = 0, pid = 0;
        ParseVidPid(rec.HWStr, vid, pid);
        log.Debug(QStringLiteral("  ") + rec.Name);
        log.Debug(QStringLiteral("  ") + rec.FriendlyName);
        log.Debug(QStringLiteral("  ") + rec.HWStr);
        log.Debug(QStringLiteral("  vid=%1 pid=%2")
                      .arg(QString::number(vid, 16).rightJustified(4, QLatin1Char('0')).toUpper(),
                           QString::number(pid, 16).rightJustified(4, QLatin1Char('0')).toUpper()));
        log.Debug(QStringLiteral("----------------"));
    }
    // Entries with equal numbers keep the order in which they were gathered; IndexOfComNumber
    // returns the first of them.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TSerialPortRec &a, const TSerialPortRec &b) { return a.ComNumber < b.ComNumber; });
}

int TSerialPorts::IndexOfComNumber(int AComNumber) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (FList.at(i).ComNumber == AComNumber)
            return i;
    return -1;
}

} // namespace morwen
