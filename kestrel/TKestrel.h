#pragma once
// The Kestrel cash-register driver: one object per connection, a typed member per driver
// property and a member function per operation, all generated from KestrelContract.def.
// Operations return the result code (0 = success) and leave their outputs in properties.
// A failure of the driver itself (no such interface, the object could not be created)
// raises KestrelError; it is never a result code.

#include "common/ThreadRules.h"
#include "kestrel/KestrelTypes.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>

class TKestrel;

namespace kestrel {

enum class Prop : int {
#define KESTREL_PROPERTY(name, type, dispid) name,
#include "kestrel/KestrelContract.def"
    Count
};

enum class Op : int {
#define KESTREL_OPERATION(name, slot) name,
#include "kestrel/KestrelContract.def"
    Count
};

constexpr int PropCount = int(Prop::Count);
constexpr int OpCount = int(Op::Count);

enum class PropType { Int, Bool, Text, Bytes, Money, Double, DateTime, Variant };

struct PropInfo {
    const char *name;
    PropType type;
    int dispid;
};

struct OpInfo {
    const char *name;
    int slot;
};

const PropInfo &propInfo(Prop p);
const OpInfo &opInfo(Op op);
std::optional<Prop> propByName(QStringView name);
std::optional<Op> opByName(QStringView name);

template <class T> constexpr PropType propTypeOf();
template <> constexpr PropType propTypeOf<int>() { return PropType::Int; }
template <> constexpr PropType propTypeOf<bool>() { return PropType::Bool; }
template <> constexpr PropType propTypeOf<QString>() { return PropType::Text; }
template <> constexpr PropType propTypeOf<QByteArray>() { return PropType::Bytes; }
template <> constexpr PropType propTypeOf<Currency>() { return PropType::Money; }
template <> constexpr PropType propTypeOf<double>() { return PropType::Double; }
template <> constexpr PropType propTypeOf<TDateTime>() { return PropType::DateTime; }
template <> constexpr PropType propTypeOf<QVariant>() { return PropType::Variant; }

class DriverCore;

} // namespace kestrel

class KestrelError : public std::runtime_error
{
public:
    explicit KestrelError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One driver property: reads and writes go through the owning driver object's lock.
// Not copyable, so "auto x = drv.Password;" does not compile: read with a typed variable.
template <class T>
class KestrelProperty
{
public:
    KestrelProperty(TKestrel *owner, kestrel::Prop id) : m_owner(owner), m_id(id) {}
    KestrelProperty(const KestrelProperty &) = delete;

    T value() const;
    operator T() const { return value(); }

    KestrelProperty &operator=(const T &v);
    // Assigning another property copies its value.
    KestrelProperty &operator=(const KestrelProperty &other) { return *this = other.value(); }
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, T> && std::is_constructible_v<T, U> &&
                 !std::is_same_v<std::remove_cvref_t<U>, KestrelProperty>)
    KestrelProperty &operator=(U &&v) { return *this = T(std::forward<U>(v)); }

    kestrel::Prop id() const { return m_id; }

private:
    TKestrel *m_owner;
    kestrel::Prop m_id;
};

class TKestrel
{
public:
    // Throws KestrelError when the creation hook refuses (see setCreateFailure).
    TKestrel();
    virtual ~TKestrel();
    TKestrel(const TKestrel &) = delete;
    TKestrel &operator=(const TKestrel &) = delete;

#define KESTREL_PROPERTY(name, type, dispid) KestrelProperty<type> name{this, kestrel::Prop::name};
#include "kestrel/KestrelContract.def"

#define KESTREL_OPERATION(name, slot) int name();
#include "kestrel/KestrelContract.def"

    // Summ1..Summ20 by number: pages and the register pick a payment sum by its type. Throws
    // std::out_of_range outside 1..20.
    static kestrel::Prop SummProp(int Index);
    KestrelProperty<Currency> &Summ(int Index);

    // The last operation's result as a status panel shows it: ResultCode, ResultCodeDescription,
    // ECRInput, ECROutput and OperatorNumber. Taken and put back whole by a caller that lets the
    // object go meanwhile; neither counts as a read or a write of those properties.
    struct Result
    {
        std::array<QVariant, 5> values;
    };
    Result result() const;
    void restoreResult(const Result &r);

    // Generic access by contract entry (tables, dialogs, the emulator).
    QVariant property(kestrel::Prop p) const;
    void setProperty(kestrel::Prop p, const QVariant &value);
    int execute(kestrel::Op op);

    // Serialises this object's property access and operations. Held across a set-call-read
    // sequence so another thread's sequence does not interleave; while held, the thread may
    // not call back to the GUI thread nor wait for a driver worker (common/ThreadRules.h).
    // The only way to the object's mutex, so every hold carries the mark, the object's own
    // holds (each property access and operation) included. A driver dialog (ShowProperties,
    // ShowTablesDlg) lets its operation's hold go while it waits for the operator and takes
    // the lock for each of its own steps.
    class SequenceLock
    {
    public:
        explicit SequenceLock(const TKestrel &drv) : m_lock(drv.m_mutex) {}
        SequenceLock(const SequenceLock &) = delete;
        SequenceLock &operator=(const SequenceLock &) = delete;

    private:
        std::unique_lock<QRecursiveMutex> m_lock;
        TDriverLockMark m_mark; // after the lock: unmarked before it is released
    };
    [[nodiscard]] SequenceLock sequenceLock() const { return SequenceLock(*this); }

    // Test hooks: make the next creations fail with this message (empty: succeed), or make
    // the first operation find no driver interface.
    static void setCreateFailure(const QString &message, int count = 1);
    static void setInterfaceMissing(bool missing);

    template <class T> T get(kestrel::Prop p) const;
    template <class T> void set(kestrel::Prop p, const T &v);

private:
    mutable QRecursiveMutex m_mutex; // through SequenceLock only
    std::array<QVariant, kestrel::PropCount> m_values;
    std::unique_ptr<kestrel::DriverCore> m_core;
    bool m_interfaceChecked = false;
    friend class kestrel::DriverCore;
};

template <class T> T TKestrel::get(kestrel::Prop p) const
{
    const QVariant v = property(p);
    if constexpr (std::is_same_v<T, QVariant>)
        return v;
    else
        return v.value<T>();
}

template <class T> void TKestrel::set(kestrel::Prop p, const T &v)
{
    if constexpr (std::is_same_v<T, QVariant>)
        setProperty(p, v);
    else
        setProperty(p, QVariant::fromValue(v));
}

template <class T> T KestrelProperty<T>::value() const { return m_owner->get<T>(m_id); }

template <class T> KestrelProperty<T> &KestrelProperty<T>::operator=(const T &v)
{
    m_owner->set<T>(m_id, v);
    return *this;
}
