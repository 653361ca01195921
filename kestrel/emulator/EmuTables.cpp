// Device tables: structure, reading and writing of typed fields.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu {

namespace {

// Apart from the reset, the table commands first resolve the caller's numbers through locate, then
// use the definitions it found to describe, read or store a value. Where carries that result; its
// pointers can be null after a failed lookup, so handlers return locate's code before touching
// them. A write ends with the same putStruct and putValue calls as a read, which leaves the caller
// the stored value in its properties. Values themselves live in the device, not here.
struct Where
{
    const TableDef *table = nullptr;
    const FieldDef *field = nullptr;
    int row = 0;
    int fieldNo = 0;
};

// Table, row and field from the inputs; 93 for a table or field the model lacks.
int locate(Call &c, Where &w, bool withRow, bool withField)
{
    const int t = c.getInt(Prop::TableNumber);
    // The numbers are noted and put before any check, so a refused command still carries what was
    // asked.
    c.note("Table", t);
    c.put16(quint16(t));
    w.table = c.dev.table(t);
    if (withRow) {
        w.row = c.getInt(Prop::RowNumber);
        c.note("Row", w.row);
        c.put16(quint16(w.row));
    }
    if (withField) {
        const int f = c.getInt(Prop::FieldNumber);
        c.note("Field", f);
        c.put8(quint8(f));
        w.fieldNo = f;
        w.field = w.table ? w.table->field(f) : nullptr;
    }
    // The table test comes first because the row check reads through w.table. An unknown field
    // therefore wins over a bad row. With 10 rows, 1 to 10 pass, while 0 and 11 give BadParams.
    if (!w.table || (withField && !w.field))
        return rc::NoTable;
    if (withRow && (w.row < 1 || w.row > w.table->rows))
        return rc::BadParams;
    return rc::Ok;
}

void putStruct(Call &c, const FieldDef &f)
{
    c.set<QString>(Prop::FieldName, f.name);
    c.set<bool>(Prop::FieldType, f.text);
    c.set<int>(Prop::FieldSize, f.size);
    // Text fields have no numeric limits and report 0 for both.
    c.set<int>(Prop::MINValueOfField, int(f.text ? 0 : f.min));
    c.set<int>(Prop::MAXValueOfField, int(f.text ? 0 : f.max));
}

void putValue(Call &c, const Where &w)
{
    // Passwords and keys are write-only: the register never answers them.
    const QVariant v = w.field->secret ? QVariant() : c.dev.tableValue(w.table->number, w.row, w.fieldNo);
    QByteArray bytes;
    if (w.field->text) {
        const QString s = v.toString();
        c.set<QString>(Prop::ValueOfFieldString, s);
        c.set<int>(Prop::ValueOfFieldInteger, s.toInt());
        bytes = s.toUtf8();
    } else {
        const quint32 n = quint32(v.toLongLong());
        // The integer property carries the same 32 bits as signed, the string property the
        // unsigned decimal: 4294967295 comes out as -1 and "4294967295".
        c.set<int>(Prop::ValueOfFieldInteger, int(n));
        c.set<QString>(Prop::ValueOfFieldString, QString::number(n));
        bytes = littleEndian(n, w.field->size);
    }
    c.replyBytes(bytes);
}

int getTableStruct(Call &c)
{
    Where w;
    if (const int code = locate(c, w, false, false))
        return code;
    // Outputs are counts; RowNumber and FieldNumber are the same properties as the inputs.
    c.set<QString>(Prop::TableName, w.table->name);
    c.set<int>(Prop::RowNumber, w.table->rows);
    c.set<int>(Prop::FieldNumber, int(w.table->fields.size()));
    c.reply16(quint16(w.table->rows));
    c.reply8(quint8(w.table->fields.size()));
    return rc::Ok;
}

int getFieldStruct(Call &c)
{
    Where w;
    if (const int code = locate(c, w, false, true))
        return code;
    putStruct(c, *w.field);
    c.reply8(w.field->text ? 1 : 0);
    c.reply8(quint8(w.field->size));
    return rc::Ok;
}

int readTable(Call &c)
{
    Where w;
    if (const int code = locate(c, w, true, true))
        return code;
    putStruct(c, *w.field);
    putValue(c, w);
    return rc::Ok;
}

int writeTable(Call &c)
{
    Where w;
    if (const int code = locate(c, w, true, true))
        return code;
    const FieldDef &f = *w.field;
    const int fieldNo = w.fieldNo;
    QVariant value;
    QByteArray bytes;
    if (f.text) {
        const QString s = c.getText(Prop::ValueOfFieldString);
        // The limit counts UTF-16 units, not the UTF-8 bytes put below: 40 Cyrillic letters count
        // as 40 but take 80 bytes.
        if (s.size() > f.size)
            return rc::BadParams;
        value = s;
        bytes = s.toUtf8();
    } else {
        // The value comes from whichever of the two value properties the caller set last:
        // pages write number fields as text too.
        qint64 n = 0;
        if (c.writtenAfter(Prop::ValueOfFieldString, Prop::ValueOfFieldInteger)) {
            // An unsigned decimal; anything longer than 32 bits is refused, never wrapped.
            const QString text = c.getText(Prop::ValueOfFieldString).trimmed();
            // Ten characters are the width of 4294967295, so the text always fits a qint64.
            // "4294967296" passes here and fails the range test; "-1" fails on its sign.
            bool ok = !text.isEmpty() && text.size() <= 10;
            for (const QChar ch : text)
                ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            n = ok ? text.toLongLong(&ok) : 0;
            if (!ok || n > qint64(std::numeric_limits<quint32>::max()))
                return rc::BadParams;
        } else {
            n = c.getInt(Prop::ValueOfFieldInteger);
        }
        // A negative integer property becomes its unsigned 32-bit value, the reverse of what
        // putValue does: -1 is checked against the limits as 4294967295.
        const quint32 u = quint32(n);
        if (u < f.min || u > f.max)
            return rc::BadParams;
        value = qint64(u);
        bytes = littleEndian(u, f.size);
    }
    if (f.secret)
        c.putSecret(bytes);
    else
        c.putBytes(bytes);
    // Every refusal returns above this line, so a rejected write leaves the table unchanged.
    c.dev.setTableValue(w.table->number, w.row, fieldNo, value);
    // This field affects the decimal point position, so the property is refreshed once the new
    // value is stored.
    if (w.table->number == 1 && fieldNo == 30)
        c.set<bool>(Prop::PointPosition, c.dev.pointPosition());
    putStruct(c, f);
    putValue(c, w);
    c.answer.clear(); // the register answers a write with its error byte only
    return rc::Ok;
}

int initTable(Call &c)
{
    c.dev.resetTables();
    // Read after the reset, since the tables it depends on have just changed.
    c.set<bool>(Prop::PointPosition, c.dev.pointPosition());
    return rc::Ok;
}

} // namespace

void registerTableOps(Engine &e)
{
    e.add(Op::GetTableStruct, getTableStruct);
    e.add(Op::GetFieldStruct, getFieldStruct);
    e.add(Op::ReadTable, readTable);
    e.add(Op::WriteTable, writeTable);
    e.add(Op::InitTable, initTable);
}

} // namespace kestrel::emu
