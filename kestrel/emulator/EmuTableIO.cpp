// ExportTables and ImportTables: every table of the register to and from a file.

#include "kestrel/emulator/EmuTableIO.h"

#include "common/Cp1251.h"
#include "common/UserFile.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/ResultCodes.h"

#include <QSaveFile>

namespace kestrel::emu::tableio {

namespace {

const QString Header = QStringLiteral("table;row;field;value");

// Splits the text into records of fields; a quoted field may hold line breaks.
std::optional<QList<QPair<int, QStringList>>> records(const QString &text, QString *error)
{
    QList<QPair<int, QStringList>> out;
    QStringList fields;
    QString field;
    bool quotedField = false, inQuotes = false, afterQuote = false;
    int line = 1, recordLine = 1;
    auto endField = [&] {
        fields << field;
        field.clear();
        quotedField = inQuotes = afterQuote = false;
    };
    auto endRecord = [&] {
        endField();
        if (!(fields.size() == 1 && fields.front().isEmpty()))
            out.append({recordLine, fields});
        fields.clear();
        recordLine = line;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                // A line break inside a value counts as one outside does: CR LF, LF or CR alone.
                if (ch == QLatin1Char('\n') || (ch == QLatin1Char('\r') && (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n'))))
                    ++line;
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char(';')) {
            endField();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else if (ch == QLatin1Char('"') && field.isEmpty() && !quotedField) {
            inQuotes = quotedField = true;
        } else if (afterQuote || ch == QLatin1Char('"')) {
            if (error)
                *error = QStringLiteral("строка %1: неверные кавычки").arg(line);
            return std::nullopt;
        } else {
            field += ch;
        }
    }
    if (inQuotes) {
        if (error)
            *error = QStringLiteral("строка %1: кавычки не закрыты").arg(recordLine);
        return std::nullopt;
    }
    endRecord();
    return out;
}

std::optional<int> number(const QString &text)
{
    bool ok = !text.isEmpty() && text.size() <= 9;
    for (const QChar ch : text)
        ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    return ok ? std::optional<int>(text.toInt()) : std::nullopt;
}

// The length of the UTF-8 character at data[i], 0 when the bytes there are not one (a stray
// continuation byte, a cut or overlong sequence, a surrogate, a code point above U+10FFFF).
int utf8Length(const QByteArray &data, qsizetype i)
{
    const auto at = [&data](qsizetype n) { return n < data.size() ? quint8(data[n]) : 0; };
    const quint8 lead = at(i);
    int length = 0;
    quint8 low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

// The line of the byte at offset, counted as records() counts them: CR LF, LF or CR alone.
int lineAt(const QByteArray &data, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i)
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')))
            ++line;
    return line;
}

// UTF-8 as exported. A file whose bytes above 7Fh mostly form UTF-8 characters is UTF-8, and
// any other such byte in it a stray one, refused with its line: read in another code page it
// would turn every letter of the file into two. One where they mostly do not was saved by an
// editor in the Windows code page, the code page of the register's own texts, and is read so
// (its capitals before a "»" or a "№" may form a UTF-8 character by chance).
std::optional<QString> decode(const QByteArray &data, QString *error)
{
    qsizetype characters = 0, stray = 0, firstStray = -1;
    for (qsizetype i = 0; i < data.size();) {
        if (quint8(data[i]) < 0x80) {
            ++i;
        } else if (const int length = utf8Length(data, i)) {
            ++characters;
            i += length;
        } else {
            if (firstStray < 0)
                firstStray = i;
            ++stray;
            ++i;
        }
    }
    if (stray > 0 && characters >= stray) {
        if (error)
            *error = QStringLiteral("строка %1: байт %2h не является символом UTF-8")
                         .arg(lineAt(data, firstStray))
                         .arg(QString::number(quint8(data[firstStray]), 16).toUpper());
        return std::nullopt;
    }
    QString text = stray > 0 ? FromCp1251(data) : QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<QList<Line>> parse(const QByteArray &data, QString *error)
{
    const auto text = decode(data, error);
    if (!text)
        return std::nullopt;
    const auto recs = records(*text, error);
    if (!recs)
        return std::nullopt;
    if (recs->isEmpty() || recs->front().second.join(QLatin1Char(';')) != Header) {
        if (error)
            *error = QStringLiteral("нет заголовка \"%1\"").arg(Header);
        return std::nullopt;
    }
    QList<Line> lines;
    for (int i = 1; i < recs->size(); ++i) {
        const auto &[at, fields] = recs->at(i);
        const auto t = fields.size() == 4 ? number(fields[0]) : std::nullopt;
        const auto r = fields.size() == 4 ? number(fields[1]) : std::nullopt;
        const auto f = fields.size() == 4 ? number(fields[2]) : std::nullopt;
        if (!t || !r || !f) {
            if (error)
                *error = QStringLiteral("строка %1: ожидаются таблица, ряд, поле и значение").arg(at);
            return std::nullopt;
        }
        // A character lost before the file reached us (a byte the code page lacks, a text
        // already damaged) is never stored as the replacement mark.
        if (fields[3].contains(QChar::ReplacementCharacter)) {
            if (error)
                *error = QStringLiteral("строка %1: значение содержит символ, которого нет в кодовой странице ККТ").arg(at);
            return std::nullopt;
        }
        lines.append({at, *t, *r, *f, fields[3]});
    }
    return lines;
}

QString quoted(const QString &value)
{
    const bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needs)
        return value;
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QByteArray exportText(Device &dev)
{
    QString out = Header + QStringLiteral("\r\n");
    for (const TableDef &t : dev.profile().tables) {
        for (int row = 1; row <= t.rows; ++row) {
            for (int f = 1; f <= t.fields.size(); ++f) {
                if (t.fields[f - 1].secret)
                    continue;
                out += QStringLiteral("%1;%2;%3;%4\r\n").arg(t.number).arg(row).arg(f).arg(quoted(dev.tableValue(t.number, row, f).toString()));
            }
        }
    }
    return out.toUtf8();
}

QString check(Device &dev, const QList<Line> &lines)
{
    for (const Line &l : lines) {
        const TableDef *t = dev.table(l.table);
        const FieldDef *f = t ? t->field(l.field) : nullptr;
        QString why;
        if (!t)
            why = QStringLiteral("нет таблицы %1").arg(l.table);
        else if (l.row < 1 || l.row > t->rows)
            why = QStringLiteral("в таблице %1 нет ряда %2").arg(l.table).arg(l.row);
        else if (!f)
            why = QStringLiteral("в таблице %1 нет поля %2").arg(l.table).arg(l.field);
        else if (f->secret)
            why = QStringLiteral("поле %1 таблицы %2 не загружается из файла").arg(l.field).arg(l.table);
        else if (f->text && l.value.size() > f->size)
            why = QStringLiteral("текст длиннее поля (%1)").arg(f->size);
        else if (!f->text) {
            bool ok = !l.value.isEmpty() && l.value.size() <= 10;
            for (const QChar ch : l.value)
                ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            const qint64 n = ok ? l.value.toLongLong() : -1;
            if (!ok || n < qint64(f->min) || n > qint64(f->max))
                why = QStringLiteral("значение вне диапазона %1..%2").arg(f->min).arg(f->max);
        }
        if (!why.isEmpty())
            return QStringLiteral("строка %1: %2").arg(l.lineNumber).arg(why);
    }
    return QString();
}

} // namespace kestrel::emu::tableio

namespace kestrel::emu {

namespace {

int exportTables(Call &c)
{
    const QString name = c.getText(Prop::FileName);
    c.note("FileName", name);
    if (name.isEmpty())
        return rc::FileError;
    QSaveFile file(name);
    const QByteArray data = tableio::exportText(c.dev);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return rc::FileError;
    return rc::Ok;
}

int importTables(Call &c)
{
    const QString name = c.getText(Prop::FileName);
    c.note("FileName", name);
    const UserFileRead file = ReadUserFile(name, tableio::MaxFileSize);
    if (!file.ok()) {
        c.detail = file.message();
        return rc::ofUserFile(file.fault);
    }
    QString why;
    const auto lines = tableio::parse(file.data, &why);
    if (lines)
        why = tableio::check(c.dev, *lines);
    if (!why.isEmpty()) {
        c.note("Refused", why);
        c.detail = QStringLiteral("%1: %2").arg(name, why);
        return rc::BadData;
    }
    for (const tableio::Line &l : *lines)
        c.dev.setTableValue(l.table, l.row, l.field, c.dev.table(l.table)->field(l.field)->text ? QVariant(l.value) : QVariant(l.value.toLongLong()));
    c.set<bool>(Prop::PointPosition, c.dev.pointPosition());
    return rc::Ok;
}

} // namespace

void registerTableIOOps(Engine &e)
{
    e.add(Op::ExportTables, exportTables);
    e.add(Op::ImportTables, importTables);
}

} // namespace kestrel::emu
