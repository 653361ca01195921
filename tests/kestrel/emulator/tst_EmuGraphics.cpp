// The emulated register's raster graphics: the memories and their line ranges, the loads and
// their length limits, drawing with scales and stations, the driver's own image loading and
// the raster line printed a number of times.

#include "support/EmulatorFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuGraphics.h"
#include "kestrel/emulator/EmuTextPrint.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;
using emu::Control;
namespace graphics = kestrel::emu::graphics;

namespace {

// Raster rows of the receipt station, oldest first.
QStringList rasterRows()
{
    QStringList rows;
    // Other kinds of paper lines are skipped, so the row counts in the tests are not upset by
    // printed text.
    for (const emu::PaperLine &line : Control::paper())
        if (line.kind == emu::PaperLine::Raster)
            rows << line.text;
    return rows;
}

// A row as printed: '#' for a dot, ' ' for none, at most width dots.
QString dots(const QString &row) { return QString(row).replace(graphics::DotChar, QLatin1Char('#')); }

// Positions count from 0 at the left and must be below width: pattern({0, 15}, 16) is a '#', 14
// spaces and a '#'.
QString pattern(const QList<int> &set, int width)
{
    QString row(width, QLatin1Char(' '));
    for (int x : set)
        row[x] = QLatin1Char('#');
    return row;
}

// The eight dots of one byte, bit 0 leftmost.
QString bits(quint8 b)
{
    // For example 6 has bits 1 and 2 set and gives a space, two '#' and five spaces.
    QList<int> set;
    for (int k = 0; k < 8; ++k)
        if (b & (1 << k))
            set << k;
    return pattern(set, 8);
}

// Hands back the driver's result code instead of checking it, so that callers can also expect a
// refusal. Both ends of the range are included.
int draw(TKestrel &drv, int first, int last)
{
    drv.FirstLineNumber = first;
    drv.LastLineNumber = last;
    return drv.Draw();
}

} // namespace

class TestEmuGraphics : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

private Q_SLOTS:
    // The memories, the paper and the model parameters belong to the emulator and outlive a
    // TKestrel object. Without this reset a test would see the lines, limits or profile left by
    // the one before.
    void init() { EmulatorFixture::reset(); }

    void lineLoadAndDraw()
    {
        TKestrel drv;
        drv.LineNumber = 2;
        // Bit 0 of the first byte is dot 0 and bit 7 of the second is dot 8 + 7 = 15.
        drv.LineData = QByteArray::fromHex("0180");
        QCOMPARE(drv.LoadLineData(), 0);
        QCOMPARE(draw(drv, 1, 2), 0);
        const QStringList rows = rasterRows();
        QCOMPARE(rows.size(), 2);
        // An unloaded line takes the full 40 bytes, or 320 dots, while the loaded one below keeps
        // its own length of 2 bytes, or 16 dots.
        QCOMPARE(dots(rows[0]), QString(320, QLatin1Char(' '))); // never loaded: blank
        QCOMPARE(dots(rows[1]), pattern({0, 15}, 16));
        // Longer than the print head: the start is kept.
        drv.LineNumber = 3;
        // 80 bytes are 640 dots; the head has 576, so 72 bytes remain.
        drv.LineData = QByteArray(80, char(0xFF));
        QCOMPARE(drv.LoadLineData(), 0);
        Control::clearPaper();
        QCOMPARE(draw(drv, 3, 3), 0);
        QCOMPARE(rasterRows().first().size(), 576);
    }

    void linesOutsideTheMemoryAreRefused_data()
    {
        // Parameter 27 shifts the whole range and leaves its size at 1200 lines: 1 to 1200, or 5
        // to 1204.
        QTest::addColumn<int>("firstLine"); // model parameter 27
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("code");
        QTest::newRow("first") << 1 << 1 << rc::Ok;
        QTest::newRow("below") << 1 << 0 << rc::BadParams;
        QTest::newRow("last") << 1 << 1200 << rc::Ok;
        QTest::newRow("above") << 1 << 1201 << rc::BadParams;
        QTest::newRow("moved first line") << 5 << 4 << rc::BadParams;
        QTest::newRow("moved last line") << 5 << 1204 << rc::Ok;
    }
    void linesOutsideTheMemoryAreRefused()
    {
        QFETCH(int, firstLine);
        QFETCH(int, line);
        QFETCH(int, code);
        Control::setModelParam(27, firstLine);
        TKestrel drv;
        drv.LineNumber = line;
        drv.LineData = QByteArray(40, '\x01');
        QCOMPARE(drv.LoadLineData(), code);
        drv.LineData = QByteArray(80, '\x01');
        QCOMPARE(drv.WideLoadLineData(), line == 1200 || line == 1204 ? rc::BadParams : code); // 2 lines
        QCOMPARE(draw(drv, line, line), code);
    }

    void exLoadLengths_data()
    {
        QTest::addColumn<int>("maxCmd");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("code");
        // A row is 40 bytes. Parameter 53 limits the whole command, so 6 x 40 = 240 bytes fit in
        // 250, while 7 x 40 = 280 need the longer command of 300.
        QTest::newRow("six rows in 250") << 250 << 240 << rc::Ok;
        QTest::newRow("seven rows over 250") << 250 << 280 << rc::BadParams;
        QTest::newRow("not whole rows") << 250 << 41 << rc::BadParams;
        QTest::newRow("empty") << 250 << 0 << rc::BadParams;
        QTest::newRow("longer command") << 300 << 280 << rc::Ok;
    }
    void exLoadLengths()
    {
        QFETCH(int, maxCmd);
        QFETCH(int, bytes);
        QFETCH(int, code);
        Control::setModelParam(53, maxCmd);
        TKestrel drv;
        drv.LineNumber = 10;
        QByteArray data(bytes, '\0');
        // Marks the first byte of each row with its number counted from 1, so that rows stored in
        // the wrong order or place show up when drawn.
        for (int i = 0; i < bytes / 40; ++i)
            data[i * 40] = char(i + 1);
        drv.LineData = data;
        QCOMPARE(drv.LoadLineDataEx(), code);
        // A refused load has left nothing to draw.
        if (code != rc::Ok)
            return;
        QCOMPARE(draw(drv, 10, 10 + bytes / 40 - 1), 0);
        const QStringList rows = rasterRows();
        QCOMPARE(rows.size(), bytes / 40);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(dots(rows[i]).left(8), bits(quint8(i + 1)));
    }

    void wideLoadTakesAnyNumberOfLines()
    {
        TKestrel drv;
        drv.LineNumber = 1;
        // 30 lines make 1200 bytes, far beyond what LoadLineDataEx takes in exLoadLengths, and
        // still go in with one call. The value 0x80 sets the last dot of each byte, hence 7 and
        // 15.
        drv.LineData = QByteArray(40 * 30, '\x80');
        QCOMPARE(drv.WideLoadLineData(), 0);
        QCOMPARE(draw(drv, 1, 30), 0);
        QCOMPARE(rasterRows().size(), 30);
        QCOMPARE(dots(rasterRows().last()).left(16), pattern({7, 15}, 16));
    }

    void graphics512()
    {
        TKestrel drv;
        // LineNumber carries the number of lines here, not a position; the start is in
        // FirstLineNumber. The values stay set on the shared driver after the call.
        auto load = [&drv](int first, int length, int count, int type, int bytes) {
            drv.FirstLineNumber = first;
            drv.LineLength = length;
            drv.LineNumber = count;
            drv.GraphBufferType = type;
            drv.LineData = QByteArray(bytes, '\x01');
            return drv.LoadGraphics512();
        };
        QCOMPARE(load(1, 64, 3, 1, 192), 0);
        QCOMPARE(load(1, 64, 4, 1, 256), rc::BadParams); // over 250 - 12
        QCOMPARE(load(1, 64, 3, 1, 191), rc::BadParams); // not count x length
        QCOMPARE(load(511, 10, 3, 1, 30), rc::BadParams); // past line 512
        QCOMPARE(load(0, 10, 1, 1, 10), rc::BadParams);
        QCOMPARE(load(1, 41, 1, 0, 41), rc::BadParams); // wider than the extended buffer's line
        QCOMPARE(load(510, 13, 3, 0, 39), 0);

        drv.UseReceiptRibbon = true;
        drv.UseJournalRibbon = false;
        drv.UseSlipDocument = false;
        drv.FirstLineNumber = 1;
        drv.LastLineNumber = 3;
        drv.VertScale = 2;
        drv.HorizScale = 3;
        QCOMPARE(drv.PrintGraphics512(), 0);
        const QStringList rows = rasterRows();
        // Three lines, each repeated twice by the vertical scale.
        QCOMPARE(rows.size(), 6);
        // The byte 0x01 sets dots 0 and 8; at a horizontal scale of 3 they widen to 0 to 2 and 24
        // to 26.
        QCOMPARE(dots(rows[5]).left(27), pattern({0, 1, 2, 24, 25, 26}, 27));
        QCOMPARE(rows[5].size(), 576); // 64 bytes x 3 clipped to the head
        drv.VertScale = 0;
        QCOMPARE(drv.PrintGraphics512(), rc::BadParams);
    }

    void drawGoesToTheChosenStations()
    {
        TKestrel drv;
        drv.LineNumber = 1;
        drv.LineData = QByteArray(1, '\x01');
        QCOMPARE(drv.LoadLineData(), 0);
        drv.UseReceiptRibbon = false;
        drv.UseJournalRibbon = true;
        drv.UseSlipDocument = false;
        drv.FirstLineNumber = 1;
        drv.LastLineNumber = 1;
        QCOMPARE(drv.DrawEx(), 0);
        QVERIFY(rasterRows().isEmpty());
        QStringList journal;
        // The journal is not part of the paper that rasterRows reads, so its lines are copied out
        // of the device itself.
        Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            journal = emu::textprint::stationLines(d, emu::textprint::Journal);
        });
        QCOMPARE(journal.size(), 1);
        QCOMPARE(dots(journal[0]).left(2), QStringLiteral("# "));
        drv.UseReceiptRibbon = true;
        drv.VertScale = 2;
        drv.HorizScale = 2;
        QCOMPARE(drv.DrawScale(), 0);
        // One line at a vertical scale of 2; the earlier DrawEx left nothing on the receipt, so
        // both rows come from this call.
        QCOMPARE(rasterRows().size(), 2);
        QCOMPARE(dots(rasterRows()[0]).left(3), QStringLiteral("## "));
    }

    void printLine()
    {
        TKestrel drv;
        drv.UseReceiptRibbon = true;
        drv.UseJournalRibbon = false;
        drv.UseSlipDocument = false;
        // Spaces between and after the hex pairs are accepted.
        drv.LineDataHex = QStringLiteral("01 80 ");
        drv.LineNumber = 3;
        drv.LineSwapBytes = false;
        QCOMPARE(drv.PrintLine(), 0);
        // Checks the number of rows and their equality at once. With nothing printed, value(0)
        // gives an empty string where an index would assert, and the comparison fails normally.
        QCOMPARE(rasterRows(), QStringList(3, rasterRows().value(0)));
        QCOMPARE(dots(rasterRows()[0]), pattern({0, 15}, 16));
        // Swapped bytes put bit 7 leftmost.
        Control::clearPaper();
        drv.LineSwapBytes = true;
        drv.LineNumber = 1;
        QCOMPARE(drv.PrintLine(), 0);
        // In swapped order the 0x01 lands on dot 7 and the 0x80 on dot 8, the mirror within each
        // byte of 0 and 15.
        QCOMPARE(dots(rasterRows()[0]), pattern({7, 8}, 16));
        // The bytes written last count.
        Control::clearPaper();
        drv.LineSwapBytes = false;
        drv.LineData = QByteArray(1, '\x02');
        QCOMPARE(drv.PrintLine(), 0);
        QCOMPARE(dots(rasterRows()[0]), pattern({1}, 8));

        Control::clearPaper();
        drv.LineData = QByteArray();
        QCOMPARE(drv.PrintLine(), rc::BadParams);
        // G is not a hex digit, so the whole string is refused.
        drv.LineDataHex = QStringLiteral("0G");
        QCOMPARE(drv.PrintLine(), rc::BadParams);
        drv.LineData = QByteArray(72, char(0xFF));
        QCOMPARE(drv.PrintLine(), 0);
        drv.LineData = QByteArray(73, char(0xFF)); // over parameter 55
        QCOMPARE(drv.PrintLine(), rc::BadParams);
        // The limit follows the parameter and not the head: 11 bytes would fit the paper but
        // exceed 10.
        Control::setModelParam(55, 10);
        drv.LineData = QByteArray(11, char(0xFF));
        QCOMPARE(drv.PrintLine(), rc::BadParams);
        // A single byte is within the limit, so the refusal comes from the repeat count of 0.
        drv.LineNumber = 0;
        drv.LineData = QByteArray(1, char(0xFF));
        QCOMPARE(drv.PrintLine(), rc::BadParams);
        // The one row is from the 72-byte line; the refused calls since the paper was cleared
        // printed nothing.
        QCOMPARE(rasterRows().size(), 1);
    }

    void printLineWithoutParameter55()
    {
        // In this profile the limit comes from the width of the head, 576 / 8 = 72 bytes.
        Control::setProfile(QStringLiteral("graphics-basic"));
        TKestrel drv;
        drv.LineNumber = 1;
        drv.LineData = QByteArray(72, char(0xFF));
        QCOMPARE(drv.PrintLine(), 0);
        drv.LineData = QByteArray(73, char(0xFF)); // over the print head
        QCOMPARE(drv.PrintLine(), rc::BadParams);
    }

    void loadImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.bmp"));
        QImage image(10, 3, QImage::Format_RGB32);
        image.fill(0xFFFFFFFF);
        // Together with the grey of 200 below, this shows that dots are chosen by a brightness
        // threshold and not by exact black.
        image.setPixel(0, 0, qRgb(20, 20, 20)); // dark enough
        image.setPixel(9, 2, 0xFF000000);
        image.setPixel(5, 1, qRgb(200, 200, 200)); // too light
        QVERIFY(image.save(path, "BMP"));

        TKestrel drv;
        drv.FileName = path;
        drv.LineNumber = 4;
        drv.CenterImage = false;
        QCOMPARE(drv.LoadImage(), 0);
        QCOMPARE(int(drv.FirstLineNumber), 4);
        QCOMPARE(int(drv.LastLineNumber), 6);
        QCOMPARE(draw(drv, 4, 6), 0);
        QStringList rows = rasterRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(dots(rows[0]).left(10), pattern({0}, 10));
        QCOMPARE(dots(rows[1]).left(10), pattern({}, 10));
        QCOMPARE(dots(rows[2]).left(10), pattern({9}, 10));

        // Centred in the 576 dots of the head: column 0 lands on dot 283.
        Control::clearPaper();
        drv.CenterImage = true;
        QCOMPARE(drv.LoadImage(), 0);
        QCOMPARE(draw(drv, 4, 4), 0);
        // (576 - 10) / 2 = 283.
        QCOMPARE(dots(rasterRows()[0]).indexOf(QLatin1Char('#')), 283);

        // Refused: no file, not a picture, taller than the memory left from the line.
        drv.FirstLineNumber = 7;
        drv.LastLineNumber = 8;
        drv.FileName = dir.filePath(QStringLiteral("missing.bmp"));
        QCOMPARE(drv.LoadImage(), rc::FileError);
        QCOMPARE(drv.ResultCodeDescription.value(), QStringLiteral("Ошибка чтения или записи файла: Файл \"%1\" не найден")
                                                         .arg(dir.filePath(QStringLiteral("missing.bmp"))));
        QCOMPARE(int(drv.FirstLineNumber), 7);
        const QString text = dir.filePath(QStringLiteral("text.bmp"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BMnot really");
        f.close();
        drv.FileName = text;
        // The file exists and can be opened but does not decode as a picture, which gives a
        // different code from a missing file.
        QCOMPARE(drv.LoadImage(), rc::BadData);
        drv.FileName = path;
        drv.LineNumber = 1199;
        QCOMPARE(drv.LoadImage(), rc::BadParams);
        QCOMPARE(int(drv.LastLineNumber), 8);
    }
};

QTEST_GUILESS_MAIN(TestEmuGraphics)
#include "tst_EmuGraphics.moc"
