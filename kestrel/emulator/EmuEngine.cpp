/*
 * Builds the data of request and answer frames, finds the operator behind a password, and keeps
 * the table of handlers, one entry per operation. The table is filled on the first engine() call,
 * and callers then get it as const. Order matters while it fills: add must give an operation its
 * handler before wrap can replace it, and a breach of this ends the process.
 */
#include "kestrel/emulator/EmuEngine.h"

#include "kestrel/emulator/EmuTlv.h"

#include <QtEndian>

namespace kestrel::emu {

bool Call::writtenAfter(Prop a, Prop b) const
{
    return stamps && (*stamps)[int(a)] > (*stamps)[int(b)];
}

void Call::note(const char *key, const QVariant &v)
{
    log << QStringLiteral("%1=%2").arg(QLatin1String(key), v.toString());
}

void Call::put8(quint8 v, bool toAnswer) { (toAnswer ? answer : request).append(char(v)); }

void Call::put16(quint16 v, bool toAnswer)
{
    char b[2];
    qToLittleEndian(v, b);
    (toAnswer ? answer : request).append(b, 2);
}

void Call::put32(quint32 v, bool toAnswer)
{
    char b[4];
    qToLittleEndian(v, b);
    (toAnswer ? answer : request).append(b, 4);
}

void Call::putBytes(const QByteArray &b, bool toAnswer) { (toAnswer ? answer : request).append(b); }

bool Call::putField(qint64 v, Field f, bool toAnswer)
{
    // Checked before the append, so a refused value leaves the frame unchanged.
    if (v < 0 || v > fieldMax(f))
        return false;
    putBytes(littleEndian(quint64(v), fieldBytes(f)), toAnswer);
    return true;
}

std::optional<int> operatorFor(Device &dev, int password)
{
    const TableDef *t = dev.table(2);
    if (!t || password < 0)
        return std::nullopt;
    // Row n goes first, so it wins when several rows hold password n; otherwise the lowest
    // matching row does.
    if (password >= 1 && password <= t->rows && dev.tableValue(2, password, 1).toLongLong() == password)
        return password;
    for (int row = 1; row <= t->rows; ++row)
        if (dev.tableValue(2, row, 1).toLongLong() == password)
            return row;
    return std::nullopt;
}

void Engine::add(Op op, Handler h, OpOptions options)
{
    // Two modules answering one operation would leave the answer to the order of registration.
    if (m_entries[int(op)].handler)
        qFatal("emulator: %s is registered by two modules", opInfo(op).name);
    m_entries[int(op)] = {std::move(h), options};
}

void Engine::wrap(Op op, const std::function<Handler(Handler)> &around)
{
    Entry &entry = m_entries[int(op)];
    if (!entry.handler)
        qFatal("emulator: %s is wrapped before a module answers it", opInfo(op).name);
    // Wraps nest: the last one added runs first.
    entry.handler = around(entry.handler);
}

const Engine &engine()
{
    static const Engine e = [] {
        Engine built;
        registerAllModules(built);
        return built;
    }();
    return e;
}

} // namespace kestrel::emu
