#pragma once
// Reports of the device status page: the long and short status, device metrics, model
// parameters, the driver's error texts and its version, built as memo lines from the driver's
// output properties, and the decoders of port, FM record and key-update codes.

#include <QString>
#include <QStringList>

class TDriver;
class TKestrel;

namespace devstatus {

// Widths of the labelled lines.
constexpr int ValueWidth = 26;
constexpr int BoolWidth = 33;
constexpr int ModelParamWidth = 44;
constexpr int VersionWidth = 14;

// The lines of one report. Labels are translated by the caller's Add... functions.
class StatusLines
{
public:
    // The text as it stands.
    void AddRaw(const QString &Text) { FLines << Text; }
    // " " + text.
    void AddMemoLine(const QString &Text) { FLines << QLatin1Char(' ') + Text; }
    // " " + Format("%-*s: %s"); a longer label is not cut.
    void AddLineWidth(int Width, const QString &Label, const QString &Value);
    void AddLine(const QString &Label, const QString &Value) { AddLineWidth(ValueWidth, Label, Value); }
    void AddLine(const QString &Label, int Value) { AddLine(Label, QString::number(Value)); }
    void AddBool(const QString &Label, bool Value);
    // 40 "-".
    void AddSeparator();
    // An empty line, then " " + title between two separators.
    void AddHeading(const QString &Title);

    const QStringList &Lines() const { return FLines; }
    bool IsEmpty() const { return FLines.isEmpty(); }
    QString Text() const { return FLines.join(QLatin1Char('\n')); }

private:
    QStringList FLines;
};

QString PortNumToStr(int PortNumber);
QString FMRecordTypeToStr(int Value);
// Keys updated: the status without its two flag bits.
int GetKeysCount(int Status);
QString UpdateKeysErrorCodeToStr(int Code, int Status);
QString UpdateKeysStatusToStr(int Status);
// Four upper-case hex digits: "%.4x".
QString Hex4(int Value);

// After GetECRStatus / GetShortECRStatus / GetDeviceMetrics returned 0.
void AddLongStatus(StatusLines &Lines, TDriver &Drv);
void AddShortStatus(StatusLines &Lines, TDriver &Drv);
void AddDeviceMetrics(StatusLines &Lines, TKestrel &Drv);
void AddDeviceFlags(StatusLines &Lines, TDriver &Drv);
void AddSKNOStatus(StatusLines &Lines, int Status);
// After GetDeviceMetrics returned 0: reads every parameter (error texts of codes 0..255);
// a failing read ends the list, the lines so far stay.
void AddModelParams(StatusLines &Lines, TKestrel &Drv);
void AddErrorList(StatusLines &Lines, TKestrel &Drv);
// No device call.
void AddDriverVersion(StatusLines &Lines, TKestrel &Drv);

} // namespace devstatus
