// The register's barcodes: linear symbologies with the character sets and lengths a printer
// enforces, and the 2D buffer of 256 blocks of 64 bytes. Symbols go onto the receipt paper.

#include "kestrel/emulator/EmuBarcode.h"

#include "common/BinUtils.h"
#include "common/QrMatrix.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTextPrint.h"
#include "kestrel/ResultCodes.h"

#include <algorithm>

namespace kestrel::emu {

namespace barcode {

namespace {

// The block number is the primary key, which gives each block one row and lets loadBlockData
// replace it on conflict.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS barcode_blocks (block INTEGER PRIMARY KEY, data BLOB NOT NULL);",
};

// The most data of one linear symbol.
constexpr int MaxLinearData = 255;

// True for empty data, so callers have to reject that themselves.
bool allOf(const QByteArray &d, bool (*ok)(char))
{
    return std::all_of(d.cbegin(), d.cend(), ok);
}
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
// The cast matters where char is signed: byte 0xD0 would be negative there and pass a plain
// comparison with 0x80.
bool isAscii(char ch) { return quint8(ch) < 0x80; }
bool isPrintableAscii(char ch) { return ch >= 0x20 && ch < 0x7F; }
// Lower-case letters are refused, not converted: "A-1" passes and "a-1" does not.
bool isCode39(char ch)
{
    return isDigit(ch) || (ch >= 'A' && ch <= 'Z') || QByteArray(" -.$/+%").contains(ch);
}
// Covers control characters, digits and capitals but no lower-case letters, which start at 0x61.
bool isCode128A(char ch) { return quint8(ch) < 0x60; }
bool isCode128B(char ch) { return quint8(ch) >= 0x20 && quint8(ch) < 0x80; }
bool digits(const QByteArray &d) { return !d.isEmpty() && allOf(d, isDigit); }
// The lengths are a list of exact values, not a range.
bool digitsOf(const QByteArray &d, std::initializer_list<int> lengths)
{
    return digits(d) && std::find(lengths.begin(), lengths.end(), int(d.size())) != lengths.end();
}
bool evenDigits(const QByteArray &d) { return digits(d) && d.size() % 2 == 0; }

// A given check digit must be right.
bool gtinOk(const QByteArray &d, int bodyLength)
{
    if (!digitsOf(d, {bodyLength, bodyLength + 1}))
        return false;
    // A body without its check digit is accepted as it is. With bodyLength 12, "123456789012"
    // passes, "1234567890128" passes because the computed digit is 8, and "1234567890127" fails.
    return d.size() == bodyLength || gtinCheckDigit(d.left(bodyLength)) == d.at(bodyLength) - '0';
}

// The first and last characters must be capitals A to D and may differ, with at least one
// character between them: "A1B" passes, "AB" does not.
bool codabarOk(const QByteArray &d)
{
    auto isStartStop = [](char ch) { return ch >= 'A' && ch <= 'D'; };
    if (d.size() < 3 || !isStartStop(d.front()) || !isStartStop(d.back()))
        return false;
    const QByteArray body = d.mid(1, d.size() - 2);
    return allOf(body, [](char ch) { return isDigit(ch) || QByteArray("-$:/.+").contains(ch); });
}

// Symbologies of the graphics and raster-line commands (code = list position).
struct LinearType
{
    const char *name;
    bool graph;
    bool line;
    bool (*valid)(const QByteArray &);
};
// The order is part of the protocol: moving an entry changes its code. The size check in linear
// also refers to positions 3 and 10.
const LinearType LinearTypes[] = {
    {"Code128A", false, true, [](const QByteArray &d) { return allOf(d, isCode128A); }},
    {"Code128B", false, true, [](const QByteArray &d) { return allOf(d, isCode128B); }},
    {"Code128C", false, true, evenDigits},
    {"QR Code", true, false, [](const QByteArray &d) { return EncodeQr(d).size > 0; }},
    {"Code128", true, true, [](const QByteArray &d) { return allOf(d, isAscii); }},
    {"Code39", true, true, [](const QByteArray &d) { return allOf(d, isCode39); }},
    {"Code93", true, true, [](const QByteArray &d) { return allOf(d, isAscii); }},
    {"ITF14", true, true, [](const QByteArray &d) { return digitsOf(d, {13, 14}); }},
    {"UPCA", true, true, [](const QByteArray &d) { return gtinOk(d, 11); }},
    {"UPCE", true, true, [](const QByteArray &d) { return digitsOf(d, {6, 7, 8}); }},
    {"PDF417", true, false, [](const QByteArray &d) { return d.size() <= 1100; }},
    {"AZTEC", true, false, [](const QByteArray &d) { return d.size() <= 1900; }},
    {"ITF", true, true, evenDigits},
};

// The printer's own generator: its codes, names and data rules.
struct PrinterType
{
    // Stored explicitly because the codes have gaps (9, 18 and 19 are absent), so an entry's
    // position cannot stand for its code.
    int code;
    const char *name;
    bool (*valid)(const QByteArray &);
};
bool gs1Digits(const QByteArray &d) { return digitsOf(d, {13}); }
bool gs1Expanded(const QByteArray &d) { return !d.isEmpty() && d.size() <= 74 && allOf(d, isPrintableAscii); }
const PrinterType PrinterTypes[] = {
    {0, "UPC-A", [](const QByteArray &d) { return gtinOk(d, 11); }},
    {1, "UPC-E", [](const QByteArray &d) { return digitsOf(d, {6, 7, 8, 11, 12}); }},
    {2, "EAN13", [](const QByteArray &d) { return gtinOk(d, 12); }},
    {3, "EAN8", [](const QByteArray &d) { return digitsOf(d, {7, 8}); }},
    {4, "CODE39", [](const QByteArray &d) { return allOf(d, isCode39); }},
    {5, "ITF", evenDigits},
    {6, "CODABAR", codabarOk},
    {7, "CODE93", [](const QByteArray &d) { return allOf(d, isAscii); }},
    {8, "CODE128", [](const QByteArray &d) { return allOf(d, isAscii); }},
    {10, "PDF417", [](const QByteArray &d) { return d.size() <= 1100; }},
    {11, "GS1 DataBar Omnidirectional", gs1Digits},
    {12, "GS1 DataBar Truncated", gs1Digits},
    {13, "GS1 DataBar Limited", [](const QByteArray &d) { return gs1Digits(d) && (d[0] == '0' || d[0] == '1'); }},
    {14, "GS1 DataBar Expanded", gs1Expanded},
    {15, "GS1 DataBar Stacked", gs1Digits},
    {16, "GS1 DataBar Stacked Omnidirectional", gs1Digits},
    {17, "GS1 DataBar Expanded Stacked", gs1Expanded},
    {20, "CODE32", [](const QByteArray &d) { return digitsOf(d, {8, 9}); }},
};
// Must match the GS1 DataBar entries of PrinterTypes, since printBarcodeUsingPrinter uses it to
// ask whether the model has them.
bool isDataBar(int code) { return code >= 11 && code <= 17; }

// The common last step of every print command here. Parameters and data must already be checked,
// because this only refuses with Busy while a test is running and otherwise adds one row to the
// paper.
int printSymbol(Call &c, const QString &type, const QString &parameters, const QByteArray &data)
{
    if (textprint::testRunning(c.dev))
        return rc::Busy;
    c.dev.sql("INSERT INTO paper (kind, font, text) VALUES (?1, 0, ?2)")
        .bind(1, int(PaperLine::Barcode))
        .bind(2, symbolLine(type, parameters, data))
        .exec();
    return rc::Ok;
}

// Lengths and character checks work on UTF-8 bytes, so a Cyrillic letter counts as two and fails
// the ASCII-only symbologies.
QByteArray barcodeBytes(const Call &c) { return c.getText(Prop::BarCode).toUtf8(); }

// The common inputs of the graphics and raster-line commands.
int linear(Call &c, bool graph)
{
    const int type = c.getInt(Prop::BarcodeType);
    const QByteArray data = barcodeBytes(c);
    const int height = c.getInt(Prop::LineNumber);
    const int width = c.getInt(Prop::BarWidth);
    const int align = c.getInt(Prop::BarcodeAlignment);
    const int text = c.getInt(Prop::PrintBarcodeText);
    c.note("Type", type);
    // The fields are put before any check and narrowed to their width, while the checks use the
    // full integers: type 256 is put as 0 but is still refused below.
    c.put8(quint8(type));
    c.put16(quint16(height));
    c.put8(quint8(width));
    c.put8(quint8(align));
    c.put8(quint8(text));
    c.putBytes(data);
    // Must come before the table is indexed. An unknown code is BadParams, while a known one that
    // this command cannot draw, such as QR Code as raster lines, is Unsupported.
    if (type < 0 || type >= int(std::size(LinearTypes)))
        return rc::BadParams;
    const LinearType &t = LinearTypes[type];
    if (!(graph ? t.graph : t.line))
        return rc::Unsupported;
    // The order matters, as several validators accept empty data. QR Code, PDF417 and AZTEC are
    // exempt from the 255-byte limit and are bounded by their own validators.
    if (data.isEmpty() || (type != 3 && type < 10 && data.size() > MaxLinearData) || !t.valid(data))
        return rc::BadParams;
    if (height < 1 || height > 1200 || width < 1 || width > 10 || align < 0 || align > 2 || text < 0 || text > 3)
        return rc::BadParams;
    QString params = QStringLiteral("%1, height %2, width %3, align %4, text %5")
                         .arg(graph ? QStringLiteral("graphics") : QStringLiteral("line"))
                         .arg(height).arg(width).arg(align).arg(text);
    if (graph) {
        const int first = c.getInt(Prop::FirstLineNumber);
        if (first < 0 || first + height > 1200)
            return rc::BadParams;
        params += QStringLiteral(", first %1").arg(first);
    } else if (c.get<bool>(Prop::LineSwapBytes)) {
        params += QStringLiteral(", swapped");
    }
    return printSymbol(c, QString::fromLatin1(t.name), params, data);
}

int printBarcodeGraph(Call &c) { return linear(c, true); }
int printBarcodeLine(Call &c) { return linear(c, false); }

// EAN-13 by the register's own command: 12 digits get their check digit, 13 must carry it.
int printBarCode(Call &c)
{
    QByteArray data = barcodeBytes(c);
    c.putBytes(data);
    if (!gtinOk(data, 12))
        return rc::BadParams;
    // gtinOk lets through 12 or 13 digits, so this completes the shorter form. The data was put
    // above as given; the paper gets all 13 digits.
    if (data.size() == 12)
        data.append(char('0' + gtinCheckDigit(data)));
    return printSymbol(c, QStringLiteral("EAN13"), QString(), data);
}

int printBarcodeUsingPrinter(Call &c)
{
    const int type = c.getInt(Prop::BarcodeType);
    const QByteArray data = barcodeBytes(c);
    const int height = c.getInt(Prop::LineNumber);
    const int width = c.getInt(Prop::BarWidth);
    const int hri = c.getInt(Prop::HRIPosition);
    const int font = c.getInt(Prop::FontType);
    c.note("Type", type);
    c.put8(quint8(type));
    c.put8(quint8(height));
    c.put8(quint8(width));
    c.put8(quint8(hri));
    c.put8(quint8(font));
    c.putBytes(data);
    const auto t = std::find_if(std::begin(PrinterTypes), std::end(PrinterTypes),
                                [type](const PrinterType &p) { return p.code == type; });
    // The end test comes first because t may be dereferenced only when found. A DataBar type on a
    // model whose profile lacks it gets the same answer as an unknown code.
    if (t == std::end(PrinterTypes) || (isDataBar(type) && !c.dev.profile().printerDataBar))
        return rc::Unsupported;
    // Emptiness is tested before the validator, since those built on allOf would pass empty data.
    if (data.isEmpty() || data.size() > MaxLinearData || !t->valid(data))
        return rc::BadParams;
    if (height < 1 || height > 255 || width < 1 || width > 6 || hri < 0 || hri > 3 || font < 0 || font > 1)
        return rc::BadParams;
    return printSymbol(c, QString::fromLatin1(t->name),
                       QStringLiteral("printer, height %1, width %2, hri %3, font %4").arg(height).arg(width).arg(hri).arg(font),
                       data);
}

int loadBlockData(Call &c)
{
    const int type = c.getInt(Prop::BlockType);
    const int number = c.getInt(Prop::BlockNumber);
    const std::optional<QByteArray> data = hexBytes(c.getText(Prop::BlockDataHex));
    c.note("Block", number);
    // -1 marks text that is not hex, as distinct from a block of 0 bytes; both are refused below.
    c.note("Bytes", data ? int(data->size()) : -1);
    c.put8(quint8(type));
    c.put8(quint8(number));
    if (data)
        c.putBytes(*data);
    if (type != 0 || number < 0 || number >= BlockCount || !data || data->isEmpty() || data->size() > BlockBytes)
        return rc::BadParams;
    // Loading a block again replaces it, and other blocks stay. A block may be shorter than 64
    // bytes, but bufferBytes then accepts it only as the last one of a symbol.
    c.dev.sql("INSERT INTO barcode_blocks (block, data) VALUES (?1, ?2)"
              " ON CONFLICT (block) DO UPDATE SET data = excluded.data")
        .bind(1, number)
        .bind(2, *data)
        .exec();
    return rc::Ok;
}

// length bytes of the buffer from a block on; nullopt when fewer were loaded.
std::optional<QByteArray> bufferBytes(Device &dev, int start, int length)
{
    // Limits the length to what lies between the start block and the end of the buffer: from block
    // 254 at most 2 * 64 = 128 bytes.
    if (start < 0 || start >= BlockCount || length < 1 || length > (BlockCount - start) * BlockBytes)
        return std::nullopt;
    // Rounds up to whole blocks: from block 10, 130 bytes need blocks 10 to 12 (129 / 64 = 2),
    // while 128 bytes need only 10 and 11.
    const int last = start + (length - 1) / BlockBytes;
    QByteArray out;
    Stmt st = dev.sql("SELECT block, data FROM barcode_blocks WHERE block BETWEEN ?1 AND ?2 ORDER BY block");
    st.bind(1, start).bind(2, last);
    // Rows come in block order, so comparing each with the expected number finds a missing block.
    // With blocks of 64 and 20 bytes, out holds 84 when a third arrives, and 84 % 64 is not 0, so
    // the data is refused.
    int expected = start;
    while (st.next() && out.size() < length) {
        // A gap, or a short block before the end, leaves the data incomplete.
        if (st.integer(0) != expected || out.size() % BlockBytes != 0)
            return std::nullopt;
        out.append(st.blob(1));
        ++expected;
    }
    if (out.size() < length)
        return std::nullopt;
    // Drops the bytes of the last block that lie beyond the requested length.
    return out.left(length);
}

struct TwoDType
{
    int code;
    const char *name;
    int maxData;
};
const TwoDType TwoDTypes[] = {
    {0, "PDF 417", 1100}, {1, "DATAMATRIX", 1556}, {2, "AZTEC", 1900}, {3, "QR Code", 2953}, {131, "ЕГАИС", 2953},
};

// The parameters of a 2D symbol as the register checks them; the data must fit them.
int print2D(Call &c, const QByteArray &data)
{
    const int type = c.getInt(Prop::BarcodeType);
    int p[5];
    // Relies on the five BarcodeParameter properties having consecutive values in Prop.
    for (int i = 0; i < 5; ++i)
        p[i] = c.getInt(Prop(int(Prop::BarcodeParameter1) + i));
    const int align = c.getInt(Prop::BarcodeAlignment);
    c.note("Type", type);
    c.put8(quint8(type));
    for (int v : p)
        c.put8(quint8(v));
    c.put8(quint8(align));
    const auto t = std::find_if(std::begin(TwoDTypes), std::end(TwoDTypes),
                                [type](const TwoDType &d) { return d.code == type; });
    if (t == std::end(TwoDTypes))
        return rc::Unsupported;
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    bool ok = in(align, 0, 2) && !data.isEmpty() && data.size() <= t->maxData;
    QString extra;
    // Positions a type has no use for are not checked (the fifth for DATAMATRIX, the second for
    // AZTEC, the fourth for QR), yet they are still put and shown on the paper.
    switch (type) {
    case 0: // columns, rows (0 or 3..90), module width, height, error correction
        ok = ok && in(p[0], 0, 30) && (p[1] == 0 || in(p[1], 3, 90)) && in(p[2], 0, 8) && in(p[3], 0, 8) && in(p[4], 0, 8);
        break;
    case 1: // encoding, rotation, dot size, symbol size
        ok = ok && in(p[0], 0, 6) && in(p[1], 0, 3) && in(p[2], 1, 8) && in(p[3], 0, 30);
        break;
    case 2: // encoding, dot size, symbol size, error correction
        ok = ok && in(p[0], 0, 6) && in(p[2], 1, 8) && in(p[3], 0, 36) && in(p[4], 0, 100);
        break;
    default: { // QR and the alcohol-accounting code: version, mask, dot size 3..8, level 0..3
        ok = ok && in(p[0], 0, 40) && in(p[1], 0, 8) && in(p[2], 3, 8) && in(p[4], 0, 3);
        // Leaves the switch before encoding, so EncodeQr gets only a version and level within
        // range.
        if (!ok)
            break;
        // The 2953-byte limit alone does not show that the data fits the requested version and
        // level, so it is actually encoded; size 0 means that it failed. The version printed is
        // the one in the result.
        const QrMatrix qr = EncodeQr(data, p[0], p[4]);
        ok = qr.size > 0;
        extra = QStringLiteral(", version %1").arg(qr.version);
    }
    }
    if (!ok)
        return rc::BadParams;
    QString params = QStringLiteral("%1 %2 %3 %4 %5, align %6").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]).arg(p[4]).arg(align);
    if (c.get<bool>(Prop::DelayedPrint))
        params += QStringLiteral(", delayed");
    // Read as UTF-8 because one of the names is Cyrillic.
    return printSymbol(c, QString::fromUtf8(t->name), params + extra, data);
}

int print2DBarcode(Call &c)
{
    // Start and length are put ahead of the fields print2D adds, so the order of the calls sets
    // the order of the parameters. Printing leaves the blocks loaded, and the same data can be
    // printed again.
    const int start = c.getInt(Prop::BarcodeStartBlockNumber);
    const int length = c.getInt(Prop::BarcodeDataLength);
    c.note("Start", start);
    c.note("Length", length);
    c.put8(quint8(start));
    c.put16(quint16(length));
    const std::optional<QByteArray> data = bufferBytes(c.dev, start, length);
    if (!data)
        return rc::BadParams;
    return print2D(c, *data);
}

// BarCode and BlockDataHex are two ways to give the data: whichever was written last.
int loadAndPrint2DBarcode(Call &c)
{
    // The data goes straight to print2D without passing through barcode_blocks, so blocks loaded
    // earlier are not changed.
    QByteArray data = barcodeBytes(c);
    if (c.writtenAfter(Prop::BlockDataHex, Prop::BarCode)) {
        const std::optional<QByteArray> hex = hexBytes(c.getText(Prop::BlockDataHex));
        if (!hex)
            return rc::BadParams;
        data = *hex;
    }
    c.note("Bytes", int(data.size()));
    c.put16(quint16(data.size()));
    c.putBytes(data);
    return print2D(c, data);
}

} // namespace

std::optional<QByteArray> hexBytes(const QString &text)
{
    QByteArray bytes;
    if (!TryHexToStr(text, bytes))
        return std::nullopt;
    return bytes;
}

QString symbolLine(const QString &type, const QString &parameters, const QByteArray &data)
{
    // The cast makes UTF-8 bytes from 0x80 up count as printable. One control character turns the
    // whole data to hex: "A" followed by a line feed is shown as "hex 41 0A".
    const bool printable = std::all_of(data.cbegin(), data.cend(), [](char ch) { return quint8(ch) >= 0x20 && ch != 0x7F; });
    const QString shown = printable ? QString::fromUtf8(data) : QStringLiteral("hex ") + QString::fromLatin1(data.toHex(' ').toUpper());
    // All three texts are passed in a single arg call, so a "%1" inside the barcode data is not
    // taken for a placeholder. Empty parameters leave their place empty, as in "EAN13; ;
    // 1234567890128".
    return QStringLiteral("%1; %2; %3").arg(type, parameters, shown);
}

int gtinCheckDigit(const QByteArray &digits)
{
    // Expects digits only, as each character is turned into a number by subtracting '0'. Counting
    // from the right lets the same code serve bodies of 11 and 12 digits.
    int sum = 0;
    // Weights 3, 1, 3 ... from the digit next to the check digit.
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits.at(digits.size() - 1 - i) - '0') * (i % 2 == 0 ? 3 : 1);
    // For "123456789012" the sum is 92, which gives 10 - 2 = 8. The outer remainder turns 10 into
    // 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10;
}

} // namespace barcode

// Connects the handlers to the engine: the table they need, its clearing on reset, and one handler
// for each operation.
void registerBarcodeOps(Engine &e)
{
    using namespace barcode;
    e.schema(QStringLiteral("barcode"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    // A reset empties the block buffer, so a buffered 2D symbol needs its blocks loaded again
    // before it can be printed.
    e.onReset([](Device &dev) { dev.sql("DELETE FROM barcode_blocks").exec(); });
    e.add(Op::PrintBarcodeGraph, printBarcodeGraph);
    e.add(Op::PrintBarcodeLine, printBarcodeLine);
    e.add(Op::PrintBarCode, printBarCode);
    e.add(Op::PrintBarcodeUsingPrinter, printBarcodeUsingPrinter);
    e.add(Op::LoadBlockData, loadBlockData);
    e.add(Op::Print2DBarcode, print2DBarcode);
    e.add(Op::LoadAndPrint2DBarcode, loadAndPrint2DBarcode);
}

} // namespace kestrel::emu
