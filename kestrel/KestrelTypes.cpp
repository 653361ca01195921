/*
 * Turns money and date-times into the driver's number formats and back. Money is a signed 64-bit
 * count of ten-thousandths: a double is rounded into it, while text is read and printed with
 * integers alone. A date-time is a double whose floor is the day and whose remainder is the time;
 * the builders add the two parts, and date() and time() split them by the same floor.
 */
#include "kestrel/KestrelTypes.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
}

Currency Currency::fromDouble(double value)
{
    const double scaled = value * 10000.0;
    const double rounded = scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5);
    // 2^63 is exact as a double; anything at or past it (and NaN) has no qint64.
    constexpr double limit = 9223372036854775808.0;
    // Negated so that NaN, which makes both comparisons false, also reaches the throw.
    if (!(rounded >= -limit && rounded < limit))
        throw std::overflow_error("Переполнение денежной суммы");
    return fromUnits(qint64(rounded));
}

std::optional<Currency> Currency::fromString(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // One side of the dot may be empty, as in "5." or ".5", and a fifth decimal is refused, not
    // rounded.
    if ((whole.isEmpty() && frac.isEmpty()) || frac.size() > 4)
        return std::nullopt;
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    frac = frac.leftJustified(4, u'0');
    bool ok = true;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    // The bound leaves room for a fraction of 9999, so the sum below cannot overflow: "12.34"
    // gives 12 * 10000 + 3400 = 123400.
    if (!ok || w > (std::numeric_limits<qint64>::max() - 9999) / 10000)
        return std::nullopt;
    const qint64 units = w * 10000 + frac.toLongLong();
    return fromUnits(negative ? -units : units);
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    qint64 div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    const bool negative = m_units < 0;
    // Work in unsigned so the most negative value has a magnitude too.
    quint64 mag = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    // Half the divisor rounds the magnitude: 123450 units at two decimals give (123450 + 50) / 100
    // = 1235, printed as 12.35.
    mag = (mag + quint64(div / 2)) / quint64(div);
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString s = QString::number(mag / scale);
    if (decimals > 0)
        s += u'.' + QString::number(mag % scale).rightJustified(decimals, u'0');
    return (negative && mag != 0) ? u'-' + s : s;
}

TDateTime TDateTime::fromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return TDateTime();
    const qint64 days = kEpoch.daysTo(dt.date());
    // The time is added even before the epoch: 18:00 on 29.12.1899 is -1 + 0.75 = -0.25.
    return TDateTime(double(days) + double(dt.time().msecsSinceStartOfDay()) / kMsPerDay);
}

TDateTime TDateTime::fromDate(QDate d) { return d.isValid() ? TDateTime(double(kEpoch.daysTo(d))) : TDateTime(); }

TDateTime TDateTime::fromTime(QTime t) { return t.isValid() ? TDateTime(double(t.msecsSinceStartOfDay()) / kMsPerDay) : TDateTime(); }

TDateTime TDateTime::now() { return fromQDateTime(QDateTime::currentDateTime()); }

QDate TDateTime::date() const
{
    // A day count no date can have (not a number, or past what a 64-bit count holds) gives no
    // date; converting it would be undefined.
    const double days = std::floor(m_days);
    if (!(std::fabs(days) < 9.2e18))
        return QDate();
    return kEpoch.addDays(qint64(days));
}

QTime TDateTime::time() const
{
    const double frac = m_days - std::floor(m_days);
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    // Rounding can reach a full day, which is no valid QTime; date() has taken its day from the
    // floor, so the last millisecond is used.
    if (ms >= kMsPerDay)
        ms = kMsPerDay - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime TDateTime::toQDateTime() const { return QDateTime(date(), time()); }
