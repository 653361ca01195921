#pragma once
// Texts of the receipt database pages: the names of the document types, money as plain decimal
// text and as a total with two decimals, the date-time of a document, and the four lines the
// shift totals show for one receipt. Every number uses the user's locale separator.

#include "kestrel/KestrelTypes.h"

#include <QString>
#include <QStringList>

// 1 "ПРИХОД", 2 "РАСХОД", 3 "ВОЗВРАТ ПРИХОДА", 4 "ВОЗВРАТ РАСХОДА"; any other type: empty.
QString DBDocTypeToStr(int Type);

namespace receiptdbtext {

// "12,5" for 12.5000, "3" for 3.0000: no trailing zeros, built from the fixed-point value.
QString PlainMoney(Currency Value);
// "123,40": two decimals, rounded half away from zero, no grouping.
QString MoneyTwoDecimals(Currency Value);
// The locale's short date and long time (without a time zone), as a document's moment.
QString DocDateTime(TDateTime Date, TDateTime Time);

// "СМЕНА s/ФД n", "<date-time>  КАССОВЫЙ ЧЕК/<type>", "ИТОГ =<total>", "".
QStringList ShiftTotalLines(int Session, int Number, const QString &DateTime, int DocType, Currency Total);

} // namespace receiptdbtext
