// The notification archive file byte for byte, the notification checksum and the small
// computations of the FN archive and document pages.

#include "support/ShellFixture.h"

#include "common/Checksums.h"
#include "pages/fiscal/core/FNArchiveUtils.h"
#include "pages/fiscal/core/FNNotificationArchive.h"
#include "shell/core/UserError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bytes 2-3 (E7 8F) hold the notification's own checksum, low byte first, so it reads as 0x8FE7.
// Changing another byte here means recomputing these two, or Add will refuse the data in every
// test that uses it.
const QByteArray kData = QByteArray::fromHex("0100E78FDEADBEEF");

// Builds a fresh archive on each call, so a test can alter or save one without affecting the
// others. The expected bytes in goldenFile depend on these exact arguments.
std::unique_ptr<TFNNotificationArchive> GoldenArchive()
{
    auto a = std::make_unique<TFNNotificationArchive>(QStringLiteral("Tessel: Kestrel 1.2.3"),
                                                      QStringLiteral("0000000001"),
                                                      QStringLiteral("9999078900012345"), 4);
    a->Add(7, kData);
    return a;
}

// Turns a throwing call into a comparable string. An empty result means nothing was thrown, which
// is why some tests only check isEmpty(). Exceptions of other types pass through and fail the
// test.
QString ErrorOf(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const UserError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// Pins the archive format to literal bytes and offsets, so a change of layout, checksum range or
// rounding shows up as a failed comparison. QtTest runs each private slot as a test and feeds it
// the rows of the slot with the same name plus _data, if there is one.
class tst_FNNotificationArchive : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }

    void crc16()
    {
        // The usual check input for a CRC; the empty input below gives back the starting value
        // 0xFFFF.
        QCOMPARE(CRCCITT16("123456789"), quint16(0x29B1));
        QCOMPARE(CRCCITT16(QByteArray()), quint16(0xFFFF));
        // The notification's own checksum leaves out bytes 2-3 only.
        QCOMPARE(NotificationCRC(kData), quint16(0x8FE7));
        // Removing one of the nine bytes leaves kData with zeros in its checksum field. The result
        // is the same, so the field's content has no influence.
        QCOMPARE(NotificationCRC(QByteArray::fromHex("0100000000DEADBEEF").remove(2, 1)), quint16(0x8FE7));
        // With a single byte there is no checksum field to skip, and the plain CRC comes out.
        QCOMPARE(NotificationCRC(QByteArray::fromHex("01")), CRCCITT16(QByteArray::fromHex("01")));
        QCOMPARE(StoredNotificationCRC(kData), quint16(0x8FE7));
        // Three bytes are too short to hold bytes 2-3 in full, so the stored checksum reads as 0.
        QCOMPARE(StoredNotificationCRC(QByteArray::fromHex("010203")), quint16(0));
    }

    void int2ValueTLV()
    {
        // Values are written low byte first in the requested width: 201 is 0xC9, giving C9 00.
        // Negative numbers keep their two's complement form, so -2 in four bytes is FE FF FF FF.
        QCOMPARE(Int2ValueTLV(2, 201), QByteArray::fromHex("C900"));
        QCOMPARE(Int2ValueTLV(4, -2), QByteArray::fromHex("FEFFFFFF"));
        QCOMPARE(Int2ValueTLV(8, 0x0102030405060708), QByteArray::fromHex("0807060504030201"));
        // Widths outside 1 to 8 are refused, and zero gets the same message as nine.
        QCOMPARE(ErrorOf([] { Int2ValueTLV(9, 1); }), QStringLiteral("to large data"));
        QCOMPARE(ErrorOf([] { Int2ValueTLV(0, 1); }), QStringLiteral("to large data"));
    }

    void goldenFile()
    {
        const QByteArray file = GoldenArchive()->ToBytes();
        // A 375-byte header plus one record: 4 bytes of tag and length, then the 8 bytes of kData.
        QCOMPARE(file.size(), 387);
        QCOMPARE(file.left(5), QByteArray::fromHex("8EE2E7A5E2"));
        QCOMPARE(file.mid(40, 26), QByteArray(26, ' '));
        QCOMPARE(file.mid(66, 21), QByteArray("Tessel: Kestrel 1.2.3"));
        QCOMPARE(file.mid(87, 235), QByteArray(235, ' '));
        QCOMPARE(file.mid(322, 20), QByteArray("0000000001          "));
        QCOMPARE(file.mid(342, 16), QByteArray("9999078900012345"));
        // One byte for the last constructor argument, then three 4-byte numbers: first
        // notification 7, last notification 7, count 1. The final four bytes are the CRC-32, and
        // all are low byte first.
        QCOMPARE(file.mid(358, 17), QByteArray::fromHex("04070000000700000001000000E23D8785"));
        // The record starts with tag 201 (C9 00) and length 8 (08 00), followed by the
        // notification unchanged.
        QCOMPARE(file.mid(375), QByteArray::fromHex("C90008000100E78FDEADBEEF"));
    }

    // The CRC-32 leaves out bytes 370-373: the count's last byte does not count, the records do.
    void crcRange()
    {
        QByteArray file = GoldenArchive()->ToBytes();
        const auto crcOf = [](QByteArray f) {
            f.replace(371, 4, QByteArray(4, '\0'));
            // With the checksum at 371-374 taken as zero, leaving out 370-373 still keeps byte
            // 374. The single zero byte stands for it.
            return Crc32(f.left(370) + QByteArray(1, '\0') + f.mid(375));
        };
        // The cast to quint8 stops a byte above 0x7F from being sign-extended and spoiling the
        // higher bits.
        const quint32 stored = quint32(quint8(file[371])) | quint32(quint8(file[372])) << 8
                               | quint32(quint8(file[373])) << 16 | quint32(quint8(file[374])) << 24;
        QCOMPARE(crcOf(file), stored);
        QByteArray changed = file;
        changed[370] = char(0x55);
        QCOMPARE(crcOf(changed), stored);
        changed = file;
        // Records begin at 375 and their data at 379, so this flips a bit inside the notification
        // itself.
        changed[380] = char(changed[380] ^ 1);
        QVERIFY(crcOf(changed) != stored);
        QCOMPARE(Crc32("123456789"), quint32(0xCBF43926));
    }

    void fieldsCutAndPadded()
    {
        TFNNotificationArchive a(QString(300, QLatin1Char('x')), QStringLiteral("123456789012345678901234"),
                                 QStringLiteral("99990789000123456789"), 0x1234);
        a.Add(3, kData);
        a.Add(9, kData);
        const QByteArray file = a.ToBytes();
        QCOMPARE(file.mid(66, 256), QByteArray(256, 'x'));
        QCOMPARE(file.mid(322, 20), QByteArray("12345678901234567890"));
        QCOMPARE(file.mid(342, 16), QByteArray("9999078900012345"));
        // Only the low byte of 0x1234 is kept, hence 34. Then come first number 3, last number 9
        // and count 2.
        QCOMPARE(file.mid(358, 13), QByteArray::fromHex("34030000000900000002000000"));
        QCOMPARE(file.size(), 375 + 2 * 12);
    }

    void refusals()
    {
        TFNNotificationArchive a(QStringLiteral("p"), QStringLiteral("r"), QStringLiteral("s"), 4);
        QCOMPARE(ErrorOf([&] { a.ToBytes(); }), QStringLiteral("Нет ни одного уведомления"));
        QByteArray bad = kData;
        bad[2] = char(0xE8);
        QCOMPARE(ErrorOf([&] { a.Add(7, bad); }), QStringLiteral("Notification 7: Invalid CRC"));
        QCOMPARE(a.Count(), 1); // stays in the list; the caller abandons the archive

        // Too long for its record: refused with its number, not written with a wrong length.
        TFNNotificationArchive b(QStringLiteral("p"), QStringLiteral("r"), QStringLiteral("s"), 4);
        const auto withCrc = [](int size) {
            QByteArray data(size, '\x11');
            // The checksum can be computed before it is written, because bytes 2-3 do not take
            // part in it.
            const quint16 crc = NotificationCRC(data);
            data[2] = char(crc & 0xFF);
            data[3] = char(crc >> 8);
            return data;
        };
        // 0x10000 is one more than a 2-byte length can hold. Unlike the checksum failure above,
        // this refusal leaves the list empty, so the same archive is used again below.
        const QString error = ErrorOf([&] { b.Add(12, withCrc(0x10000)); });
        QVERIFY2(error.startsWith(QStringLiteral("Notification 12:")), qPrintable(error));
        QCOMPARE(b.Count(), 0);
        b.Add(12, withCrc(0xFFFF));
        // The length field follows the 2-byte tag at 375; 0xFFFF is the largest size accepted.
        QCOMPARE(b.ToBytes().mid(377, 2), QByteArray::fromHex("FFFF"));
    }

    void saveToFile()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("a.crpt2"));
        GoldenArchive()->SaveToFile(name);
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), GoldenArchive()->ToBytes());

        // Nothing to write: no file at all.
        const QString none = dir.filePath(QStringLiteral("none.crpt2"));
        TFNNotificationArchive empty(QStringLiteral("p"), QStringLiteral("r"), QStringLiteral("s"), 4);
        QVERIFY(!ErrorOf([&] { empty.SaveToFile(none); }).isEmpty());
        QVERIFY(!QFile::exists(none));

        // A folder that does not exist: an error naming the file, nothing created.
        const QString bad = dir.filePath(QStringLiteral("missing/a.crpt2"));
        QVERIFY(ErrorOf([&] { GoldenArchive()->SaveToFile(bad); }).startsWith(bad));
        QVERIFY(!QFile::exists(bad));
    }

    void listOwnership()
    {
        TNotifications a, b;
        // The constructor enters the notification in the list it is given, so the second one needs
        // no variable.
        auto *n = new TNotification(&a, 1, kData);
        new TNotification(&a, 2, kData);
        QCOMPARE(a.GetCount(), 2);
        // Changing the owner takes the item out of the old list as well as adding it to the new
        // one.
        n->SetOwner(&b);
        QCOMPARE(a.GetCount(), 1);
        QCOMPARE(b.GetItem(0), n);
        QCOMPARE(n->Owner(), &b);
        // Deleting a notification also removes it from its list, so b keeps no dangling pointer.
        delete n;
        QCOMPARE(b.GetCount(), 0);
        a.Clear();
        QCOMPARE(a.GetCount(), 0);
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<QString>("text");
        // The casts are needed because QtTest requires each value to match its column's type
        // exactly. Exact halves go to the even neighbour: 12.5 becomes 12, while 37.5 becomes 38.
        QTest::newRow("1/8 half down to even") << qint64(1) << qint64(8) << "12%";
        QTest::newRow("3/8 half up to even") << qint64(3) << qint64(8) << "38%";
        QTest::newRow("5/8") << qint64(5) << qint64(8) << "62%";
        QTest::newRow("7/8") << qint64(7) << qint64(8) << "88%";
        QTest::newRow("2/3") << qint64(2) << qint64(3) << "67%";
        QTest::newRow("all") << qint64(1) << qint64(1) << "100%";
        QTest::newRow("no maximum") << qint64(0) << qint64(0) << "0%";
        // The maximum fits in 32 bits, but multiplied by 100 it does not, so the arithmetic has to
        // be wider.
        QTest::newRow("beyond 32 bits") << qint64(2147483647) << qint64(2147483647) << "100%";
    }
    void percent()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, maximum);
        QFETCH(QString, text);
        QCOMPARE(PercentText(position, maximum), text);
    }

    // An archive job of documents 1..8: the label after each document.
    void percentSequence()
    {
        QStringList texts;
        for (int n = 1; n <= 8; ++n)
            texts << PercentText(n, 8);
        QCOMPARE(texts, (QStringList{"12%", "25%", "38%", "50%", "62%", "75%", "88%", "100%"}));
    }

    void fileNames()
    {
        // The serial is trimmed and filled with zeros to 16 digits, and the numbers to at least
        // two; longer numbers stay whole.
        QCOMPARE(GetDefaultFileName(QStringLiteral(" 123 "), 1, 10), QStringLiteral("Arc_0000000000000123_01_10"));
        QCOMPARE(GetDefaultFileName(QStringLiteral("9999078900012345"), 100, 2000),
                 QStringLiteral("Arc_9999078900012345_100_2000"));
        QVERIFY(!ErrorOf([] { GetDefaultFileName(QStringLiteral("12a"), 1, 2); }).isEmpty());
        QCOMPARE(NotificationFileName(QStringLiteral("9999078900012345"), 5, 10),
                 QStringLiteral("9999078900012345_5_10"));
        // Both kinds of slash are dropped while the dots stay, so the result cannot name another
        // folder.
        QCOMPARE(NotificationFileName(QStringLiteral("../../etc/x\\y"), 1, 1), QStringLiteral("....etcxy_1_1"));
    }

    void documentTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("checkType");
        QTest::addColumn<int>("session");
        QTest::addColumn<QString>("text");
        QTest::newRow("open shift 3") << 2 << 0 << 3 << "откр. смены №3";
        QTest::newRow("close shift 4") << 5 << 1 << 4 << "закр. смены №4";
        QTest::newRow("refund receipt") << 3 << 2 << 1 << "чек возвр. прихода";
        QTest::newRow("correction, expense") << 31 << 3 << 1 << "чек корр. расхода";
        // An unknown check type adds no ending, and the document's base name stands alone.
        QTest::newRow("BSO, unknown kind") << 4 << 9 << 1 << "БСО";
        QTest::newRow("registration") << 1 << 2 << 1 << "регистрация ФН";
        QTest::newRow("unknown") << 99 << 1 << 1 << "неизв.";
    }
    void documentTypes()
    {
        QFETCH(int, type);
        QFETCH(int, checkType);
        QFETCH(int, session);
        QFETCH(QString, text);
        TDocumentRec r;
        r.DocType = type;
        r.CheckType = checkType;
        r.SessionNumber = session;
        QCOMPARE(FNDocumentTypeToStr(r), text);
    }
};

QTEST_GUILESS_MAIN(tst_FNNotificationArchive)
#include "tst_FNNotificationArchive.moc"
