/*
 * Turns a receipt's type, amounts and moment into text with the user's locale. ShiftTotalLines
 * joins the type's name and the two-decimal total with a date-time text that its caller has
 * already formatted.
 */
#include "pages/service/core/ReceiptDbText.h"

#include "shell/core/LangUtils.h"

#include <QLocale>
#include <QRegularExpression>

QString DBDocTypeToStr(int Type)
{
    switch (Type) {
    case 1: return GetRes("ПРИХОД");
    case 2: return GetRes("РАСХОД");
    case 3: return GetRes("ВОЗВРАТ ПРИХОДА");
    case 4: return GetRes("ВОЗВРАТ РАСХОДА");
    default: return QString();
    }
}

namespace receiptdbtext {

namespace {

QString withLocalePoint(QString Text) { return Text.replace(u'.', QLocale().decimalPoint()); }

} // namespace

QString PlainMoney(Currency Value)
{
    // Four decimals are asked for, so the loop stops at the point at the latest: 100.0000 shrinks
    // to "100." and then to "100", keeping the zeros of the whole part.
    QString text = Value.toString(4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return withLocalePoint(text);
}

QString MoneyTwoDecimals(Currency Value) { return withLocalePoint(Value.toString(2)); }

QString DocDateTime(TDateTime Date, TDateTime Time)
{
    const QLocale locale;
    // The long time format may name the time zone; a document's moment is the register's own.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // "HH:mm:ss t" becomes "HH:mm:ss"; the blanks around the zone go with it.
    timeFormat.remove(zone);
    return locale.toString(Date.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(Time.time(), timeFormat.trimmed());
}

QStringList ShiftTotalLines(int Session, int Number, const QString &DateTime, int DocType, Currency Total)
{
    return {GetRes("СМЕНА %1/ФД %2").arg(Session).arg(Number),
            DateTime + GetRes("  КАССОВЫЙ ЧЕК/") + DBDocTypeToStr(DocType),
            GetRes("ИТОГ =") + MoneyTwoDecimals(Total), QString()};
}

} // namespace receiptdbtext
