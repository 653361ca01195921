// The user font 9 (LoadFont, ReadFontHash, ResetFont) and the register's code page.

#include "kestrel/emulator/EmuFonts.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFontsFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace kestrel::emu::fonts {

namespace {

// Windows-1251 from 0x80 to 0xFF; 0x98 has no character.
constexpr char16_t UpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

const QHash<char16_t, char> &encodeTable()
{
    static const QHash<char16_t, char> t = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 128; ++i)
            if (UpperHalf[i])
                h.insert(UpperHalf[i], char(0x80 + i));
        return h;
    }();
    return t;
}

// The byte of "&#n;" at text[pos], when one stands there.
std::optional<std::pair<char, int>> reference(const QString &text, qsizetype pos)
{
    if (!QStringView(text).mid(pos).startsWith(u"&#"))
        return std::nullopt;
    int value = 0;
    qsizetype i = pos + 2;
    for (; i < text.size() && i < pos + 5 && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i)
        value = value * 10 + (text.at(i).unicode() - '0');
    if (i == pos + 2 || i >= text.size() || text.at(i) != u';' || value > 255)
        return std::nullopt;
    return std::make_pair(char(value), int(i + 1 - pos));
}

int loadFont(Call &c)
{
    const QString name = c.getText(Prop::FileName);
    c.put8(UserFont);
    c.note("File", QFileInfo(name).fileName());
    const QFileInfo info(name);
    if (name.isEmpty() || !info.isFile())
        return rc::BadParams;
    if (info.size() > MaxFontFileSize)
        return rc::BadData;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return rc::BadParams;
    const QByteArray data = file.read(MaxFontFileSize + 1);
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

int readFontHash(Call &c)
{
    const QByteArray digest = QCryptographicHash::hash(userFontData(c.dev), QCryptographicHash::Sha256);
    c.set<QString>(Prop::FontHashHex, QString::fromLatin1(digest.toHex().toUpper()));
    c.replyBytes(digest);
    return rc::Ok;
}

int resetFont(Call &c)
{
    c.put8(UserFont);
    c.dev.sql("DELETE FROM user_font").exec();
    return rc::Ok;
}

} // namespace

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
        const char16_t ch = text.at(i).unicode();
        if (ch < 0x80)
            out.append(char(ch));
        else
            out.append(encodeTable().value(ch, '?'));
        // A character outside the basic plane is one "?", not two.
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    }
    return out;
}

QString fromDeviceBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const uchar u = uchar(b);
        out.append(u < 0x80 ? QChar(u) : UpperHalf[u - 0x80] ? QChar(UpperHalf[u - 0x80]) : QChar(QChar::ReplacementCharacter));
    }
    return out;
}

void setLastPaperBytes(Device &dev, const QByteArray &bytes)
{
    dev.sql("UPDATE paper SET bytes = ?1 WHERE id = (SELECT MAX(id) FROM paper)").bind(1, bytes).exec();
}

QList<QByteArray> paperBytes(Device &dev)
{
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
    e.onReset([](Device &dev) { dev.sql("DELETE FROM user_font").exec(); });
    e.add(Op::LoadFont, loadFont);
    e.add(Op::ReadFontHash, readFontHash);
    e.add(Op::ResetFont, resetFont);
}

} // namespace kestrel::emu
