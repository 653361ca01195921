/*
 * Collects one notification by pulling blocks until their total length reaches the announced size.
 * The joining loop knows only a callback, while ReadNotification supplies one that calls the
 * driver and copies its output properties after each successful call. The size is taken from the
 * newest block, and 300 announced bytes in blocks of 200 and 100 end the loop on the second.
 */
#include "pages/fiscal/core/NotificationReader.h"

#include "shell/core/untDriver.h"

TNotificationRead ReadNotificationBlocks(const std::function<TNotificationBlock()> &NextBlock, qint32 &Number,
                                         QByteArray &Data)
{
    Data.clear();
    for (;;) {
        const TNotificationBlock block = NextBlock();
        if (block.Code != 0)
            return TNotificationRead::Incomplete;
        // Data is empty only before the first block is added, so only that block's offset is
        // tested. Number is left unchanged on this exit.
        if (Data.isEmpty() && block.Offset != 0)
            return TNotificationRead::NotAtStart;
        Number = block.Number;
        // A register that keeps answering empty blocks would hold the reader for ever.
        if (block.Data.isEmpty())
            return TNotificationRead::Incomplete;
        Data += block.Data;
        if (Data.size() >= block.Size)
            return TNotificationRead::Complete;
    }
}

TNotificationRead ReadNotification(TDriver &Drv, qint32 &Number, QByteArray &Data)
{
    return ReadNotificationBlocks(
        [&Drv] {
            TNotificationBlock b;
            b.Code = Drv.FNReadNotificationBlock();
            // Returned ahead of Check so that the end of data reaches the joining loop as a result
            // and not as an error.
            if (b.Code == 8)
                return b;
            Drv.Check(b.Code);
            b.Offset = Drv.DataOffset;
            b.Size = Drv.NotificationSize;
            b.Number = Drv.NotificationNumber;
            b.Data = Drv.DataBlock;
            return b;
        },
        Number, Data);
}
