// Pictures as raster lines: the bit order and widths of a row, the two black-and-white
// conversions, the rows a command holds, the black line's limit and the picture files.

#include "pages/printing/core/ImageRaster.h"
#include "shell/core/UserError.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A plain picture in a 32-bit format, so that the tests can set single dots to a colour with
// setPixel.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// True where the converted picture is black.
bool blackAt(const QImage &image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }

} // namespace

// Most slots check a conversion through GetLineData, because the bytes of a row are what finally
// counts: a set bit is a black dot, and dot 0 is the lowest bit of the first byte.
class TestImageRaster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineData_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("buffer");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<QList<int>>("blackDots");
        QTest::addColumn<QByteArray>("expected");
        // Twelve zero bytes stand for dots 0 to 95, so the black dots from 96 on fall into the
        // thirteenth byte.
        const QByteArray z12(12, '\0');
        // 100 dots need 13 bytes. Dots 96 to 99 set bits 0 to 3 of the last one, 1 + 2 + 4 + 8 =
        // 0x0F.
        QTest::newRow("clipped 100: dots 96-99 in bits 0-3 of byte 13")
            << 100 << 0 << true << QList<int>{96, 97, 98, 99} << z12 + QByteArray(1, '\x0F');
        // Without clipping the row fills the whole buffer: 13 bytes of picture and 27 zero bytes
        // make 40.
        QTest::newRow("unclipped 40 bytes, zero after byte 13")
            << 100 << 0 << false << QList<int>{96, 97, 98, 99} << z12 + QByteArray(1, '\x0F') + QByteArray(27, '\0');
        // Dot 0 gives 0x01 in the first byte. Dot 9 is bit 1 of the second, 0x02, and 62 zero
        // bytes fill the row up to 64.
        QTest::newRow("unclipped 64 bytes") << 100 << 1 << false << QList<int>{0, 9} << QByteArray::fromHex("0102")
                                                                                               + QByteArray(62, '\0');
        // 600 dots would need 75 bytes, but this buffer has 40, which is 320 dots. Dot 319 is bit
        // 7 of the last byte, 0x80, and dot 320 is dropped.
        QTest::newRow("clip never widens past the buffer")
            << 600 << 0 << true << QList<int>{319, 320} << QByteArray(39, '\0') + QByteArray(1, '\x80');
        // Nine dots round up to two bytes: dot 7 is the top bit of the first, 0x80, and dot 8 the
        // lowest bit of the second, 0x01.
        QTest::newRow("clipped 512 buffer, odd width") << 9 << 1 << true << QList<int>{7, 8}
                                                       << QByteArray::fromHex("8001");
    }
    void lineData()
    {
        QFETCH(int, width);
        QFETCH(int, buffer);
        QFETCH(bool, clip);
        QFETCH(QList<int>, blackDots);
        QFETCH(QByteArray, expected);
        QImage image = filled(width, 2, 0xFFFFFFFF);
        for (int x : blackDots)
            image.setPixel(x, 1, 0xFF000000);
        image.setPixel(1, 0, 0xFF000000); // another row: never in row 1's line
        // Compared as hex, so that a failure shows readable bytes.
        QCOMPARE(GetLineData(image, 1, buffer, clip).toHex(), expected.toHex());
    }

    // Only red, green and blue all 0 print; alpha is not looked at; the format does not matter.
    void onlyPureBlackPrints()
    {
        // Of the four dots set, only 1 and 3 have all three colours at 0, which gives 2 + 8 =
        // 0x0A. Dot 1 is fully transparent and still prints.
        QImage image(8, 1, QImage::Format_ARGB32);
        image.fill(0xFFFFFFFF);
        image.setPixel(0, 0, qRgba(1, 1, 1, 255));
        image.setPixel(1, 0, qRgba(0, 0, 0, 0));
        image.setPixel(2, 0, qRgba(0, 0, 1, 255));
        image.setPixel(3, 0, qRgba(0, 0, 0, 255));
        QCOMPARE(GetLineData(image, 0, 0, true), QByteArray(1, '\x0A'));
        // Despite the variable's name this is a 24-bit picture without alpha; the same dots must
        // come out.
        const QImage indexed = image.convertToFormat(QImage::Format_RGB888);
        QCOMPARE(GetLineData(indexed, 0, 0, true), QByteArray(1, '\x0A'));
    }

    void globalMean()
    {
        // Equal to the mean is white: a plain grey picture ends all white.
        QImage grey = filled(4, 3, qRgb(100, 100, 100));
        // The mean of the picture is 100 and no dot is below it, so nothing turns black. The
        // picture is converted in place and leaves in a one-bit format.
        MonochromeImage(grey);
        QCOMPARE(grey.format(), QImage::Format_Mono);
        for (int y = 0; y < 3; ++y)
            QCOMPARE(GetLineData(grey, y, 0, true), QByteArray(1, '\0'));
        // A dark grey that is not black prints nothing until the conversion makes it black.
        QImage half = filled(4, 1, qRgb(230, 230, 230));
        // Two dots of 40 and two of 230 have a mean of (40 + 40 + 230 + 230) / 4 = 135. The first
        // two are below it and turn black, giving bits 0 and 1, or 0x03.
        half.setPixel(0, 0, qRgb(40, 40, 40));
        half.setPixel(1, 0, qRgb(40, 40, 40));
        QCOMPARE(GetLineData(half, 0, 0, true), QByteArray(1, '\0'));
        int steps = 0;
        // The progress callback must get the same maximum on each step. The count is checked as at
        // least 4, so an extra closing step is allowed.
        MonochromeImage(half, [&steps](int, int max) { QCOMPARE(max, 4); ++steps; });
        QVERIFY(steps >= 4);
        QCOMPARE(GetLineData(half, 0, 0, true), QByteArray(1, '\x03'));
    }

    void neighbourhood()
    {
        QImage white = filled(6, 5, 0xFFFFFFFF);
        MonochromeImage2(white);
        for (int y = 0; y < 5; ++y)
            QCOMPARE(GetLineData(white, y, 0, true), QByteArray(1, '\0'));

        // A black square keeps only its edges.
        QImage square = filled(10, 10, 0xFFFFFFFF);
        // A square of 6 by 6 dots with a white margin of two. After the conversion only rows and
        // columns 2 and 7 of it stay black, since a dot surrounded by its own colour does not
        // stand out.
        for (int y = 2; y <= 7; ++y)
            for (int x = 2; x <= 7; ++x)
                square.setPixel(x, y, 0xFF000000);
        MonochromeImage2(square);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x <= 7 && y >= 2 && y <= 7;
                const bool edge = inside && (x == 2 || x == 7 || y == 2 || y == 7);
                QVERIFY2(blackAt(square, x, y) == edge, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }

        // All black: the last row and column end white, column 0 and row 0 keep their black.
        QImage black = filled(5, 4, 0xFF000000);
        // The first row and column win at the shared corners: (4, 0) and (0, 3) stay black
        // although they lie in the last column and the last row.
        MonochromeImage2(black);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(blackAt(black, x, y), x == 0 || y == 0);
    }

    void emptyPictureIsRefused()
    {
        // Two ways to have no dots: a picture never given a size, and one with a width but no
        // height. A mean over no dots has no value, so the conversions throw, while GetLineData
        // just returns an empty row.
        QImage none;
        QImage flat(5, 0, QImage::Format_RGB32);
        for (QImage *image : {&none, &flat}) {
            QVERIFY_THROWS_EXCEPTION(UserError, GetAvColor(*image));
            QVERIFY_THROWS_EXCEPTION(UserError, MonochromeImage(*image));
            QVERIFY_THROWS_EXCEPTION(UserError, MonochromeImage2(*image));
        }
        QCOMPARE(GetLineData(none, 0, 0, true), QByteArray());
    }

    void rowsPerBlock_data()
    {
        QTest::addColumn<int>("maxCmd");
        QTest::addColumn<int>("overhead");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("rows");
        // The rows are what fits after the overhead, rounded down: (250 - 10) / 40 = 6, and (250 -
        // 12) / 64 = 3 with 46 bytes left over. At 49 bytes one row no longer fits, and a row
        // length of 0 gives 0 instead of a division by zero.
        QTest::newRow("250, 40-byte rows") << 250 << 10 << 40 << 6;
        QTest::newRow("250, 64-byte rows") << 250 << 12 << 64 << 3;
        QTest::newRow("exactly one") << 50 << 10 << 40 << 1;
        QTest::newRow("none") << 49 << 10 << 40 << 0;
        QTest::newRow("no line length") << 250 << 12 << 0 << 0;
    }
    void rowsPerBlock()
    {
        QFETCH(int, maxCmd);
        QFETCH(int, overhead);
        QFETCH(int, length);
        QFETCH(int, rows);
        QCOMPARE(RowsPerBlock(maxCmd, overhead, length), rows);
    }

    void blackLine()
    {
        // The length is counted in bytes of 0xFF, eight black dots each. The limit itself is
        // allowed, so 72 of 72 passes and 73 is refused.
        QCOMPARE(BlackLine(3, 72), QByteArray(3, char(0xFF)));
        QCOMPARE(BlackLine(72, 72).size(), 72);
        try {
            BlackLine(73, 72);
            // Reached only when no exception was thrown, so a missing limit fails the test instead
            // of passing silently.
            QFAIL("no error above the limit");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("Неверная длина линии"));
        }
    }

    void pictureFiles()
    {
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
        // The black dot sits at x = 8 in the last row, so after saving and loading it must be the
        // lowest bit of the second byte, 00 01. A picture read upside down or mirrored would fail.
        QImage source = filled(9, 3, 0xFFFFFFFF);
        source.setPixel(8, 2, 0xFF000000);
        QVERIFY(source.save(bmp, "BMP"));
        const QImage read = LoadPicture(bmp);
        QCOMPARE(read.size(), QSize(9, 3));
        QCOMPARE(GetLineData(read, 2, 0, true), QByteArray::fromHex("0001"));

        const QString text = dir.filePath(QStringLiteral("b.bmp"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        // Content that is no picture, a missing file and a directory path must all end in the same
        // error type, so a caller needs only one handler.
        QVERIFY_THROWS_EXCEPTION(UserError, LoadPicture(text));
        QVERIFY_THROWS_EXCEPTION(UserError, LoadPicture(dir.filePath(QStringLiteral("missing.bmp"))));
        QVERIFY_THROWS_EXCEPTION(UserError, LoadPicture(dir.path()));

        // A header that claims 100000 x 100000 dots is refused, not decoded.
        QByteArray huge("BM");
        // Writes a bare BMP header of 54 bytes after "BM" is counted, with no dots behind it. The
        // format stores numbers with the low byte first, so the stream's default order has to be
        // changed. At 3 bytes a dot, the claimed size would need about 30 GB.
        QDataStream out(&huge, QIODevice::Append);
        out.setByteOrder(QDataStream::LittleEndian);
        out << quint32(70) << quint32(0) << quint32(54) << quint32(40) << qint32(100000) << qint32(100000)
            << quint16(1) << quint16(24) << quint32(0) << quint32(0) << qint32(0) << qint32(0) << quint32(0)
            << quint32(0);
        const QString hugeFile = dir.filePath(QStringLiteral("huge.bmp"));
        QFile h(hugeFile);
        QVERIFY(h.open(QIODevice::WriteOnly));
        h.write(huge);
        h.close();
        QVERIFY_THROWS_EXCEPTION(UserError, LoadPicture(hugeFile));

        // A real picture one dot wider than the cap.
        const QString wide = dir.filePath(QStringLiteral("wide.bmp"));
        // This file is valid, so only the size limit can refuse it. The message is checked as
        // well, to tell this error from a failed read.
        QVERIFY(filled(MaxPictureSide + 1, 1, 0xFFFFFFFF).save(wide, "BMP"));
        try {
            LoadPicture(wide);
            QFAIL("a picture over the cap was read");
        } catch (const UserError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Изображение слишком велико")), qPrintable(e.message()));
        }
        // The same file is overwritten with a picture exactly at the cap, which must load: the
        // limit is inclusive.
        QVERIFY(filled(MaxPictureSide, 1, 0xFFFFFFFF).save(wide, "BMP"));
        QCOMPARE(LoadPicture(wide).width(), MaxPictureSide);
    }
};

// QImage works without a window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestImageRaster)
#include "tst_ImageRaster.moc"
