/*
 * Holds the driver object's property values and passes its operations to DriverCore. Two tables
 * generated from KestrelContract.def describe the properties and operations; a Prop or Op value is
 * the row number in its table, and a Prop is also the slot in m_values. Property reads and writes
 * and execute() take a SequenceLock before they touch the values or call the core. Process-wide
 * hooks can make the constructor, or an object's operations until one has passed the check, throw.
 */
#include "kestrel/TKestrel.h"

#include "kestrel/DriverCore.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace kestrel {

namespace {

const PropInfo kProps[] = {
#define KESTREL_PROPERTY(name, type, dispid) {#name, propTypeOf<type>(), dispid},
#include "kestrel/KestrelContract.def"
};

const OpInfo kOps[] = {
#define KESTREL_OPERATION(name, slot) {#name, slot},
#include "kestrel/KestrelContract.def"
};

// Maps each name to its row, which propByName() and opByName() cast back to the enum, so the table
// order must follow the enum order. Lookup is exact, letter case included.
template <class Map, class Table>
Map buildIndex(const Table &table)
{
    Map m;
    for (int i = 0; i < int(std::size(table)); ++i)
        m.insert(QString::fromLatin1(table[i].name), i);
    return m;
}

const QHash<QString, int> &propIndex()
{
    static const auto idx = buildIndex<QHash<QString, int>>(kProps);
    return idx;
}

const QHash<QString, int> &opIndex()
{
    static const auto idx = buildIndex<QHash<QString, int>>(kOps);
    return idx;
}

QVariant defaultValue(PropType t)
{
    switch (t) {
    case PropType::Int: return QVariant(0);
    case PropType::Bool: return QVariant(false);
    case PropType::Text: return QVariant(QString());
    case PropType::Bytes: return QVariant(QByteArray());
    case PropType::Money: return QVariant::fromValue(Currency());
    case PropType::Double: return QVariant(0.0);
    case PropType::DateTime: return QVariant::fromValue(TDateTime());
    case PropType::Variant: return QVariant();
    }
    return QVariant();
}

// Keeps a stored value in the property's own type, so every reader sees one type.
QVariant coerce(PropType t, const QVariant &v)
{
    switch (t) {
    case PropType::Int: return QVariant(v.toInt());
    case PropType::Bool: return QVariant(v.toBool());
    case PropType::Text: return QVariant(v.toString());
    case PropType::Bytes: return QVariant(v.toByteArray());
    case PropType::Money:
        // A value that already holds a Currency is kept as it is, so its amount does not pass
        // through a double. Anything else does, and text that is not a number becomes 0.
        return v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>()
                   ? v : QVariant::fromValue(Currency::fromDouble(v.toDouble()));
    case PropType::Double: return QVariant(v.toDouble());
    case PropType::DateTime:
        return v.metaType() == QMetaType::fromType<TDateTime>() ? v : QVariant::fromValue(TDateTime(v.toDouble()));
    case PropType::Variant: return v;
    }
    return v;
}

// Guards the message and the count, which change together. g_interfaceMissing is read on its own,
// so an atomic is enough for it.
std::mutex g_hookMutex;
QString g_createFailure;
int g_createFailureCount = 0;
std::atomic<bool> g_interfaceMissing{false};

} // namespace

const PropInfo &propInfo(Prop p) { return kProps[int(p)]; }
const OpInfo &opInfo(Op op) { return kOps[int(op)]; }

std::optional<Prop> propByName(QStringView name)
{
    const auto it = propIndex().constFind(name.toString());
    return it == propIndex().cend() ? std::nullopt : std::optional<Prop>(Prop(*it));
}

std::optional<Op> opByName(QStringView name)
{
    const auto it = opIndex().constFind(name.toString());
    return it == opIndex().cend() ? std::nullopt : std::optional<Op>(Op(*it));
}

} // namespace kestrel

using namespace kestrel;

TKestrel::TKestrel()
{
    {
        std::lock_guard lock(g_hookMutex);
        // Each failed construction uses up one count: after a call of setCreateFailure() with
        // count 2, two constructions throw and the third goes through.
        if (g_createFailureCount > 0) {
            --g_createFailureCount;
            throw KestrelError(g_createFailure);
        }
    }
    for (int i = 0; i < PropCount; ++i)
        m_values[i] = defaultValue(kProps[i].type);
    m_core = std::make_unique<DriverCore>(*this);
}

TKestrel::~TKestrel() = default;

Prop TKestrel::SummProp(int Index)
{
    // Index counts from 1: 20 reads summs[19], while 0 and 21 throw. With the list written out,
    // the lookup does not depend on the Summ enumerators being consecutive.
    static const Prop summs[20] = {Prop::Summ1,  Prop::Summ2,  Prop::Summ3,  Prop::Summ4,  Prop::Summ5,
                                   Prop::Summ6,  Prop::Summ7,  Prop::Summ8,  Prop::Summ9,  Prop::Summ10,
                                   Prop::Summ11, Prop::Summ12, Prop::Summ13, Prop::Summ14, Prop::Summ15,
                                   Prop::Summ16, Prop::Summ17, Prop::Summ18, Prop::Summ19, Prop::Summ20};
    if (Index < 1 || Index > 20)
        throw std::out_of_range("Summ index out of range");
    return summs[Index - 1];
}

KestrelProperty<Currency> &TKestrel::Summ(int Index)
{
    KestrelProperty<Currency> *summs[20] = {&Summ1,  &Summ2,  &Summ3,  &Summ4,  &Summ5,  &Summ6,  &Summ7,
                                            &Summ8,  &Summ9,  &Summ10, &Summ11, &Summ12, &Summ13, &Summ14,
                                            &Summ15, &Summ16, &Summ17, &Summ18, &Summ19, &Summ20};
    if (Index < 1 || Index > 20)
        throw std::out_of_range("Summ index out of range");
    return *summs[Index - 1];
}

// Every hold of the mutex goes through SequenceLock, so it carries the thread's lock mark: a
// wait for a driver worker while the lock is held is refused rather than left to hang.
QVariant TKestrel::property(Prop p) const
{
    const SequenceLock lock(*this);
    // m_core is still null while DriverCore's own constructor runs, so a read from there skips
    // this call. The call comes before the copy below, so a value the core changes here is the one
    // returned.
    if (m_core)
        m_core->propertyRead(p);
    return m_values[int(p)];
}

namespace {
// result() and restoreResult() share this order: values[i] belongs to ResultProps[i]. The assert
// below compares only the lengths, so a property added here needs a longer Result::values.
constexpr std::array ResultProps{Prop::ResultCode, Prop::ResultCodeDescription, Prop::ECRInput, Prop::ECROutput,
                                 Prop::OperatorNumber};
static_assert(ResultProps.size() == std::tuple_size_v<decltype(TKestrel::Result::values)>);
}

TKestrel::Result TKestrel::result() const
{
    const SequenceLock lock(*this);
    Result r;
    for (std::size_t i = 0; i < ResultProps.size(); ++i)
        r.values[i] = m_values[int(ResultProps[i])];
    return r;
}

void TKestrel::restoreResult(const Result &r)
{
    const SequenceLock lock(*this);
    // Writes the slots directly, without coerce() or propertyWritten(): values taken by result()
    // already have their types, and the core is not told of the change.
    for (std::size_t i = 0; i < ResultProps.size(); ++i)
        m_values[int(ResultProps[i])] = r.values[i];
}

void TKestrel::setProperty(Prop p, const QVariant &value)
{
    const SequenceLock lock(*this);
    // Stored before the core is told, so propertyWritten() finds the converted value in place.
    m_values[int(p)] = coerce(kProps[int(p)].type, value);
    m_core->propertyWritten(p);
}

int TKestrel::execute(Op op)
{
    // Held for the operation, except while a driver dialog waits for the operator.
    std::optional<SequenceLock> lock(std::in_place, *this);
    // Checked until it passes once per object: while the hook is set each call throws and the flag
    // stays false, but an object that has passed no longer looks at the hook.
    if (!m_interfaceChecked) {
        if (g_interfaceMissing)
            throw KestrelError(QStringLiteral("Интерфейс не поддерживается"));
        m_interfaceChecked = true;
    }
    return m_core->execute(op, &lock);
}

void TKestrel::setCreateFailure(const QString &message, int count)
{
    std::lock_guard lock(g_hookMutex);
    g_createFailure = message;
    // An empty message switches the hook off, whatever the count.
    g_createFailureCount = message.isEmpty() ? 0 : count;
}

void TKestrel::setInterfaceMissing(bool missing) { g_interfaceMissing = missing; }

// Defines one method per operation of the contract, each a plain call of execute(), so the lock
// and the interface check apply to them all.
#define KESTREL_OPERATION(name, slot) int TKestrel::name() { return execute(Op::name); }
#include "kestrel/KestrelContract.def"
