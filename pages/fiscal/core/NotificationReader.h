#pragma once
// Reading one whole notification from the FN block by block: the FN archive page and the
// marking-code page read through here.

#include <QByteArray>
#include <QtGlobal>
#include <functional>

class TDriver;

enum class TNotificationRead {
    Complete,   // read from its start to its announced size
    NotAtStart, // the FN's read position stands inside a notification
    Incomplete, // the data ended (result 8, or a block that added nothing) before the size
};

// One answer of FNReadNotificationBlock.
struct TNotificationBlock
{
    int Code = 0; // 0 a block, 8 no more data; anything else has ended the reading already
    qint64 Offset = 0;
    qint64 Size = 0;
    qint32 Number = 0;
    QByteArray Data;
};

// Joins blocks until the data reaches or passes the announced size. Number and Data keep what
// was read.
TNotificationRead ReadNotificationBlocks(const std::function<TNotificationBlock()> &NextBlock, qint32 &Number,
                                         QByteArray &Data);

// The same over the driver's FNReadNotificationBlock; a result other than 0 and 8 ends the
// handler through Check. The caller holds the driver's lock (a page request does).
TNotificationRead ReadNotification(TDriver &Drv, qint32 &Number, QByteArray &Data);
