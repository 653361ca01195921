#include "pages/fiscal/core/NotificationReader.h"

#include "shell/core/untDriver.h"

TNotificationRead ReadNotification(TDriver &Drv, qint32 &Number, QByteArray &Data)
{
    Data.clear();
    qint64 size = 0;
    for (;;) {
        const int code = Drv.FNReadNotificationBlock();
        if (code == 8)
            return TNotificationRead::Incomplete;
        Drv.Check(code);
        if (Data.isEmpty() && Drv.DataOffset != 0)
            return TNotificationRead::NotAtStart;
        size = Drv.NotificationSize;
        Number = Drv.NotificationNumber;
        const QByteArray block = Drv.DataBlock;
        // A register that keeps answering empty blocks would hold the reader for ever.
        if (block.isEmpty())
            return TNotificationRead::Incomplete;
        Data += block;
        if (Data.size() >= size)
            return TNotificationRead::Complete;
    }
}
