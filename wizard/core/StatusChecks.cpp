/*
 * Puts the gap between two moments into words, gives the current time from a replaceable clock,
 * and picks a serial number out of delimited scanner text. The functions do not call one another;
 * their one shared state is g_clock, which SetPCClock writes and PCNow reads at each call. Scanner
 * text that splits into fewer than three items comes back whole, and an empty serial counts as
 * blank.
 */
#include "wizard/core/StatusChecks.h"

#include <QStringList>

namespace morwen {

namespace {
std::function<QDateTime()> g_clock;
}

QString TimeDiffToStr(const QDateTime &A, const QDateTime &B, bool &AEqual)
{
    // The division drops the milliseconds, so a gap of 999 ms counts as equal. 125 s gives "2 мин.
    // 5 сек."; under a minute the text starts with the space.
    const qint64 seconds = qAbs(A.msecsTo(B)) / 1000;
    AEqual = seconds == 0;
    if (AEqual)
        return QStringLiteral("время совпадает");
    QString text;
    if (seconds / 60 > 0)
        text = QString::number(seconds / 60) + QStringLiteral(" мин.");
    text += QLatin1Char(' ') + QString::number(seconds % 60) + QStringLiteral(" сек.");
    return text;
}

QDateTime PCNow() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

void SetPCClock(std::function<QDateTime()> AClock) { g_clock = std::move(AClock); }

QString ExtractSerial(const QString &AText)
{
    // Delimited text: ";" and every blank or control character end an item; a double quote
    // opens a quoted item in which "" stands for one quote.
    QStringList items;
    const int n = int(AText.size());
    int i = 0;
    auto isSeparator = [](QChar ch) { return ch == QLatin1Char(';') || ch.unicode() <= 0x20; };
    while (i < n) {
        // Blanks before an item are skipped.
        while (i < n && AText.at(i).unicode() <= 0x20 && AText.at(i) != QLatin1Char(';'))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (AText.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (AText.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && AText.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText.at(i++);
            }
            // Text right after the closing quote still belongs to the item: "ab"c gives abc.
            while (i < n && !isSeparator(AText.at(i)))
                item += AText.at(i++);
        } else {
            while (i < n && !isSeparator(AText.at(i)))
                item += AText.at(i++);
        }
        items << item;
        // One separator ends the item; blanks before a ";" belong to the same separator.
        while (i < n && AText.at(i).unicode() <= 0x20 && AText.at(i) != QLatin1Char(';'))
            ++i;
        if (i < n && AText.at(i) == QLatin1Char(';')) {
            ++i;
            // "a;b;" counts as three items, the last one empty; without this step the whole text
            // would be returned.
            if (i >= n)
                items << QString();
        }
    }
    return items.size() >= 3 ? items.at(2) : AText;
}

bool IsBlankSerial(const QString &ASerial)
{
    for (const QChar ch : ASerial)
        if (ch != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace morwen
