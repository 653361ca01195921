#pragma once
// How the emulated register answers driver operations. Each area of behaviour is a module
// file with one "void registerXxxOps(Engine &)"; EmuModules.cpp calls them all. A handler
// reads its inputs from the driver object's properties, writes its outputs there, and puts
// the data of its request and answer frames into the call; the driver core adds the command
// code and error byte, sets ResultCode and the rest in one place.

#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuDevice.h"

#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kestrel::emu {

using kestrel::Op;
using kestrel::Prop;

// The frame fields that carry sums, unsigned and little-endian: an amount of money in kopecks
// (a price, a sum, a payment, a receipt's total), a quantity in thousandths, and the contents
// of an accumulating register, which adds up many receipts.
enum class Field { Money, Quantity, Register };
constexpr int fieldBytes(Field f) { return f == Field::Register ? 6 : 5; }
constexpr qint64 fieldMax(Field f) { return (qint64(1) << (8 * fieldBytes(f))) - 1; }
// The register's money range: an amount outside it cannot be framed, so it is refused.
constexpr qint64 MoneyMax = fieldMax(Field::Money);

struct Call
{
    Call(TKestrel &d, Device &v, Op o) : drv(d), dev(v), op(o) {}

    TKestrel &drv;
    Device &dev;
    Op op;
    QByteArray request;     // data of the request frame (never a password or key)
    QByteArray answer;      // data of the answer frame
    bool rawFrames = false; // request/answer are whole frames (raw exchange)
    QStringList log;        // key inputs, for the call log of tests
    // Byte ranges of request (offset, length) shown as zero bytes in ECRInput: passwords and keys
    // a command must carry still never reach the status panel.
    QList<QPair<int, int>> redacted;
    // The state the handler changed stands even when it fails (a wrong tax-inspector password
    // that locks the register); otherwise a failed command leaves the register as it was.
    bool keepState = false;
    // Why the command failed, when the code alone does not say it (which file, which line):
    // added to the result's description.
    QString detail;
    const std::array<quint64, kestrel::PropCount> *stamps = nullptr;

    template <class T> T get(Prop p) const { return drv.get<T>(p); }
    template <class T> void set(Prop p, const T &v) { drv.set<T>(p, v); }
    int getInt(Prop p) const { return drv.get<int>(p); }
    QString getText(Prop p) const { return drv.get<QString>(p); }

    // True when property a was written more recently than b (both unwritten: false).
    bool writtenAfter(Prop a, Prop b) const;

    void note(const char *key, const QVariant &v);

    // Frame data helpers, little-endian like the register's protocol.
    void put8(quint8 v, bool toAnswer = false);
    void put16(quint16 v, bool toAnswer = false);
    void put32(quint32 v, bool toAnswer = false);
    void putBytes(const QByteArray &b, bool toAnswer = false);
    // A sum or quantity in its field's width; false, with nothing put, when the field cannot
    // carry it (below zero or too large): a frame never shows a value cut to its low bytes.
    [[nodiscard]] bool putField(qint64 v, Field f, bool toAnswer = false);
    [[nodiscard]] bool replyField(qint64 v, Field f) { return putField(v, f, true); }
    void putSecret(const QByteArray &b) { redacted.append({int(request.size()), int(b.size())}); request.append(b); }
    void reply8(quint8 v) { put8(v, true); }
    void reply16(quint16 v) { put16(v, true); }
    void reply32(quint32 v) { put32(v, true); }
    void replyBytes(const QByteArray &b) { putBytes(b, true); }
};

using Handler = std::function<int(Call &)>;

// The operator (row of the password table, table 2) whose password this is. The register
// accepts the password of any row; the common case, password n in row n, costs one read.
std::optional<int> operatorFor(Device &dev, int password);

struct OpOptions
{
    bool needsPassword = true; // the register checks Password before answering
    bool servicePassword = false; // the service password passes the check too (no operator)
};

class Engine
{
public:
    // Each operation is answered by one module; a second registration is a build fault.
    void add(Op op, Handler h, OpOptions options = {});
    // A later module extends an operation another module answers (the Z report around the
    // FN's shift closing); its options stay.
    void wrap(Op op, const std::function<Handler(Handler)> &around);
    // The operation takes the register's service password as well as an operator's.
    void acceptServicePassword(Op op) { m_entries[int(op)].options.servicePassword = true; }
    bool has(Op op) const { return bool(m_entries[int(op)].handler); }
    const Handler &handler(Op op) const { return m_entries[int(op)].handler; }
    const OpOptions &options(Op op) const { return m_entries[int(op)].options; }

    // The module's tables as ordered schema steps (see EmuStore.h), run when a register opens.
    void schema(const QString &module, std::vector<SchemaStep> steps) { m_schemas.push_back({module, std::move(steps)}); }
    // Runs when a register's database is opened, after the schema steps and in their
    // transaction (rows the module needs in any file).
    void onOpen(std::function<void(Device &)> hook) { m_openHooks.push_back(std::move(hook)); }
    // Runs inside the transaction of a factory reset (empty the module's tables).
    void onReset(std::function<void(Device &)> hook) { m_resetHooks.push_back(std::move(hook)); }
    // Adjusts the model profiles when they are built (add tables, fields, parameters).
    void adjustProfiles(std::function<void(ModelProfile &)> fn) { m_profileFns.push_back(std::move(fn)); }

    const std::vector<ModuleSchema> &schemas() const { return m_schemas; }
    const std::vector<std::function<void(Device &)>> &openHooks() const { return m_openHooks; }
    const std::vector<std::function<void(Device &)>> &resetHooks() const { return m_resetHooks; }
    const std::vector<std::function<void(ModelProfile &)>> &profileAdjusters() const { return m_profileFns; }

private:
    struct Entry
    {
        Handler handler;
        OpOptions options;
    };
    std::array<Entry, kestrel::OpCount> m_entries;
    std::vector<ModuleSchema> m_schemas;
    std::vector<std::function<void(Device &)>> m_openHooks;
    std::vector<std::function<void(Device &)>> m_resetHooks;
    std::vector<std::function<void(ModelProfile &)>> m_profileFns;
};

// The one engine of the process, with every module registered.
const Engine &engine();

// EmuModules.cpp: calls each module's register function.
void registerAllModules(Engine &e);

} // namespace kestrel::emu
