// The printer: fonts and the paper roll.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFonts.h"
#include "kestrel/emulator/EmuTextPrint.h"


namespace kestrel::emu {

namespace {

// Font 1 gives 576 / 12 = 48 characters. A font without a character width gets 40, and the result
// never falls below 1, because printInFont steps through the text by it and would loop forever on
// 0.
int charsPerLine(const FontDef &f) { return f.charWidth > 0 ? qMax(1, f.printWidth / f.charWidth) : 40; }

// CR, LF and the pair CR LF each count as one break, so "a\r\n\nb" gives "a", an empty line and
// "b". Empty text still gives one empty line, so that printing nothing moves the paper by a line.
QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\r' && text.at(i) != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size() || lines.isEmpty())
        lines.append(text.mid(start)); // a break at the very end makes no extra line
    return lines;
}

int getFontMetrics(Call &c)
{
    const int n = c.getInt(Prop::FontType);
    c.note("Font", n);
    // The number goes into the command before the font is looked up, so a refused command carries
    // it as well.
    c.put8(quint8(n));
    const ModelProfile &p = c.dev.profile();
    const std::optional<FontDef> f = fonts::fontFor(c.dev, n);
    if (!f)
        return rc::BadParams;
    c.set<int>(Prop::PrintWidth, f->printWidth);
    c.set<int>(Prop::CharWidth, f->charWidth);
    c.set<int>(Prop::CharHeight, f->charHeight);
    c.set<int>(Prop::FontCount, int(p.fonts.size()));
    c.reply16(quint16(f->printWidth));
    c.reply8(quint8(f->charWidth));
    c.reply8(quint8(f->charHeight));
    c.reply8(quint8(p.fonts.size()));
    return rc::Ok;
}

// One line of device bytes; the receipt paper keeps the bytes beside the text.
int printBytes(Call &c, int stations, const QByteArray &bytes, int fontNo)
{
    const int r = textprint::printOnStations(c, stations, fonts::fromDeviceBytes(bytes), fontNo);
    // Kept only when the line was printed and the receipt was among its stations; a line for other
    // stations leaves the last receipt bytes as they were.
    if (r == rc::Ok && (stations & textprint::Receipt))
        fonts::setLastPaperBytes(c.dev, bytes);
    return r;
}

// One line in a font on the chosen stations, in the register's code page: longer text is cut
// at the paper's edge, or carried onto further lines with CarryStrings (wrap).
int printInFont(Call &c, int fontNo, const QString &text, bool wrap)
{
    const std::optional<FontDef> f = fonts::fontFor(c.dev, fontNo);
    if (!f)
        return rc::BadParams;
    c.note("Font", fontNo);
    c.put8(quint8(fontNo));
    const QByteArray bytes = fonts::toDeviceBytes(text);
    c.putBytes(bytes);
    const int stations = textprint::stationsOf(c);
    const int width = charsPerLine(*f);
    // Without wrapping the text isn't split at line breaks either: it stays one line, cut to the
    // width.
    if (!wrap)
        return printBytes(c, stations, bytes.left(width), fontNo);
    for (const QByteArray &line : splitLines(bytes)) {
        // The test for pos == 0 lets an empty line print once. With a width of 48, a line of 100
        // bytes goes out as 48, 48 and 4. An error stops the run, and the pieces before it stay on
        // the paper.
        for (int pos = 0; pos == 0 || pos < line.size(); pos += width)
            if (const int r = printBytes(c, stations, line.mid(pos, width), fontNo); r != rc::Ok)
                return r;
    }
    return rc::Ok;
}

bool carry(const Call &c) { return c.get<bool>(Prop::CarryStrings); }

int printStringWithFont(Call &c)
{
    return printInFont(c, c.getInt(Prop::FontType), c.getText(Prop::StringForPrinting), carry(c));
}

int printString(Call &c) { return printInFont(c, 1, c.getText(Prop::StringForPrinting), carry(c)); }
int printWideString(Call &c) { return printInFont(c, 2, c.getText(Prop::StringForPrinting), carry(c)); }

// Wraps whatever CarryStrings says, in the model's default font.
int printStringWithWrap(Call &c)
{
    const ModelProfile &p = c.dev.profile();
    return printInFont(c, p.defaultFont, c.getText(Prop::StringForPrinting), true);
}

int feedDocument(Call &c)
{
    const int lines = c.getInt(Prop::StringQuantity);
    // The count travels as one byte, hence the limit of 255.
    if (lines < 1 || lines > 255)
        return rc::BadParams;
    c.put8(quint8(lines));
    if (textprint::testRunning(c.dev))
        return rc::Busy;
    const int stations = textprint::stationsOf(c);
    if (stations & textprint::Receipt)
        c.dev.feed(lines);
    // The receipt was fed in one go above, so it is masked out here; the remaining stations
    // advance by empty lines.
    for (int i = 0; i < lines; ++i)
        textprint::printOnStations(c, stations & ~textprint::Receipt, QString(), 1);
    return rc::Ok;
}

int cutCheck(Call &c)
{
    c.put8(c.get<bool>(Prop::CutType) ? 1 : 0);
    if (textprint::testRunning(c.dev))
        return rc::Busy;
    c.dev.cut();
    return rc::Ok;
}

} // namespace

void registerPrintingOps(Engine &e)
{
    e.add(Op::GetFontMetrics, getFontMetrics);
    e.add(Op::PrintStringWithFont, printStringWithFont);
    e.add(Op::PrintStringWithWrap, printStringWithWrap);
    e.add(Op::PrintString, printString);
    e.add(Op::PrintWideString, printWideString);
    e.add(Op::FeedDocument, feedDocument);
    e.add(Op::CutCheck, cutCheck);
}

} // namespace kestrel::emu
