#pragma once
// Reading one whole notification from the FN block by block: the FN archive page and the
// marking-code page read through here.

#include <QByteArray>
#include <QtGlobal>

class TDriver;

enum class TNotificationRead {
    Complete,   // read from its start to its announced size
    NotAtStart, // the FN's read position stands inside a notification
    Incomplete, // the data ended (result 8, or a block that added nothing) before the size
};

// Calls FNReadNotificationBlock until the data reaches or passes NotificationSize. A result
// other than 0 and 8 ends the handler through Check. Number and Data keep what was read.
// The caller holds the driver's lock (a page request does).
TNotificationRead ReadNotification(TDriver &Drv, qint32 &Number, QByteArray &Data);
