#pragma once
// Morwen's one shared driver object and the helpers every page uses on it: the result
// check, capability tests, device-table access by logical table number, FFD tags, and the
// registration sequence.

#include "kestrel/TKestrel.h"
#include "wizard/core/untRegParams.h"

#include <functional>

namespace morwen {

// Creates the shared object once (with the driver's own OFD exchange suspended); a driver
// that cannot be created raises KestrelError.
void CreateDriver();
void FreeDriver();
bool DriverExists();
// The shared object; raises EWizardError before CreateDriver, and EDriverThreadError on a
// thread that is neither the GUI thread nor a TDriverThread.
TKestrel &Driver();

// Raises EDriverError "Ошибка <code>, <description>" on a non-zero code.
void CheckResult(int ACode);

// Model parameter 28; a failed read counts as "not Kelvory".
bool IsKelvory();
bool DeviceIsKelvory();
bool IsModel19();

// Logical tables 18, 19 and 24 to the register's own numbers (model parameters 72, 73, 75).
int CorrectTableNumber(int ATable);
void WriteTableStr(int ATable, int ARow, int AField, const QString &AValue);
void WriteTableInt(int ATable, int ARow, int AField, int AValue);
// Row 1, no field-type query.
void WriteTableIntValue(int ATable, int AField, int AValue);
QString ReadTableStr(int ATable, int ARow, int AField);
int ReadTableInt(int ATable, int ARow, int AField);
// As above, but a field the register lacks (result 93) reads as empty text or 0.
QString ReadTableStrDef(int ATable, int ARow, int AField);
int ReadTableIntDef(int ATable, int ARow, int AField);
// Refuses AValue, before anything is written, when it is longer than the register's text field
// takes (its field structure); AName names the field in the message, the register's own name
// when empty. A number field is not checked here.
void CheckTableStr(int ATable, int AField, const QString &AValue, const QString &AName = QString());

// The number of fields the register's table has (its table structure); 0 for a table the
// register lacks.
int TableFieldCount(int ATable);
// Whether the register's registration table (logical 18) has the field: an older model's
// table ends early.
bool HasRegistrationField(int AField);
// The record drops what the register has no registration field for (the place of settlement,
// the sender's e-mail, the agent kinds, the extended work modes and reasons) and notes which
// it keeps: what the preview and the reports list is what Fiscalize writes.
void DropUnkeptFields(TRegParams &R);

int ReadFFDVersion();
void WriteFFDVersion(int ACode);

void SendTagStr(int ATag, const QString &AValue);
void SendTagByte(int ATag, int AValue);

// Busy answers (80, 75) of the registration commands are repeated with a short pause until
// the total wait reaches a bound; the last code is returned.
struct TBusyRetry
{
    int PauseMs = 50;
    int TotalMs = 10000;
};
TBusyRetry BusyRetry();
void SetBusyRetry(const TBusyRetry &ARetry);
int RepeatWhileBusy(const std::function<int()> &AOperation);

// The registration sequence: writes the record into the register and runs the registration
// or re-registration command. Only the fields the register's tables have are written: models
// differ in what they keep. What the FN would refuse (its phase for the work type, an open
// shift or document, another taxpayer without a new FN) is refused before the first write; a
// failure after it cancels the open document and puts back every value written.
void Fiscalize(const TRegParams &R);

} // namespace morwen
