// ExportTables and ImportTables: every table of the register to and from a file.

#include "kestrel/emulator/EmuTableIO.h"

#include "common/Cp1251.h"
#include "common/UserFile.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/ResultCodes.h"

#include <QSaveFile>
#include <QStringDecoder>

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

// UTF-8 as exported; a file that is not (saved by an editor in the Windows code page) is read
// as Windows-1251, the code page of the register's own texts.
QString decode(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    if (utf8.hasError())
        text = FromCp1251(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<QList<Line>> parse(const QByteArray &data, QString *error)
{
    const QString text = decode(data);
    const auto recs = records(text, error);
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
