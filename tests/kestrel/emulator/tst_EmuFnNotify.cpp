// The emulated FN's notification queue, its archive export and its document reading, through
// the driver as the pages call them.

#include "support/DriverTest.h"
#include "support/FnFixture.h"

#include "common/Checksums.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnNotify.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;
using emu::Control;
namespace notify = kestrel::emu::notify;

namespace {

// Joins bytes 0 and 1 with everything from byte 4 on and leaves out bytes 2 and 3, where the
// notification stores the checksum itself, low byte first. For a 10-byte notification the sum runs
// over bytes 0, 1 and 4 to 9.
quint16 checksumOf(const QByteArray &data) { return Crc16Msb(data.left(2) + data.mid(4)); }

} // namespace

// The slots depend on a fresh emulator for each test: readBlocksAndConfirm and
// markedSaleAddsNotification both expect their first notification to be number 1, although numbers
// are not reused within a run of the queue.
class TestEmuFnNotify : public DriverTest
{
    Q_OBJECT

    // A receipt of one item; with a code, tag 1162 is bound to the item.
    void sell(const QByteArray &code)
    {
        // A failing QCOMPARE in this helper marks the test as failed but returns from the helper
        // alone, so the calling slot carries on with whatever documents exist by then.
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Товар"), 100, 1, 1), 0);
        if (!code.isEmpty()) {
            // The tag has to be sent after the item is registered and before the receipt is
            // closed, as it attaches to the item of the open receipt.
            drv.TLVData = tlv(1162, code);
            QCOMPARE(drv.FNSendTLVOperation(), 0);
        }
        QCOMPARE(closeFnReceipt(drv, 100, 0), 0);
    }

private Q_SLOTS:
    void emptyQueue()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(drv.FNReadNotificationBlock(), int(rc::FnWrongState)); // nothing begun
        QCOMPARE(drv.FNBeginReadNotifications(), 0);
        QCOMPARE(drv.NotificationCount.value(), 0);
        QCOMPARE(drv.NotificationNumber.value(), 0);
        // Once reading has begun, an empty queue answers with "no data"; before that the same call
        // answered with "wrong state". Callers can tell a missing begin from an empty queue.
        QCOMPARE(drv.FNReadNotificationBlock(), int(rc::FnNoData));
        QCOMPARE(drv.FNGetKMServerExchangeStatus(), 0);
        QCOMPARE(drv.MessageState.value(), 0);
        QCOMPARE(drv.MessageCount.value(), 0);
        QCOMPARE(drv.MessageNumber.value(), 0);
        QVERIFY(drv.Date.value().isZero());
        QVERIFY(drv.Time.value().isZero());
        QCOMPARE(drv.FreeMemorySize.value(), 0);
    }

    // Blocks of the set size, the position kept between calls and across driver objects, the
    // checksum over the bytes as given, the oldest confirmed only and numbers never reused.
    void readBlocksAndConfirm()
    {
        // With blocks of 4 bytes the 10-byte notification below splits into 4 + 4 + 2, at offsets
        // 0, 4 and 8, so a short last block is covered as well.
        notify::setBlockSize(4);
        const quint32 first = notify::seedNotification(QByteArray::fromHex("DEADBEEF80FF"));
        const quint32 second = notify::seedNotification(QByteArray::fromHex("01"));
        QCOMPARE(first, 1u);
        QCOMPARE(second, 2u);
        const QByteArray data = notify::data(first);
        // The 6 seeded bytes plus a header of 4, whose bytes 2 and 3 hold the checksum.
        QCOMPARE(data.size(), 10);

        TKestrel &drv = *m_drv;
        QCOMPARE(drv.FNBeginReadNotifications(), 0);
        QCOMPARE(drv.NotificationCount.value(), 2);
        QCOMPARE(drv.NotificationNumber.value(), 1);
        QCOMPARE(drv.NotificationSize.value(), 10);
        QByteArray joined;
        // Stops after 8 of the 10 bytes on purpose: the last block is left for the second driver
        // object, which shows that the position is kept in the emulated device and not in the
        // driver object.
        for (int offset : {0, 4}) {
            QCOMPARE(drv.FNReadNotificationBlock(), 0);
            QCOMPARE(drv.DataOffset.value(), offset);
            joined += drv.DataBlock.value();
        }
        TKestrel other; // another page's driver object continues where this one stopped
        QCOMPARE(other.FNGetKMServerExchangeStatus(), 0);
        // State 1 stands while blocks are still to be read; it becomes 2 once the last block is
        // out and the notification waits for its confirmation.
        QCOMPARE(other.MessageState.value(), 1);
        QCOMPARE(other.FNReadNotificationBlock(), 0);
        QCOMPARE(other.DataOffset.value(), 8);
        joined += other.DataBlock.value();
        QCOMPARE(joined, data);
        QCOMPARE(other.FNGetKMServerExchangeStatus(), 0);
        QCOMPARE(other.MessageState.value(), 2);
        QCOMPARE(other.MessageNumber.value(), 1);
        QVERIFY(!other.Date.value().isZero());

        drv.NotificationNumber = 2;
        // The checksum of number 2 is the right one, so the refusal can come from the order alone.
        drv.CheckSum = checksumOf(notify::data(2));
        QCOMPARE(drv.FNConfirmNotificationRead(), int(rc::FnWrongState)); // not the oldest
        drv.NotificationNumber = 1;
        // Flipping the lowest bit gives a checksum that is certain to differ. The refusal must
        // leave the notification queued, or the correct confirmation that follows would fail.
        drv.CheckSum = checksumOf(data) ^ 1;
        QCOMPARE(drv.FNConfirmNotificationRead(), int(rc::FnBadParams));
        drv.CheckSum = checksumOf(data);
        QCOMPARE(drv.FNConfirmNotificationRead(), 0);
        QCOMPARE(notify::queued(), QList<quint32>{2});
        QCOMPARE(drv.FNConfirmNotificationRead(), int(rc::FnWrongState)); // already gone

        // Number 1 is gone from the queue, yet the next notification gets 3 and not the freed
        // number.
        QCOMPARE(notify::seedNotification("x"), 3u);
        drv.NotificationNumber = 2;
        drv.CheckSum = checksumOf(notify::data(2));
        // No block of notification 2 has been read here, nor of 3 below; being the oldest and
        // having a matching checksum is enough for the confirmation.
        QCOMPARE(drv.FNConfirmNotificationRead(), 0);
        drv.NotificationNumber = 3;
        drv.CheckSum = checksumOf(notify::data(3));
        QCOMPARE(drv.FNConfirmNotificationRead(), 0);
        // The queue is empty at this point, so the next number cannot come from the queue's
        // contents and must be counted separately.
        QCOMPARE(notify::seedNotification("y"), 4u);
    }

    void badChecksumSeed()
    {
        const quint32 n = notify::seedNotification(QByteArray::fromHex("0102"), true);
        const QByteArray data = notify::data(n);
        // The shift binds tighter than the "or", so byte 3 becomes the high half of the stored
        // checksum. It must differ from the computed one because the seed asked for a bad
        // checksum.
        QVERIFY(quint16(quint8(data[2]) | quint8(data[3]) << 8) != checksumOf(data));
    }

    void fillPercentage()
    {
        // A capacity of 100 makes bytes and percent the same figure. The stored size includes the
        // 4-byte header: 56 + 4 = 60, then 26 + 4 more make 90.
        notify::setStorageCapacity(100);
        notify::seedNotification(QByteArray(56, 'a')); // 60 bytes
        TKestrel &drv = *m_drv;
        QCOMPARE(drv.FNGetKMServerExchangeStatus(), 0);
        // The value follows the filled share: 60 of 100 bytes used reads as 60, and emptyQueue
        // expects 0.
        QCOMPARE(drv.FreeMemorySize.value(), 60);
        QCOMPARE(drv.FNGetMarkingCodeWorkStatus(), 0);
        QCOMPARE(drv.MCStorageSize.value(), 1);
        QCOMPARE(drv.MessageCount.value(), 1);
        notify::seedNotification(QByteArray(26, 'a')); // 90 bytes
        QCOMPARE(drv.FNGetMarkingCodeWorkStatus(), 0);
        // The storage level is a step and not a percentage: 1 at 60 % filled, 3 at 90 %.
        QCOMPARE(drv.MCStorageSize.value(), 3);
        QCOMPARE(drv.MessageCount.value(), 2);
    }

    void closedReceiptNotification()
    {
        EmulatorFixture::setSerial(QStringLiteral("12345"));
        registerAndOpenShift(*m_drv);
        // The literal is split after \x1d because a hex escape takes in all hex digits that
        // follow; unsplit, the "93abcd" would become part of the escape.
        const QByteArray code("0104600439931256215Np7fM\x1d" "93abcd");
        quint32 number = 0;
        Control::withDevice(emu::MainDevice, [&](emu::Device &dev) {
            number = notify::addFromClosedReceipt(dev, {code}, 5);
            // A receipt without codes queues nothing and returns 0, which no real notification in
            // these tests has as its number.
            QCOMPARE(notify::addFromClosedReceipt(dev, {}, 6), 0u);
        });
        const QByteArray data = notify::data(number);
        QCOMPARE(quint16(quint8(data[2]) | quint8(data[3]) << 8), checksumOf(data));
        // Bytes 4 to 7 carry the document number, low byte first: 5 becomes 05 00 00 00.
        QCOMPARE(data.mid(4, 4), QByteArray::fromHex("05000000"));
        QVERIFY(data.endsWith(code));
    }

    // Check, accept, sell, close: the closing queues one notification carrying the code; while
    // the receipt is open the FN reports the notification being formed.
    void markedSaleAddsNotification()
    {
        TKestrel &drv = *m_drv;
        Control::setTableValue(17, 1, 17, 4);
        registerAndOpenShift(drv);
        const QString code = QStringLiteral("010460123456789321ABCDEFGHIJKLMN") + QChar(0x1D) + QStringLiteral("93XyZ1");
        // The code is checked and accepted before the receipt is opened; the sale then finds it
        // waiting.
        acceptMarkingCode(drv, code);
        QCOMPARE(openSaleWithItem(drv, 100), 0);
        QCOMPARE(drv.FNGetMarkingCodeWorkStatus(), 0);
        QCOMPARE(drv.MCNotificationStatus.value(), 1);
        QCOMPARE(drv.MCRealizationCount.value(), 1);
        QCOMPARE(drv.MCCheckStatus.value(), 1);
        // The notification is still being formed, so the queue stays empty until the receipt
        // closes.
        QCOMPARE(drv.MessageCount.value(), 0);

        drv.Summ1 = Currency::fromDouble(1000);
        QCOMPARE(drv.FNCloseCheckEx(), 0);
        // Kept as a 32-bit variable because its raw memory is compared with bytes 4 to 7 below.
        const quint32 document = quint32(drv.DocumentNumber.value());
        QCOMPARE(notify::queued(), QList<quint32>{1});
        const QByteArray data = notify::data(1);
        QCOMPARE(quint16(quint8(data[2]) | quint8(data[3]) << 8), checksumOf(data));
        QCOMPARE(data.mid(4, 4), QByteArray::fromRawData(reinterpret_cast<const char *>(&document), 4));
        QVERIFY(data.endsWith(code.toLatin1()));
        QCOMPARE(drv.FNGetMarkingCodeWorkStatus(), 0);
        QCOMPARE(drv.MCNotificationStatus.value(), 0);
        QCOMPARE(drv.MessageCount.value(), 1);

        // A receipt without codes adds none.
        QCOMPARE(openSaleWithItem(drv, 50), 0);
        drv.Summ1 = Currency::fromDouble(1000);
        QCOMPARE(drv.FNCloseCheckEx(), 0);
        QCOMPARE(notify::queued().size(), 1);
    }

    void archiveItemsAndFile_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("markingOnly");
        QTest::addColumn<int>("documents");
        // Setting up makes documents 1 and 2, the coded receipt is 3 and the plain one 4. Starting
        // from 2 gives three documents; with marking only, document 3 alone remains.
        QTest::newRow("binary, all") << 0 << false << 3;
        QTest::newRow("binary, marking only") << 0 << true << 1;
        QTest::newRow("text, all") << 1 << false << 3;
        QTest::newRow("text, marking only") << 1 << true << 1;
    }
    void archiveItemsAndFile()
    {
        QFETCH(int, type);
        QFETCH(bool, markingOnly);
        QFETCH(int, documents);
        EmulatorFixture::setSerial(QStringLiteral("12345"));
        registerAndOpenShift(*m_drv); // documents 1 and 2
        sell(QByteArray("CODE-1"));   // 3
        sell(QByteArray());           // 4
        TKestrel &drv = *m_drv;
        // Document 1 is left out on purpose, so that a start number that is ignored would show in
        // the count and in the first record.
        drv.DocumentNumber = 2;
        QCOMPARE(drv.FNReadArchiveItem(), int(rc::FnWrongState));
        QCOMPARE(drv.FNBeginReadArchive(), 0);
        for (int n : {2, 3, 4}) {
            drv.DocumentNumber = n;
            QCOMPARE(drv.FNReadArchiveItem(), 0);
        }
        drv.DocumentNumber = 99;
        QCOMPARE(drv.FNReadArchiveItem(), int(rc::FnNoData));

        QTemporaryDir dir;
        drv.FileName = dir.filePath(QStringLiteral("a.crpt"));
        drv.FNArchiveType = type;
        drv.MarkingOnly = markingOnly;
        // The test last set DocumentNumber to 99, yet the file is expected to start at 2, the
        // number in force when FNBeginReadArchive was called.
        QCOMPARE(drv.FNSaveArchive(), 0);
        QFile f(drv.FileName.value());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        if (type == 0) {
            QVERIFY(file.startsWith("KFNARC\x01\x00"));
            QCOMPARE(file.mid(8, 16), QByteArray("9999078900012345"));
            // Byte 24 holds the low byte of the document count, and the first record's number
            // starts at byte 28, low byte first.
            QCOMPARE(quint8(file[24]), quint8(documents));
            QCOMPARE(file.mid(28, 4), QByteArray::fromHex(markingOnly ? "03000000" : "02000000"));
        } else {
            const QString text = QString::fromUtf8(file);
            QCOMPARE(text.count(QStringLiteral("ФД №")), documents);
            // True for both text rows, since document 3 with its bound code is in the file either
            // way.
            QCOMPARE(text.contains(QStringLiteral("(1162)")), true);
        }

        // The folder does not exist, so the file cannot be created.
        drv.FileName = dir.filePath(QStringLiteral("missing/a.crpt"));
        QCOMPARE(drv.FNSaveArchive(), int(rc::FileError));
        QVERIFY(!QFile::exists(drv.FileName.value()));
    }

    // One top-level tag a call; without a request the reading starts at DocumentNumber and a
    // new number starts it again; after the last tag 8.
    void documentTlv()
    {
        EmulatorFixture::setSerial(QStringLiteral("12345"));
        registerAndOpenShift(*m_drv);
        TKestrel &drv = *m_drv;
        drv.DocumentNumber = 2;
        QCOMPARE(drv.FNRequestFiscalDocumentTLV(), 0);
        QCOMPARE(drv.DocumentType.value(), 2);
        // Taken before the loop, as the sum of the pieces is compared with it. The pieces include
        // their tag and length bytes, so a skipped or repeated tag would break the match.
        const int length = drv.DataLength.value();
        int read = 0, calls = 0;
        while (drv.FNReadFiscalDocumentTLV() == 0) {
            read += drv.TLVData.value().size();
            // Keeps a reading that never reports its end from hanging the test.
            QVERIFY(++calls < 100);
        }
        QCOMPARE(read, length);
        QCOMPARE(drv.FNReadFiscalDocumentTLV(), int(rc::FnNoData)); // the end stays the end

        drv.DocumentNumber = 1; // no request: starts at the first tag of document 1
        QCOMPARE(drv.FNReadFiscalDocumentTLV(), 0);
        // The tag number is stored low byte first: F4 03 is 0x03F4, or 1012.
        QCOMPARE(quint8(drv.TLVData.value()[0]) | quint8(drv.TLVData.value()[1]) << 8, 1012);
        drv.DocumentNumber = 77;
        QCOMPARE(drv.FNReadFiscalDocumentTLV(), int(rc::FnNoData));
        QCOMPARE(drv.FNRequestFiscalDocumentTLV(), int(rc::FnNoData));
    }

    void documentText_data()
    {
        QTest::addColumn<bool>("showTags");
        QTest::addColumn<QString>("line");
        QTest::newRow("with tag numbers") << true << "СМЕНА (1038): 1";
        QTest::newRow("without") << false << "СМЕНА: 1";
    }
    void documentText()
    {
        QFETCH(bool, showTags);
        QFETCH(QString, line);
        EmulatorFixture::setSerial(QStringLiteral("12345"));
        registerAndOpenShift(*m_drv);
        TKestrel &drv = *m_drv;
        drv.RequestDocumentType = 0;
        drv.ShowTagNumber = showTags;
        drv.DocumentNumber = 2;
        QCOMPARE(drv.FNGetDocumentAsString(), 0);
        // Splitting at CR LF gives a list that can be compared line by line with the paper further
        // down.
        const QStringList lines = drv.StringForPrinting.value().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"));
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'|')));

        // Removes whatever registration and shift opening printed, as the comparison below is with
        // the whole paper.
        Control::clearPaper();
        QCOMPARE(drv.FNPrintDocument(), 0);
        QCOMPARE(Control::printedLines(), lines);
        drv.DocumentNumber = 50;
        QCOMPARE(drv.FNPrintDocument(), int(rc::FnNoData));
        QCOMPARE(drv.FNGetDocumentAsString(), int(rc::FnNoData));
    }
};

QTEST_GUILESS_MAIN(TestEmuFnNotify)
#include "tst_EmuFnNotify.moc"
