#pragma once
// Reports of the FN pages (built with the shell's TReportLines): the status, document and registration reports built from the
// driver's output properties, and the decoders of key-update, OSU and reason codes.

#include "kestrel/TKestrel.h"
#include "shell/core/ReportLines.h"

#include <QString>
#include <QStringList>

namespace fnreport {

constexpr int FieldWidth = TReportLines::DefaultValueWidth;
constexpr int FlagWidth = TReportLines::DefaultBoolWidth;

// A 32-bit property value shown as an unsigned number.
QString UnsignedText(int value);
// The date-and-time text in the user's locale; the time is left out when it is midnight.
QString DateTimeText(TDateTime value);
QString DateText(TDateTime value);
QString TimeText(TDateTime value);

// Key-update outcome from UpdateKeysResultCode and UpdateKeysStatus (may hold a CR LF).
int GetKeysCount(int status);
QString GetUpdateKeysResult(int resultCode, int status);
QString OSUSupportStatusToStr(int status);
QString FNSoftTypeToStr(int type);
// Answer line of the marking-code service key update, by the first answer byte.
QString OkpUpdateResultText(quint8 firstByte);

// The reasons for changed registration data: bits 0..21 and 31.
struct ReasonCode
{
    int bit;
    const char *text;
};
const QList<ReasonCode> &ReasonCodes();

QString RegistrationReasonToStr(int code);

// Report blocks over the driver's current output properties.
void AddStatusReport(TReportLines &r, TKestrel &drv);
void AddDocumentReport(TReportLines &r, TKestrel &drv);
void AddTaxBlock(TReportLines &r, int taxType);
void AddWorkModeBlock(TReportLines &r, int workMode, int bitCount);
void AddWorkModeExBlock(TReportLines &r, int workModeEx, int bitCount);
void AddReasonBlock(TReportLines &r, quint32 reasons);

} // namespace fnreport
