#pragma once
// The serial ports a search probes: the machine's ports and the emulated registers' ports,
// each with a COM number (see kestrel/SerialPortNames.h) and a friendly name that ends in
// "(COM<n>)".

#include <QList>
#include <QString>
#include <functional>

namespace morwen {

struct TSerialPortRec
{
    QString Name;         // "COM" and the number
    QString FriendlyName;
    QString HWStr;        // hardware identifier, "USB\VID_xxxx&PID_xxxx" for USB adapters
    int ComNumber = -1;
};

// A port as the system describes it.
struct TSystemPort
{
    QString PortName;     // "ttyUSB0"
    QString Description;
    QString HWStr;
};

// -1 when the name holds "(LPT", holds no "(COM", or no decimal number stands between "(COM"
// and the next ")".
int ComNumberFromFriendlyName(const QString &AFriendlyName);
// Vendor and product identifier of "...VID_xxxx&PID_xxxx..." (case-insensitive); both 0 when
// "vid_" is missing, and the product 0 when "pid_" is.
void ParseVidPid(const QString &AHWStr, quint16 &AVid, quint16 &APid);

class TSerialPorts
{
public:
    int Count() const { return int(FList.size()); }
    const TSerialPortRec &operator[](int Index) const { return FList.at(Index); }
    const QList<TSerialPortRec> &Items() const { return FList; }
    void Clear() { FList.clear(); }
    // The machine's ports, then the emulated registers' ports, in COM-number order. A machine
    // port whose number an emulated register has is left out: the driver reaches the register.
    void EnumPorts();
    int IndexOfComNumber(int AComNumber) const;

    // Tests replace the machine's ports (empty function: the real ones).
    using TSystemPortsSource = std::function<QList<TSystemPort>()>;
    static void SetSystemPortsSource(TSystemPortsSource ASource);

private:
    QList<TSerialPortRec> FList;
};

} // namespace morwen
