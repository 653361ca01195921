#pragma once
// Checks of the operator's entries: taxpayer number, registration number, versions, the
// sender's e-mail address and the length a register field takes.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace morwen {

// Check digit for position N (10, 11 or 12) of an INN; a non-digit raises EConvertError.
int GetINNCheckDigit(int N, const QString &AINN);
// A 10- or 12-digit INN with correct check digits; a non-digit used in the check raises.
bool CheckINN(const QString &AINN);

// Pads with "0" in front up to AWidth; never cuts.
QString AddLeadingZeros(const QString &AText, int AWidth);
// CRC-16/CCITT-FALSE over the low byte of each character.
quint16 CRCCITT16(const QString &AText);
// The registration number: the number padded to 10, then the CRC of number, INN and serial.
QString GenerateRNM(const QString &ANumber, const QString &AINN, const QString &ASerial);
bool CheckRNM(const QString &ARNM, const QString &AINN, const QString &ASerial);

// -1, 0 or 1 as the first four-part version is lower than, equal to or higher than the second.
int CompareVersion(quint32 AMajor1, quint32 AMinor1, quint32 ARelease1, quint32 ABuild1,
                   quint32 AMajor2, quint32 AMinor2, quint32 ARelease2, quint32 ABuild2);

// The sender's address is required (blanks alone are none; AName names it in the refusal),
// fits AMaxLength when given (RequireText) and, trimmed, holds an at sign that is neither its
// first nor its last character; else EWizardError. Returns the trimmed address.
QString CheckSenderEmail(const QString &AEmail, const QString &AName = QStringLiteral("E-mail отправителя"),
                         int AMaxLength = 0);

// A re-registration without an FN change keeps the taxpayer and the registration number the FN
// was registered with (the FN refuses others): any other is refused with the INN page's warning,
// TaxpayerLockedText. The values are compared trimmed.
QString TaxpayerLockedText();
void CheckTaxpayerKept(const QString &AINN, const QString &ARNM, const QString &ARegisteredINN,
                       const QString &ARegisteredRNM);

// A text longer than the register's field (AMaxLength characters) is refused with a message
// naming the field, before anything is written: the register itself answers a bare error.
void CheckLength(const QString &AText, int AMaxLength, const QString &AName);

// The checks below serve the pages and the Brisk file alike; AName names the field in the
// refusal (the page's label, or the file's attribute).

// Blanks alone are no value: refused with "Введите значение "<name>"!"; else the text trimmed.
// With AMaxLength the trimmed text must fit the register's field as well (CheckLength): the
// blanks around a value are no part of it, and the caller keeps what this returns.
QString RequireText(const QString &AText, const QString &AName, int AMaxLength = 0);
// An address is needed once an address or a place of settlement is given; a register may be
// registered with neither.
void CheckAddress(const QString &AAddress, const QString &APlace, const QString &AName);
// "Неверное значение "<name>": <text>".
[[noreturn]] void RefuseValue(const QString &AName, const QString &AText);
// A port of 1 to 65535 in AText (blanks around it allowed); none for any other text.
std::optional<int> PortNumber(const QString &AText);
bool IsPort(int AValue);
// A port of 1 to 65535, else RefuseValue.
int CheckPort(const QString &AText, const QString &AName);
// Only the digits 0 to 9 (an empty text too).
bool IsDigits(const QString &AText);
// CheckINN that answers false for a text holding a non-digit instead of raising.
bool IsValidINN(const QString &AINN);

} // namespace morwen
