#pragma once
// The FN's queue of notifications about sold marked goods: each closed receipt with accepted
// marking codes adds one; they are read out block by block and leave the queue when the reader
// confirms them, oldest first. For the modules that close receipts and for tests.

#include "kestrel/KestrelTypes.h"
#include "kestrel/emulator/EmuControl.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrel::emu::notify {

// The notification of a closed receipt and the codes it sold: two format bytes, the checksum
// of the rest, then the document number, its time and each code with its length. Numbers
// start at 1 and are never reused. Call inside the closing operation's transaction; a receipt
// without codes adds nothing (returns 0).
quint32 addFromClosedReceipt(Device &dev, const QList<QByteArray> &codes, quint32 documentNumber);

// The size of the oldest queued notification (0 for none), and how full the storage is in percent.
int currentSize(Device &dev);
int fillPercentage(Device &dev);

// A notification's data from its format bytes and body, the checksum in bytes 2-3 computed.
QByteArray notificationData(const QByteArray &body);

// Test control (default: the main register).
// Queues a notification of this body; with badChecksum its bytes 2-3 do not match. Returns its number.
quint32 seedNotification(const QByteArray &body, bool badChecksum = false, const QString &deviceId = MainDevice);
// Bytes FNReadNotificationBlock gives at most (default 256).
void setBlockSize(int bytes, const QString &deviceId = MainDevice);
// Size of the notification storage the fill percentage is taken of (default 65536 bytes).
void setStorageCapacity(int bytes, const QString &deviceId = MainDevice);
// The queued (unconfirmed) notifications' numbers, oldest first, and one's data.
QList<quint32> queued(const QString &deviceId = MainDevice);
QByteArray data(quint32 number, const QString &deviceId = MainDevice);

} // namespace kestrel::emu::notify
