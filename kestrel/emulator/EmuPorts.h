#pragma once
// Serial ports of the emulated registers and their network announcements.
//
// A port exists where a register is bound, at any rate; LockPort opens it for one driver
// object, and another object or another process that tries meanwhile is told the port is busy. UnlockPort,
// Disconnect and the end of the object release it. Ports without a register answer "no
// link" at once.
//
// A register on the network announces itself with a UDP datagram
// "SN=<serial>; IP=<address>; port=<TCP port>"; the emulator sends these only to 127.0.0.1.

#include "kestrel/TKestrel.h"

#include <QString>

namespace kestrel::emu {

// The UDP port announcements go to.
constexpr quint16 AnnouncePort = 16327;

// LockPort and UnlockPort of a driver object; sets nothing but the result.
int portOperation(TKestrel &drv, kestrel::Op op);
// Releases every port the object holds (Disconnect, and the object's end).
void releasePorts(const TKestrel *drv);
// Releases every port (a test's fresh start).
void releaseAllPorts();
// The administrator's unlock: the port's lock goes whoever holds it, an object of this
// process or another process of this user (its lock file is removed).
void breakPortLock(int comNumber);
// The same for every port of these registers.
void breakAllPortLocks();
// COM numbers the driver knows: 1 to 256.
inline bool validComNumber(int comNumber) { return comNumber >= 1 && comNumber <= 256; }
// The lock file that shares a port of these registers between processes (QLockFile), in the
// user's private runtime folder; empty when there is no such folder.
QString portLockFileName(int comNumber);

// Sends one announcement to 127.0.0.1:udpPort. False when the datagram could not be sent.
bool announce(const QString &serial, const QString &ip, int tcpPort, quint16 udpPort = AnnouncePort);
// The main register announces itself at its loopback address.
bool announceMainDevice(quint16 udpPort = AnnouncePort);

// Every driver object calls this when it is made: with KESTREL_EMULATOR_ANNOUNCE, or else the
// driver setting Emulator/AnnounceSeconds, at a number of seconds (1..3600), the main register
// announces itself that often from the application's event loop, to the UDP port of the
// setting Emulator/AnnouncePort (default AnnouncePort). Starts once per process; the timer is
// the application's child "kestrelAnnouncer". A round the register cannot answer (its state
// file unusable) is skipped and logged once.
void startAnnouncements();
// The interval announcements run at; 0 while they have not started.
int announceSeconds();

} // namespace kestrel::emu
