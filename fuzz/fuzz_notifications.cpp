// Notifications of sold marked goods as the register hands them out: any run of block answers
// joined by the reader, and what it joined written into the notification archive file. The
// reader always ends; a notification joins the archive only with a matching checksum; the file
// holds every record whole and its CRC-32 over the range the reading system sums.

#include "common/Checksums.h"
#include "fuzz/FuzzSupport.h"
#include "pages/fiscal/core/FNNotificationArchive.h"
#include "pages/fiscal/core/NotificationReader.h"
#include "shell/core/UserError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::initApplication();
    fuzz::Input in(data, size);
    TFNNotificationArchive archive(in.text(), in.text(), in.text(), in.byte());
    qint64 recordBytes = 0;
    for (int round = 0; round < 8 && !in.empty(); ++round) {
        QByteArray joined;
        qint64 announced = 0;
        int blocks = 0;
        const auto next = [&] {
            TNotificationBlock b;
            ++blocks;
            if (in.empty())
                b.Code = 8;
            else
                b.Code = in.byte() & 1 ? 8 : 0;
            b.Offset = in.byte() & 3;
            b.Size = in.word();
            b.Number = qint32(in.dword());
            b.Data = in.bytes();
            if (b.Code == 0 && !(joined.isEmpty() && b.Offset != 0)) {
                announced = b.Size;
                joined += b.Data;
            }
            return b;
        };
        qint32 number = 0;
        QByteArray read;
        const TNotificationRead result = ReadNotificationBlocks(next, number, read);
        FUZZ_CHECK(blocks <= int(size) + 1);
        if (result == TNotificationRead::NotAtStart)
            FUZZ_CHECK(read.isEmpty());
        else
            FUZZ_CHECK(read == joined);
        if (result != TNotificationRead::Complete)
            continue;
        FUZZ_CHECK(read.size() >= announced && !read.isEmpty());

        const int before = archive.Count();
        try {
            archive.Add(number, read);
        } catch (const UserError &e) {
            FUZZ_CHECK(e.message().startsWith(QStringLiteral("Notification %1: ").arg(number)));
            FUZZ_CHECK(read.size() > TFNNotificationArchive::MaxNotificationSize
                       || StoredNotificationCRC(read) != NotificationCRC(read));
            return 0; // the caller abandons the archive
        }
        FUZZ_CHECK(archive.Count() == before + 1);
        recordBytes += 4 + read.size();
    }
    if (archive.Count() == 0)
        return 0;
    const QByteArray file = archive.ToBytes();
    FUZZ_CHECK(file.size() == TFNNotificationArchive::HeaderSize + recordBytes);
    QByteArray summed = file;
    summed.replace(370, 5, QByteArray(5, '\0'));
    const quint32 crc = Crc32(summed.left(371) + summed.mid(TFNNotificationArchive::HeaderSize));
    quint32 stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | quint8(file[371 + i]);
    FUZZ_CHECK(stored == crc);
    return 0;
}
