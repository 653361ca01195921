#pragma once
// Reports of the OFD exchange page built from driver outputs and device-table values: the
// exchange-status block, the notification-exchange lines, the OFD answer text, the service
// line; and the two conversions of the receipt-requisites page that need their own rules.

#include "kestrel/KestrelTypes.h"
#include "shell/core/ReportLines.h"

#include <QString>
#include <QStringList>

namespace fnreport {

// Outputs of FNGetInfoExchangeStatus.
struct InfoExchangeStatus
{
    int status = 0;
    int messageState = 0;
    int messageCount = 0;
    int documentNumber = 0;
    TDateTime when; // Date + Time
};
void AddInfoExchangeStatus(TReportLines &r, const InfoExchangeStatus &s);

// Outputs of FNGetKMServerExchangeStatus.
struct KMServerExchangeStatus
{
    int messageState = 0;
    int messageCount = 0;
    int messageNumber = 0;
    TDateTime when; // Date + Time; zero when every notification has its ticket
    int freeMemorySize = 0;
};
// The lines as they go into the memo (no leading blank).
QStringList KMServerExchangeLines(const KMServerExchangeStatus &s);

// The OFD's answer from table 20: the error flag (field 6) and the error code (field 7).
QString OFDErrorToStr(int errorFlag, int errorCode);

// Text of the state of a system service.
QString ServiceStateText(bool installed, bool running);

// The cashless sum of tag 1082 in kopecks: "," or "." as decimal separator whatever the
// user's locale, the sum times 100 rounded to the nearest integer, halves to even. Text that
// is not a number raises the conversion error naming the field.
qint64 CashlessKopecks(const QString &text, const QString &field);

} // namespace fnreport
