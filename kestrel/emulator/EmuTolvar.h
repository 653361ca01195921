#pragma once
// The payment service the register's driver reaches, simulated with no network: payments
// with their server and client IDs, sum, status and refunded amount, and the cash-register
// links it has issued.

#include <QList>

namespace kestrel::emu {
class Device;
}

namespace kestrel::emu::tolvar {

// Status of a payment: 1 new ... 9 being refunded; 4, 5, 6 and 8 are final.
enum Status { New = 1, Created = 2, InProgress = 3, Paid = 4, Failed = 5, Cancelled = 6,
              PartlyRefunded = 7, Refunded = 8, Refunding = 9 };
bool isFinal(int status);

// The statuses a payment takes at its first, second ... status query (the last one stays).
// Default: 2, 3, 4.
void setStatusCourse(Device &dev, const QList<int> &course);

} // namespace kestrel::emu::tolvar
