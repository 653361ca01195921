#pragma once
// State of a system service, asked of systemd over the system D-Bus (unit "<Name>.service").
// No bus, no systemd, no such unit or any failure of the query reads as a stopped, not installed
// service; nothing here raises.

#include <QString>

// Service states as the service manager reports them.
enum : int { SERVICE_STOPPED = 1, SERVICE_RUNNING = 4 };

// SERVICE_RUNNING when the unit is active, otherwise SERVICE_STOPPED.
int ServiceGetStatus(const QString &Name);
// True when a unit of that name exists.
bool ServiceInstalled(const QString &Name);
bool ServiceRunning(const QString &Name);
