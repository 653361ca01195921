// Memory dumps: the image is taken when the dump is requested, so a stream reads one
// consistent picture, and each block is read out of it alone.

#include "kestrel/emulator/EmuDumps.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalMemory.h"
#include "kestrel/emulator/EmuFirmware.h"
#include "kestrel/emulator/EmuTlv.h"

#include <sqlite3.h>

namespace kestrel::emu {

namespace dumps {

namespace {

const QString kFailBlock = QStringLiteral("dump.failBlock");
const QString kFailCode = QStringLiteral("dump.failCode");

// Every byte value in each 256 bytes, in an order of its own for each memory.
QByteArray pattern(int code, int size)
{
    QByteArray r(size, '\0');
    for (int i = 0; i < size; ++i)
        r[i] = char((i * 167 + code * 31 + (i >> 8) * 5) & 0xFF);
    return r;
}

// The clock: seconds, minutes, hours, day of week, day, month, year (two bytes).
QByteArray clockImage(Device &dev)
{
    const QDateTime now = dev.now();
    QByteArray r;
    for (const int v : {now.time().second(), now.time().minute(), now.time().hour(), now.date().dayOfWeek(),
                        now.date().day(), now.date().month()})
        r.append(char(v));
    r.append(char(now.date().year() & 0xFF));
    r.append(char(now.date().year() >> 8));
    return r;
}

// Non-volatile memory: every field of every device table, in table, row and field order;
// numbers little-endian in their size, texts in their length padded with zeros.
QByteArray tablesImage(Device &dev)
{
    QByteArray r;
    for (const TableDef &t : dev.profile().tables)
        for (int row = 1; row <= t.rows; ++row)
            for (int n = 1; n <= t.fields.size(); ++n) {
                const FieldDef &f = t.fields[n - 1];
                const QVariant v = dev.tableValue(t.number, row, n);
                if (f.secret) {
                    r.append(QByteArray(f.size, '\0'));
                } else if (f.text) {
                    const QByteArray text = v.toString().toUtf8().left(f.size);
                    r.append(text).append(QByteArray(f.size - text.size(), '\0'));
                } else {
                    r.append(littleEndian(quint32(v.toLongLong()), f.size));
                }
            }
    return r;
}

struct Memory
{
    int code;
    int size; // of a generated image
    bool fiscalMemory;
};

constexpr Memory kMemories[] = {
    {0, 512, true},    {1, 4096, true},   {2, 4096, true},  {3, 0, false},      {4, 0, false},    {5, 2048, true},
    {6, 4096, false},  {7, 8192, false},  {8, 6144, false}, {9, 6144, false},   {10, 3072, false}, {134, 1044, false},
};

int dumpRequest(Call &c)
{
    const int code = c.getInt(Prop::DeviceCode);
    c.put8(quint8(code));
    c.note("DeviceCode", code);
    QByteArray data;
    bool known = false;
    for (const Memory &m : kMemories)
        known = known || m.code == code;
    if (!known)
        return rc::BadParams;
    if (!image(c.dev, code, data))
        return rc::Unsupported;
    c.dev.sql("INSERT OR REPLACE INTO dump_stream (id, image) VALUES (1, ?1)").bind(1, data).exec();
    // The position lives apart from the image: moving it never rewrites the image.
    c.dev.sql("INSERT OR REPLACE INTO dump_position (id, code, size, next) VALUES (1, ?1, ?2, 0)")
        .bind(1, code)
        .bind(2, qint64(data.size()))
        .exec();
    const int blocks = int((data.size() + BlockSize - 1) / BlockSize);
    c.set<int>(Prop::DataBlockNumber, blocks);
    c.reply16(quint16(blocks));
    return rc::Ok;
}

// Reads one block of the image without loading the rest of it.
QByteArray readBlock(Device &dev, qint64 size, int block)
{
    const int offset = block * BlockSize;
    const int length = int(qMin<qint64>(BlockSize, size - offset));
    QByteArray r(length, '\0');
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(dev.db(), "main", "dump_stream", "image", 1, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        throw StoreError(QStringLiteral("dump image: ") + QString::fromUtf8(sqlite3_errmsg(dev.db())));
    }
    const int rcRead = sqlite3_blob_read(blob, r.data(), length, offset);
    sqlite3_blob_close(blob);
    if (rcRead != SQLITE_OK)
        throw StoreError(QStringLiteral("dump image: read failed"), rcRead);
    return r;
}

int getData(Call &c)
{
    auto st = c.dev.sql("SELECT size, next FROM dump_position WHERE id = 1");
    if (!st.next())
        return rc::Unsupported; // no dump requested
    const qint64 size = st.integer(0);
    const int next = int(st.integer(1));
    c.note("Block", next);
    if (qint64(next) * BlockSize >= size)
        return rc::BadParams; // past the end
    if (c.dev.value(kFailBlock, -1).toInt() == next)
        return c.dev.value(kFailCode, rc::BadParams).toInt();
    const QByteArray block = readBlock(c.dev, size, next);
    c.dev.sql("UPDATE dump_position SET next = next + 1 WHERE id = 1").exec();
    c.set<int>(Prop::DataBlockNumber, next);
    c.set<QByteArray>(Prop::DataBlock, block);
    c.reply16(quint16(next));
    c.replyBytes(block);
    return rc::Ok;
}

int interruptDataStream(Call &c)
{
    c.dev.sql("DELETE FROM dump_position").exec();
    c.dev.sql("DELETE FROM dump_stream").exec();
    return rc::Ok;
}

} // namespace

bool image(Device &dev, int code, QByteArray &out)
{
    for (const Memory &m : kMemories) {
        if (m.code != code)
            continue;
        if (m.fiscalMemory && !fiscalmemory::isLegacy(dev))
            return false;
        switch (code) {
        case 3: out = clockImage(dev); break;
        case 4: out = tablesImage(dev); break;
        case 6:
            out = firmware::programMemory(dev);
            // The factory firmware is a firmware file of the register's own model too.
            if (out.isEmpty())
                out = firmware::writeFile({dev.profile().uModel, dev.profile().softVersion,
                                           pattern(code, m.size - firmware::HeaderSize)});
            break;
        default: out = pattern(code, m.size); break;
        }
        return true;
    }
    return false;
}

QByteArray image(int code, const QString &deviceId)
{
    QByteArray out;
    Control::withDevice(deviceId, [&](Device &dev) {
        if (!image(dev, code, out))
            out.clear();
    });
    return out;
}

void setFailure(int block, int code, const QString &deviceId)
{
    Control::withDevice(deviceId, [&](Device &dev) {
        if (code == 0) {
            dev.removeValue(kFailBlock);
            dev.removeValue(kFailCode);
        } else {
            dev.setValue(kFailBlock, block);
            dev.setValue(kFailCode, code);
        }
    });
}

} // namespace dumps

void registerDumpOps(Engine &e)
{
    e.schema(QStringLiteral("dumps"), {
        [](Device &d) {
            execSql(d.db(), "CREATE TABLE IF NOT EXISTS dump_stream (id INTEGER PRIMARY KEY, image BLOB NOT NULL)");
            execSql(d.db(), "CREATE TABLE IF NOT EXISTS dump_position (id INTEGER PRIMARY KEY, code INTEGER NOT NULL, "
                            "size INTEGER NOT NULL, next INTEGER NOT NULL)");
        },
    });
    e.onReset([](Device &d) { execSql(d.db(), "DELETE FROM dump_stream; DELETE FROM dump_position"); });
    e.add(Op::DampRequest, dumps::dumpRequest);
    e.add(Op::GetData, dumps::getData);
    e.add(Op::InterruptDataStream, dumps::interruptDataStream);
}

} // namespace kestrel::emu
