#pragma once
// Linux serial ports have no COM numbers, while the driver and its callers speak of COM<n>.
// The numbers are derived from the device name so they stay the same from run to run:
// ttyS<k> is COM<k+1>, USB adapters (ttyUSB<k>) start at COM101 and modems (ttyACM<k>) at
// COM201. Emulated registers keep the number they were bound to.

#include <QList>
#include <QString>

namespace kestrel {

constexpr int ComRangeUsb = 100;
constexpr int ComRangeAcm = 200;
// Each kind of port holds at most this many numbers.
constexpr int ComRangeSize = 100;

// The COM number of a port name such as "ttyUSB0" or "/dev/ttyS3"; -1 for other ports.
int comNumberOfPortName(const QString &portName);
// The port name (without "/dev/") of a COM number; empty when no kind of port has it.
QString portNameOfComNumber(int comNumber);
// The device path of a COM number ("/dev/ttyUSB0"); empty when no kind of port has it.
QString devicePathOfComNumber(int comNumber);

// COM numbers at which the driver reaches an emulated register (at any rate), ascending.
// Searches list these beside the machine's ports.
QList<int> emulatedComNumbers();

} // namespace kestrel
