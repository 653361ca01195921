#pragma once
// Reports of the device status page: the long and short status, device metrics, model
// parameters, the driver's error texts and its version, built as memo lines from the driver's
// output properties with the shell's TReportLines, and the decoders of port, FM record and key-update codes.

#include "shell/core/ReportLines.h"

#include <QString>

class TDriver;
class TKestrel;

namespace devstatus {

// Widths of the labelled lines: a report is a TReportLines(ValueWidth, BoolWidth).
constexpr int ValueWidth = 26;
constexpr int BoolWidth = 33;
constexpr int ModelParamWidth = 44;
constexpr int VersionWidth = 14;

QString PortNumToStr(int PortNumber);
QString FMRecordTypeToStr(int Value);
QString UpdateKeysErrorCodeToStr(int Code, int Status);
QString UpdateKeysStatusToStr(int Status);

// After GetECRStatus / GetShortECRStatus / GetDeviceMetrics returned 0.
void AddLongStatus(TReportLines &Lines, TDriver &Drv);
void AddShortStatus(TReportLines &Lines, TDriver &Drv);
// WithCodePageText: the code page's name after its number.
void AddDeviceMetrics(TReportLines &Lines, TKestrel &Drv, bool WithCodePageText = true);
// WithKind: the flags' label names the kind of device ("Флаги кассовой техники").
void AddDeviceFlags(TReportLines &Lines, TDriver &Drv, bool WithKind = true);
void AddSKNOStatus(TReportLines &Lines, int Status);
// The yes/no lines of the fiscal memory's flags (devices without an FN).
void AddFMFlagLines(TReportLines &Lines, TDriver &Drv);
// After GetDeviceMetrics returned 0: reads every parameter (error texts of codes 0..255);
// a failing read ends the list, the lines so far stay.
void AddModelParams(TReportLines &Lines, TKestrel &Drv);
void AddErrorList(TReportLines &Lines, TKestrel &Drv);
// No device call.
void AddDriverVersion(TReportLines &Lines, TKestrel &Drv);

} // namespace devstatus
