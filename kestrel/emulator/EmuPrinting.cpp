// The printer: fonts and the paper roll.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"

#include <QRegularExpression>

namespace kestrel::emu {

namespace {

int charsPerLine(const FontDef &f) { return f.charWidth > 0 ? qMax(1, f.printWidth / f.charWidth) : 40; }

QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a break at the very end makes no extra line
    return lines;
}

int getFontMetrics(Call &c)
{
    const int n = c.getInt(Prop::FontType);
    c.note("Font", n);
    c.put8(quint8(n));
    const ModelProfile &p = c.dev.profile();
    const FontDef *f = p.font(n);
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

// One printed line in a font; longer text is cut at the paper's edge.
int printInFont(Call &c, int fontNo, const QString &text)
{
    const FontDef *f = c.dev.profile().font(fontNo);
    if (!f)
        return rc::BadParams;
    c.note("Font", fontNo);
    c.put8(quint8(fontNo));
    c.putBytes(text.toUtf8());
    c.dev.print(text.left(charsPerLine(*f)), fontNo);
    return rc::Ok;
}

int printStringWithFont(Call &c)
{
    return printInFont(c, c.getInt(Prop::FontType), c.getText(Prop::StringForPrinting));
}

int printString(Call &c) { return printInFont(c, 1, c.getText(Prop::StringForPrinting)); }
int printWideString(Call &c) { return printInFont(c, 2, c.getText(Prop::StringForPrinting)); }

int printStringWithWrap(Call &c)
{
    const ModelProfile &p = c.dev.profile();
    const FontDef *f = p.font(p.defaultFont);
    const int width = f ? charsPerLine(*f) : 40;
    const QString text = c.getText(Prop::StringForPrinting);
    c.putBytes(text.toUtf8());
    for (const QString &line : splitLines(text)) {
        if (line.isEmpty())
            c.dev.print(QString(), p.defaultFont);
        for (int pos = 0; pos < line.size(); pos += width)
            c.dev.print(line.mid(pos, width), p.defaultFont);
    }
    return rc::Ok;
}

int feedDocument(Call &c)
{
    const int lines = c.getInt(Prop::StringQuantity);
    if (lines < 1 || lines > 255)
        return rc::BadParams;
    c.put8(quint8(lines));
    c.dev.feed(lines);
    return rc::Ok;
}

int cutCheck(Call &c)
{
    c.put8(c.get<bool>(Prop::CutType) ? 1 : 0);
    c.dev.cut();
    return rc::Ok;
}

int finishDocument(Call &c)
{
    c.dev.feed(4);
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
    e.add(Op::FinishDocument, finishDocument);
}

} // namespace kestrel::emu
