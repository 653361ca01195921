#pragma once
// Report lines of the FN pages: the status, document and registration reports built from the
// driver's output properties, and the decoders of key-update, OSU and reason codes.

#include "kestrel/TKestrel.h"

#include <QString>
#include <QStringList>

namespace fnreport {

constexpr int FieldWidth = 24;
constexpr int FlagWidth = 40;

// The lines of one report memo. Labels are translated here; values are shown as they stand.
class ReportLines
{
public:
    // " " + text.
    void plain(const QString &text);
    // A line added as it is, without the leading blank.
    void raw(const QString &text);
    // " " + Format("%-*s: %s").
    void value(int width, const QString &label, const QString &value);
    void field(const char *label, const QString &value);
    void flag(const char *label, bool value);
    void separator();

    const QStringList &lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
};

// A 32-bit property value shown as an unsigned number.
QString UnsignedText(int value);
// The date-and-time text in the user's locale; the time is left out when it is midnight.
QString DateTimeText(TDateTime value);
QString DateText(TDateTime value);
QString TimeText(TDateTime value);
// Format("%.2xh, %s").
QString HexCodeText(int code, const QString &text);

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
void AddStatusReport(ReportLines &r, TKestrel &drv);
void AddDocumentReport(ReportLines &r, TKestrel &drv);
void AddTaxBlock(ReportLines &r, int taxType);
void AddWorkModeBlock(ReportLines &r, int workMode, int bitCount);
void AddWorkModeExBlock(ReportLines &r, int workModeEx, int bitCount);
void AddReasonBlock(ReportLines &r, quint32 reasons);

} // namespace fnreport
