// Morwen's reading of port texts: the USB identifiers in a hardware text, the COM number in a
// port's friendly name, the port list built from the system's ports, and the register's TCP
// port typed by the user. Identifiers written as the port list writes them read back; four hex
// digits after "VID_" or "PID_" are read as they stand; every system port with a COM number is
// listed under it; a TCP port is taken exactly when it is a plain decimal from 1 to 65535.

#include "fuzz/FuzzSupport.h"
#include "kestrel/SerialPortNames.h"
#include "wizard/core/ComportUtils.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/NetSettings.h"

#include <QRegularExpression>

using namespace morwen;

namespace {

// The value of the four characters after the first key in the text, when they are hex digits.
std::optional<quint16> fourHexAfter(const QString &lower, QLatin1String key)
{
    const qsizetype at = lower.indexOf(key);
    if (at < 0 || at + key.size() + 4 > lower.size())
        return std::nullopt;
    quint16 v = 0;
    for (qsizetype i = at + key.size(); i < at + key.size() + 4; ++i) {
        const char16_t c = lower.at(i).unicode();
        const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        v = quint16(v * 16 + digit);
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const quint16 vid = in.word();
    const quint16 pid = in.word();
    const QString text = QString::fromUtf8(in.rest());
    const QString lower = text.toLower();

    quint16 v = 1, p = 1;
    ParseVidPid(text, v, p);
    if (!lower.contains(QLatin1String("vid_")))
        FUZZ_CHECK(v == 0 && p == 0);
    else if (!lower.contains(QLatin1String("pid_")))
        FUZZ_CHECK(p == 0);
    if (const std::optional<quint16> exact = fourHexAfter(lower, QLatin1String("vid_")))
        FUZZ_CHECK(v == *exact);
    if (const std::optional<quint16> exact = fourHexAfter(lower, QLatin1String("pid_")); exact && lower.contains(QLatin1String("vid_")))
        FUZZ_CHECK(p == *exact);

    // As the port list writes a USB adapter's identifiers, after the system's other text.
    if (!lower.contains(QLatin1String("vid_")) && !lower.contains(QLatin1String("pid_"))) {
        const QString written = text + QStringLiteral("USB\\VID_%1&PID_%2")
                                           .arg(vid, 4, 16, QLatin1Char('0'))
                                           .arg(pid, 4, 16, QLatin1Char('0'))
                                           .toUpper();
        ParseVidPid(written, v, p);
        FUZZ_CHECK(v == vid && p == pid);
    }

    // The port list from system ports named by the input: each with a COM number that no
    // emulated register has is listed under that number, its friendly name ending in it (unless
    // its description itself holds "(COM" or "(LPT", which the friendly name's reading takes).
    const QStringList parts = text.split(u'|');
    QList<TSystemPort> system;
    for (qsizetype i = 0; i + 1 < parts.size() && system.size() < 4; i += 2)
        system << TSystemPort{parts[i], parts[i + 1], text};
    TSerialPorts::SetSystemPortsSource([&system] { return system; });
    TSerialPorts ports;
    ports.EnumPorts();
    TSerialPorts::SetSystemPortsSource({});
    for (const TSystemPort &s : std::as_const(system)) {
        const int com = kestrel::comNumberOfPortName(s.PortName);
        if (com < 0 || kestrel::emulatedComNumbers().contains(com) || s.Description.contains(QLatin1String("(COM")) || s.Description.contains(QLatin1String("(LPT")))
            continue;
        // Another port's description may name this number too: one of the records is this port.
        FUZZ_CHECK(ports.IndexOfComNumber(com) >= 0);
        const auto listed = std::find_if(ports.Items().cbegin(), ports.Items().cend(), [com](const TSerialPortRec &r) {
            return r.ComNumber == com && r.FriendlyName.endsWith(QStringLiteral("(COM%1)").arg(com));
        });
        FUZZ_CHECK(listed != ports.Items().cend());
        FUZZ_CHECK(listed->Name == QStringLiteral("COM%1").arg(com));
    }
    for (int i = 1; i < ports.Count(); ++i)
        FUZZ_CHECK(ports[i - 1].ComNumber <= ports[i].ComNumber);

    // The TCP port: blanks around, a sign and leading zeros allowed, nothing else. (Qt's number
    // reading ends at a NUL, so the text here ends there too.)
    static const QRegularExpression decimal(QStringLiteral("^\\+?0*([0-9]{1,5})$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = decimal.match(trimmed.left(trimmed.indexOf(QChar(0))).trimmed());
    const int plain = m.hasMatch() ? m.captured(1).toInt() : 0;
    try {
        const int port = ParsePort(text);
        FUZZ_CHECK(port == plain && port >= 1 && port <= 65535);
    } catch (const EWizardError &e) {
        FUZZ_CHECK(plain < 1 || plain > 65535);
        FUZZ_CHECK(e.message() == QStringLiteral("Введите порт ККТ (число от 1 до 65535)"));
    }
    if (vid >= 1)
        FUZZ_CHECK(ParsePort(QStringLiteral(" %1 ").arg(vid)) == vid);
    return 0;
}
