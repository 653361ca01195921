// The user font 9 (LoadFont, ReadFontHash, ResetFont) and the register's code page.

#include "kestrel/emulator/EmuFonts.h"

#include "common/Cp1251.h"
#include "common/UserFile.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFontsFile.h"
#include "kestrel/ResultCodes.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace kestrel::emu::fonts {

namespace {

// The byte of "&#n;" at text[pos], when one stands there.
std::optional<std::pair<char, int>> reference(const QString &text, qsizetype pos)
{
    // The lookup works on a view, so testing each position of a long text copies nothing.
    if (!QStringView(text).mid(pos).startsWith(u"&#"))
        return std::nullopt;
    int value = 0;
    qsizetype i = pos + 2;
    // At most three digits are taken, so "&#0255;" stops at its fourth digit, fails the ';' test
    // and prints as it stands. The 0x80 test is needed because isDigit also accepts the digits of
    // other scripts.
    for (; i < text.size() && i < pos + 5 && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i)
        value = value * 10 + (text.at(i).unicode() - '0');
    if (i == pos + 2 || i >= text.size() || text.at(i) != u';' || value > 255)
        return std::nullopt;
    // The second value is the length of the whole reference, which the caller skips: "&#65;" gives
    // the byte 65 and 5.
    return std::make_pair(char(value), int(i + 1 - pos));
}

// The file is parsed before anything is stored, so a refused file leaves the font loaded earlier
// in force. The row keeps the whole file, header included, because ReadFontHash hashes exactly
// those bytes; width and height are stored beside it so that fontFor need not parse it again.
int loadFont(Call &c)
{
    const QString name = c.getText(Prop::FileName);
    c.put8(UserFont);
    c.note("File", QFileInfo(name).fileName());
    const UserFileRead read = ReadUserFile(name, MaxFontFileSize);
    if (!read.ok()) {
        c.detail = read.message();
        return rc::ofUserFile(read.fault);
    }
    const QByteArray &data = read.data;
    const std::optional<FontFile> font = parseFontFile(data);
    if (!font)
        return rc::BadData;
    c.put16(quint16(font->count));
    c.dev.sql("INSERT INTO user_font (id, width, height, data) VALUES (1, ?1, ?2, ?3)"
              " ON CONFLICT (id) DO UPDATE SET width = excluded.width, height = excluded.height, data = excluded.data")
        .bind(1, font->width)
        .bind(2, font->height)
        .bind(3, data)
        .exec();
    return rc::Ok;
}

// With no font loaded the digest is that of the factory font written out as a file, so it also
// changes when factoryUserFont or the file layout does.
int readFontHash(Call &c)
{
    const QByteArray digest = QCryptographicHash::hash(userFontData(c.dev), QCryptographicHash::Sha256);
    c.set<QString>(Prop::FontHashHex, QString::fromLatin1(digest.toHex().toUpper()));
    c.replyBytes(digest);
    return rc::Ok;
}

// Deleting the row is the whole reset: fontFor and userFontData fall back to the factory font when
// the table is empty.
int resetFont(Call &c)
{
    c.put8(UserFont);
    c.dev.sql("DELETE FROM user_font").exec();
    return rc::Ok;
}

} // namespace

// Number 9 is tested before the profile is asked, so a model's own font 9 would not be used. For
// the user font only the number and the character size are filled in here.
std::optional<FontDef> fontFor(Device &dev, int n)
{
    if (n != UserFont) {
        const FontDef *f = dev.profile().font(n);
        return f ? std::optional<FontDef>(*f) : std::nullopt;
    }
    FontDef f;
    f.number = UserFont;
    Stmt q = dev.sql("SELECT width, height FROM user_font WHERE id = 1");
    if (q.next()) {
        f.charWidth = int(q.integer(0));
        f.charHeight = int(q.integer(1));
    } else {
        const FontFile factory = factoryUserFont();
        f.charWidth = factory.width;
        f.charHeight = factory.height;
    }
    return f;
}

// A reference is tried before the conversion, since its byte must reach the output without passing
// through the code page: "A&#200;B" becomes three bytes, 65, 200 and 66.
QByteArray toDeviceBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (const auto ref = reference(text, i)) {
            out.append(ref->first);
            i += ref->second;
            continue;
        }
        out.append(Cp1251Byte(text.at(i).unicode()));
        // A character outside the basic plane is one "?", not two.
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    }
    return out;
}

QString fromDeviceBytes(const QByteArray &bytes) { return FromCp1251(bytes); }

// Writes to the newest paper row, so it has to be called after that line is added and before the
// next one is. On an empty paper MAX gives NULL, which matches no row, and nothing changes.
void setLastPaperBytes(Device &dev, const QByteArray &bytes)
{
    dev.sql("UPDATE paper SET bytes = ?1 WHERE id = (SELECT MAX(id) FROM paper)").bind(1, bytes).exec();
}

QList<QByteArray> paperBytes(Device &dev)
{
    // A line without bytes still adds an empty entry, so the list stays in step with the paper
    // rows.
    QList<QByteArray> r;
    Stmt q = dev.sql("SELECT bytes FROM paper ORDER BY id");
    while (q.next())
        r.append(q.isNull(0) ? QByteArray() : q.blob(0));
    return r;
}

QByteArray userFontData(Device &dev)
{
    Stmt q = dev.sql("SELECT data FROM user_font WHERE id = 1");
    return q.next() ? q.blob(0) : writeFontFile(factoryUserFont());
}

} // namespace kestrel::emu::fonts

namespace kestrel::emu {

void registerFontOps(Engine &e)
{
    using namespace fonts;
    e.schema(QStringLiteral("fonts"), {[](Device &d) {
                 execSql(d.db(), "CREATE TABLE IF NOT EXISTS user_font (id INTEGER PRIMARY KEY CHECK (id = 1),"
                                 " width INTEGER NOT NULL, height INTEGER NOT NULL, data BLOB NOT NULL);");
                 addColumn(d, "paper", "bytes", "BLOB");
             }});
    // A device reset drops the loaded font just as ResetFont does, leaving font 9 with the factory
    // glyphs.
    e.onReset([](Device &dev) { dev.sql("DELETE FROM user_font").exec(); });
    e.add(Op::LoadFont, loadFont);
    e.add(Op::ReadFontHash, readFontHash);
    e.add(Op::ResetFont, resetFont);
}

} // namespace kestrel::emu
