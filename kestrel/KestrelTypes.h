#pragma once
// Value types of the driver's properties: money with four decimals and the driver's
// date-time (days since 30.12.1899, the time of day as the fraction).

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <compare>
#include <limits>
#include <stdexcept>
#include <optional>

class Currency
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 tenThousandths) { Currency c; c.m_units = tenThousandths; return c; }
    // Rounds to the nearest ten-thousandth, halves away from zero; std::overflow_error for a
    // value the type cannot hold (or no number at all).
    static Currency fromDouble(double value);
    // "12.34", "-5", "1234.5678"; no grouping. Empty on text it cannot read exactly.
    static std::optional<Currency> fromString(const QString &text);
    // Largest value the type holds, in ten-thousandths.
    static constexpr qint64 maxUnits() { return std::numeric_limits<qint64>::max(); }

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // Four decimals: "12.3400"; decimals given: rounded half away from zero.
    QString toString(int decimals = 4) const;

    constexpr bool isZero() const { return m_units == 0; }

    // Arithmetic refuses a result the type cannot hold (std::overflow_error) instead of
    // wrapping. Free functions, so driver properties work as operands: drv.Summ1 + drv.Summ2.
    friend constexpr Currency operator-(Currency a) { return fromUnits(checkedUnits(0, a.m_units, '-')); }
    friend constexpr Currency operator+(Currency a, Currency b) { return fromUnits(checkedUnits(a.m_units, b.m_units, '+')); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromUnits(checkedUnits(a.m_units, b.m_units, '-')); }
    friend constexpr Currency operator*(Currency a, qint64 n) { return fromUnits(checkedUnits(a.m_units, n, '*')); }
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
    friend constexpr bool operator==(const Currency &, const Currency &) = default;
    friend constexpr auto operator<=>(const Currency &, const Currency &) = default;

private:
    static constexpr qint64 checkedUnits(qint64 a, qint64 b, char op)
    {
        qint64 r = 0;
        const bool overflow = op == '+' ? __builtin_add_overflow(a, b, &r)
                              : op == '-' ? __builtin_sub_overflow(a, b, &r)
                                          : __builtin_mul_overflow(a, b, &r);
        if (overflow)
            throw std::overflow_error("Переполнение денежной суммы");
        return r;
    }

    qint64 m_units = 0;
};

class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : m_days(days) {}
    static TDateTime fromQDateTime(const QDateTime &dt);
    static TDateTime fromDate(QDate d);
    static TDateTime fromTime(QTime t);
    static TDateTime now();

    constexpr double value() const { return m_days; }
    constexpr bool isZero() const { return m_days == 0.0; }
    QDateTime toQDateTime() const;
    QDate date() const;
    QTime time() const;

    // Free functions, so driver properties work as operands: drv.Date + drv.Time.
    friend constexpr TDateTime operator+(TDateTime a, TDateTime b) { return TDateTime(a.m_days + b.m_days); }
    friend constexpr TDateTime operator-(TDateTime a, TDateTime b) { return TDateTime(a.m_days - b.m_days); }
    friend constexpr bool operator==(const TDateTime &, const TDateTime &) = default;
    friend constexpr auto operator<=>(const TDateTime &, const TDateTime &) = default;

private:
    double m_days = 0.0;
};

Q_DECLARE_METATYPE(Currency)
Q_DECLARE_METATYPE(TDateTime)
