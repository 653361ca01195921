#pragma once
// Value types of the driver's properties: money with four decimals and the driver's
// date-time (days since 30.12.1899, the time of day as the fraction).

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <compare>
#include <optional>

class Currency
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 tenThousandths) { Currency c; c.m_units = tenThousandths; return c; }
    // Rounds to the nearest ten-thousandth, halves away from zero.
    static Currency fromDouble(double value);
    // "12.34", "-5", "1234.5678"; no grouping. Empty on text it cannot read exactly.
    static std::optional<Currency> fromString(const QString &text);
    // Largest value the type holds, in whole units.
    static constexpr qint64 maxUnits() { return std::numeric_limits<qint64>::max(); }

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // Four decimals: "12.3400"; decimals given: rounded half away from zero.
    QString toString(int decimals = 4) const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr Currency operator-() const { return fromUnits(-m_units); }
    constexpr Currency operator+(Currency o) const { return fromUnits(m_units + o.m_units); }
    constexpr Currency operator-(Currency o) const { return fromUnits(m_units - o.m_units); }
    constexpr Currency operator*(qint64 n) const { return fromUnits(m_units * n); }
    Currency &operator+=(Currency o) { m_units += o.m_units; return *this; }
    Currency &operator-=(Currency o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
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

    constexpr TDateTime operator+(TDateTime o) const { return TDateTime(m_days + o.m_days); }
    constexpr TDateTime operator-(TDateTime o) const { return TDateTime(m_days - o.m_days); }
    constexpr auto operator<=>(const TDateTime &) const = default;

private:
    double m_days = 0.0;
};

Q_DECLARE_METATYPE(Currency)
Q_DECLARE_METATYPE(TDateTime)
