// The register's raster graphics: graphics memories A and B, their loads, the drawing of
// loaded lines on the stations, the driver's own loading of an image file, and a raster line
// printed a number of times.

#include "kestrel/emulator/EmuGraphics.h"

#include "common/UserFile.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTextPrint.h"
#include "kestrel/ResultCodes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace kestrel::emu {

namespace graphics {

namespace {

// The values are stored in the memory column, so renumbering them would detach lines already
// loaded.
enum Memory { MemoryA = 1, MemoryB = 2 };

const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS graphics_lines (memory INTEGER NOT NULL, line INTEGER NOT NULL,"
    " data BLOB NOT NULL, PRIMARY KEY (memory, line));",
};

// The fallback serves only a parameter the model does not have; one that is present but zero stays
// zero.
int intParam(Device &dev, int number, int fallback)
{
    const std::optional<QVariant> v = dev.modelParam(number);
    return v ? v->toInt() : fallback;
}

int firstLineA(Device &dev) { return intParam(dev, 27, 1); }
// The last line is inclusive and moves with the first, so the memory keeps its size whatever
// number its lines start from.
int lastLineA(Device &dev) { return firstLineA(dev) + MemoryALines - 1; }
int maxCmdLength(Device &dev) { return intParam(dev, 53, 250); }

// The width in dots bounds both the lines kept in memory A and the rows printed. Without a default
// font in the profile it is 576 dots, or 72 bytes a line.
int printWidthDots(Device &dev)
{
    const FontDef *font = dev.profile().font(dev.profile().defaultFont);
    return font ? font->printWidth : 576;
}

// A line of memory A holds what the print head can print: longer loads keep their start.
int lineBytesA(Device &dev) { return printWidthDots(dev) / 8; }

// A load replaces the whole line: after a shorter one nothing of the earlier tail remains.
void storeLine(Device &dev, Memory memory, int line, const QByteArray &data)
{
    dev.sql("INSERT INTO graphics_lines (memory, line, data) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (memory, line) DO UPDATE SET data = excluded.data")
        .bind(1, int(memory))
        .bind(2, line)
        .bind(3, data)
        .exec();
}

// Lines first..last of a memory; a line never loaded is blank.
QList<QByteArray> readLines(Device &dev, Memory memory, int first, int last)
{
    // Entries start out empty and only stored lines are filled in, which is how draw recognises a
    // blank line. The size needs first <= last, so the range has to be checked before the call.
    QList<QByteArray> lines(last - first + 1);
    Stmt st = dev.sql("SELECT line, data FROM graphics_lines WHERE memory = ?1 AND line BETWEEN ?2 AND ?3");
    st.bind(1, int(memory)).bind(2, first).bind(3, last);
    while (st.next())
        lines[int(st.integer(0)) - first] = st.blob(1);
    return lines;
}

// Consecutive lines of lineBytes each from the first; the caller has checked the range.
void storeLines(Device &dev, Memory memory, int first, const QByteArray &data, int lineBytes)
{
    // With 80 bytes and 40 to a line this stores two lines, first and first + 1. Data that is not
    // a whole number of lines would leave a short last one, so the callers check the length.
    for (int i = 0; i * lineBytes < data.size(); ++i)
        storeLine(dev, memory, first + i, data.mid(qsizetype(i) * lineBytes, lineBytes));
}

// Both ends are inclusive, and a reversed range is refused.
bool inA(Device &dev, int first, int last) { return first >= firstLineA(dev) && first <= last && last <= lastLineA(dev); }

// The fields are put before the checks, so a refused call has them in its request too. Data longer
// than the print head's line is cut when stored, while the request carries it in full.
int loadLineData(Call &c)
{
    const int line = c.getInt(Prop::LineNumber);
    const QByteArray data = c.get<QByteArray>(Prop::LineData);
    c.note("Line", line);
    c.put16(quint16(line));
    c.putBytes(data);
    if (data.isEmpty() || !inA(c.dev, line, line))
        return rc::BadParams;
    storeLine(c.dev, MemoryA, line, data.left(lineBytesA(c.dev)));
    return rc::Ok;
}

// 40-byte lines from LineNumber; at most maxData bytes (0: no limit).
int loadExLines(Call &c, int maxData)
{
    const int first = c.getInt(Prop::LineNumber);
    const QByteArray data = c.get<QByteArray>(Prop::LineData);
    c.note("Line", first);
    c.note("Bytes", int(data.size()));
    c.put16(quint16(first));
    c.putBytes(data);
    if (data.isEmpty() || data.size() % ExLineBytes != 0 || (maxData > 0 && data.size() > maxData))
        return rc::BadParams;
    // The count is compared with the memory's size before it is narrowed to int for the range
    // check, so the order of the two tests matters.
    const qsizetype count = data.size() / ExLineBytes;
    if (count > MemoryALines || !inA(c.dev, first, first + int(count) - 1))
        return rc::BadParams;
    storeLines(c.dev, MemoryA, first, data, ExLineBytes);
    return rc::Ok;
}

// The room for data is the model's longest command less the bytes around the data, so it follows
// parameter 53 of the model.
int loadLineDataEx(Call &c) { return loadExLines(c, maxCmdLength(c.dev) - ExOverhead); }
// Without the command limit the data is still bound by the size of memory A.
int wideLoadLineData(Call &c) { return loadExLines(c, 0); }

int loadGraphics512(Call &c)
{
    const int first = c.getInt(Prop::FirstLineNumber);
    const int length = c.getInt(Prop::LineLength);
    // LineNumber is the number of lines here, not the number of a line as in the other loads.
    const int count = c.getInt(Prop::LineNumber);
    const int type = c.getInt(Prop::GraphBufferType);
    const QByteArray data = c.get<QByteArray>(Prop::LineData);
    c.note("First", first);
    c.note("Count", count);
    c.note("Length", length);
    c.put8(quint8(length));
    c.put16(quint16(first));
    c.put16(quint16(count));
    c.put8(quint8(type));
    c.putBytes(data);
    // Type 0 limits a line to the 40-byte form and type 1 allows the full line of memory B. Any
    // other type also gets the wide limit here but is refused by the next test.
    const int widest = type == 0 ? ExLineBytes : MemoryBLineBytes;
    if ((type != 0 && type != 1) || length < 1 || length > widest || count < 1 || count > MemoryBLines)
        return rc::BadParams;
    // Length and count are already bounded by the test above, so their product is small, and the
    // data must fill the lines exactly.
    if (data.size() != qsizetype(count) * length || data.size() > maxCmdLength(c.dev) - Graphics512Overhead)
        return rc::BadParams;
    if (first < 1 || first + count - 1 > MemoryBLines)
        return rc::BadParams;
    // Lines are kept at the length given, without padding, so a 10-byte line later draws as 80
    // dots at scale 1.
    storeLines(c.dev, MemoryB, first, data, length);
    return rc::Ok;
}

// Lines First..Last of a memory on the stations, each dot HorizScale times, each row
// VertScale times.
int draw(Call &c, Memory memory, int stations, int vertScale, int horizScale)
{
    const int first = c.getInt(Prop::FirstLineNumber);
    const int last = c.getInt(Prop::LastLineNumber);
    c.note("First", first);
    c.note("Last", last);
    c.put16(quint16(first));
    c.put16(quint16(last));
    // At 1 x 1 the scale bytes are left out, whichever print was called; the scales are tested
    // only after they are put.
    if (vertScale != 1 || horizScale != 1) {
        c.put8(quint8(vertScale));
        c.put8(quint8(horizScale));
    }
    if (vertScale < 1 || vertScale > 255 || horizScale < 1 || horizScale > 255)
        return rc::BadParams;
    // This has to pass before readLines, which sizes its list from the two numbers.
    const bool inRange = memory == MemoryA ? inA(c.dev, first, last) : first >= 1 && first <= last && last <= MemoryBLines;
    if (!inRange)
        return rc::BadParams;
    const int width = printWidthDots(c.dev);
    // The bit order of loaded lines comes from parameter 26 of the model, and a model without it
    // does not swap.
    const bool swap = c.dev.modelParam(26).value_or(false).toBool();
    for (const QByteArray &line : readLines(c.dev, memory, first, last)) {
        // A line not loaded still prints as a row of blanks, so the gaps in a picture keep their
        // height on the paper.
        const QByteArray bytes = line.isEmpty() ? QByteArray(memory == MemoryA ? ExLineBytes : MemoryBLineBytes, '\0') : line;
        const QString row = rasterText(bytes, horizScale, swap, width);
        // The row is built once and repeated: three lines at VertScale 2 give six rows on the
        // paper. A failing print ends the drawing with its code, and the rows printed before it
        // are not taken back.
        for (int v = 0; v < vertScale; ++v)
            if (const int r = textprint::printOnStations(c, stations, row, 0, PaperLine::Raster); r != rc::Ok)
                return r;
    }
    return rc::Ok;
}

// The flags of the extended prints go to the register; the delayed print and the slip check
// change nothing on the emulated paper.
void putPrintFlags(Call &c)
{
    // One bit a flag, so receipt and slip together give 1 + 4 = 5.
    c.put8(quint8((c.get<bool>(Prop::UseReceiptRibbon) ? 1 : 0) | (c.get<bool>(Prop::UseJournalRibbon) ? 2 : 0)
                  | (c.get<bool>(Prop::UseSlipDocument) ? 4 : 0) | (c.get<bool>(Prop::DelayedPrint) ? 8 : 0)
                  | (c.get<bool>(Prop::UseSlipCheck) ? 16 : 0)));
}

// The plain draw has no flags byte and ignores the ribbon properties: it goes to the receipt
// alone.
int drawPlain(Call &c) { return draw(c, MemoryA, textprint::Receipt, 1, 1); }

// The flags are put first because draw then appends the line numbers to the same request, and the
// order of the calls is the order of the bytes.
int drawEx(Call &c)
{
    putPrintFlags(c);
    return draw(c, MemoryA, textprint::stationsOf(c), 1, 1);
}

int drawScale(Call &c)
{
    putPrintFlags(c);
    return draw(c, MemoryA, textprint::stationsOf(c), c.getInt(Prop::VertScale), c.getInt(Prop::HorizScale));
}

// Differs from drawScale only in the memory, which also changes the range draw allows and the
// width of a blank line.
int printGraphics512(Call &c)
{
    putPrintFlags(c);
    return draw(c, MemoryB, textprint::stationsOf(c), c.getInt(Prop::VertScale), c.getInt(Prop::HorizScale));
}

int loadImage(Call &c)
{
    const QString path = c.getText(Prop::FileName);
    const int first = c.getInt(Prop::LineNumber);
    const bool center = c.get<bool>(Prop::CenterImage);
    c.note("File", QFileInfo(path).fileName());
    c.note("Line", first);
    // Checked before the file is opened, and it ensures that at least one row is left for the
    // picture below.
    if (!inA(c.dev, first, first))
        return rc::BadParams;
    // The rows allowed are those from the first line to the end of memory A. A taller picture is
    // refused whole, before any line is stored, so a failed load leaves the memory as it was.
    const ImageRows image = imageRows(path, lineBytesA(c.dev), center, lastLineA(c.dev) - first + 1);
    if (image.code != rc::Ok) {
        c.detail = image.why;
        return image.code;
    }
    // The driver sends the picture as LoadLineData commands.
    for (int i = 0; i < image.rows.size(); ++i) {
        storeLine(c.dev, MemoryA, first + i, image.rows[i]);
        c.put16(quint16(first + i));
    }
    c.set<int>(Prop::FirstLineNumber, first);
    c.set<int>(Prop::LastLineNumber, first + int(image.rows.size()) - 1);
    return rc::Ok;
}

int printLine(Call &c)
{
    // LineDataHex is a view of the same bytes: whichever was written last holds them.
    QByteArray data = c.get<QByteArray>(Prop::LineData);
    // Hex text is parsed only when it is the later of the two, so an old malformed value does not
    // spoil a newer LineData.
    if (c.writtenAfter(Prop::LineDataHex, Prop::LineData)) {
        const std::optional<QByteArray> hex = parseHex(c.getText(Prop::LineDataHex));
        if (!hex)
            return rc::BadParams;
        data = *hex;
    }
    const int count = c.getInt(Prop::LineNumber);
    // The bit order is the caller's choice here, whereas draw takes it from the model.
    const bool swap = c.get<bool>(Prop::LineSwapBytes);
    c.note("Bytes", int(data.size()));
    c.note("Count", count);
    c.put16(quint16(count));
    c.put8(swap ? 1 : 0);
    c.putBytes(data);
    const int width = printWidthDots(c.dev);
    // Zero, or a model without parameter 55, means no limit beyond the paper's width.
    const int maxBytes = intParam(c.dev, 55, 0);
    // Unlike a loaded line, one that is too wide is refused rather than cut: at 576 dots 72 bytes
    // fit and 73, being 584 dots, do not.
    if (data.isEmpty() || qsizetype(data.size()) * 8 > width || (maxBytes > 0 && data.size() > maxBytes))
        return rc::BadParams;
    if (count < 1 || count > 65535)
        return rc::BadParams;
    const QString row = rasterText(data, 1, swap, width);
    const int stations = textprint::stationsOf(c);
    // The count is at most 65535, what its two bytes in the request can hold. A failing print
    // stops the run, leaving the rows already printed.
    for (int i = 0; i < count; ++i)
        if (const int r = textprint::printOnStations(c, stations, row, 0, PaperLine::Raster); r != rc::Ok)
            return r;
    return rc::Ok;
}

} // namespace

// Blanks between digits are skipped, so "0A ff" gives two bytes, and empty text gives an empty
// array rather than nullopt. An odd number of digits is refused. The digits are checked here
// because fromHex passes over invalid characters without reporting them.
std::optional<QByteArray> parseHex(const QString &text)
{
    QByteArray digits;
    for (const QChar ch : text) {
        if (ch.isSpace())
            continue;
        // The range test comes first so that isxdigit gets only values it is defined for.
        if (ch.unicode() > 0x7F || !isxdigit(ch.toLatin1()))
            return std::nullopt;
        digits.append(ch.toLatin1());
    }
    if (digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits);
}

ImageRows imageRows(const QString &path, int lineBytes, bool center, int maxRows)
{
    ImageRows out;
    UserFileRead file = ReadUserFile(path, MaxImageFileSize);
    if (!file.ok()) {
        out.code = rc::ofUserFile(file.fault);
        out.why = file.message();
        return out;
    }
    // The buffer reads straight from file.data without a copy, so the file has to stay alive and
    // unchanged while the reader is in use.
    QBuffer buffer(&file.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Rotation noted in the picture's metadata is ignored, so the size tested below is also that
    // of the rows produced.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // The size from the header allows an oversized picture to be refused before it is decoded.
    // Some formats do not report one, so both limits are tested again on the decoded image.
    if (size.isValid() && (size.height() > maxRows || size.width() > MaxImageWidth)) {
        // Too many rows is a fault of the parameters, as a lower first line may leave enough room;
        // too great a width is a fault of the file.
        out.code = size.height() > maxRows ? rc::BadParams : rc::BadData;
        return out;
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > MaxImageWidth) {
        out.code = rc::BadData;
        return out;
    }
    if (image.height() > maxRows) {
        out.code = rc::BadParams;
        return out;
    }
    // The loop below reads scan lines as QRgb values, which needs this 32-bit format whatever the
    // file held.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int dots = lineBytes * 8;
    // Dot x of the line is picture column x - offset.
    const int offset = center ? (dots - image.width()) / 2 : 0;
    out.rows.reserve(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray line(lineBytes, '\0');
        for (int x = 0; x < dots; ++x) {
            // On 576 dots a centred picture 500 wide has offset 38 and fills dots 38 to 537. One
            // 600 wide has offset -12, so its middle columns 12 to 587 are kept; without centring
            // the right edge is cut instead.
            const int sx = x - offset;
            if (sx < 0 || sx >= image.width())
                continue;
            const QRgb p = px[sx];
            // Pixels less than half opaque stay blank whatever their colour, and the rest print
            // when darker than mid grey. The leftmost dot goes to the lowest bit, the order
            // rasterText reads without swapping.
            if (qAlpha(p) >= 128 && qGray(p) < 128)
                line[x / 8] = char(quint8(line[x / 8]) | (1u << (x % 8)));
        }
        out.rows.append(line);
    }
    return out;
}

QString rasterText(const QByteArray &line, int horizScale, bool swapBytes, int maxDots)
{
    const int scale = qMax(1, horizScale);
    // Computed in 64 bits and cut to the paper before narrowing: 40 bytes at scale 2 make 640
    // dots, of which 576 remain on a 576-dot paper.
    const int dots = int(qMin<qint64>(qint64(line.size()) * 8 * scale, maxDots));
    QString text(dots, QLatin1Char(' '));
    for (int d = 0; d < dots; ++d) {
        // Each source dot covers scale neighbouring ones: at scale 3, dots 0 to 2 all show source
        // dot 0.
        const int x = d / scale;
        // Swapping mirrors the bits within a byte and leaves the order of the bytes alone: 0x01
        // sets dot 0 normally and dot 7 when swapped.
        const int bit = swapBytes ? 7 - x % 8 : x % 8;
        if (quint8(line[x / 8]) & (1u << bit))
            text[d] = DotChar;
    }
    return text;
}

} // namespace graphics

void registerGraphicsOps(Engine &e)
{
    using namespace graphics;
    e.schema(QStringLiteral("graphics"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    // Both memories are emptied by a reset, after which their lines draw as blanks.
    e.onReset([](Device &dev) { dev.sql("DELETE FROM graphics_lines").exec(); });
    e.add(Op::LoadLineData, loadLineData);
    e.add(Op::LoadLineDataEx, loadLineDataEx);
    e.add(Op::WideLoadLineData, wideLoadLineData);
    e.add(Op::LoadGraphics512, loadGraphics512);
    e.add(Op::Draw, drawPlain);
    e.add(Op::DrawEx, drawEx);
    e.add(Op::DrawScale, drawScale);
    e.add(Op::PrintGraphics512, printGraphics512);
    e.add(Op::LoadImage, loadImage);
    e.add(Op::PrintLine, printLine);
}

} // namespace kestrel::emu
