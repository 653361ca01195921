#pragma once
// Small shared set-ups of the wizard pages' input controls.

class QLineEdit;
class QString;
class QWidget;

namespace morwen {

// Only digits can be typed (pasting checks the same).
void SetDigitsOnly(QLineEdit *AEdit);
// Enabled the edit shows the window colour, disabled the button face.
void SetButtonFaceWhenDisabled(QLineEdit *AEdit);

// The edit takes at most ALength typed characters (what the register's field holds).
void SetTypingLimit(QLineEdit *AEdit, int ALength);
// Typing stops at ALength characters, but pasted or dropped text comes in whole: the page's
// Next refuses what the register's field cannot take, where a silent cut would register
// part of a name.
void LimitTyping(QLineEdit *AEdit, int ALength);
// Puts AText in whole, beyond the typing limit too: a value read from the register or a file
// is shown as it stands and checked against the register's field before it is written, never
// cut.
void SetWholeText(QLineEdit *AEdit, const QString &AText);
// The save dialog of the text files: "*.txt" or any file, ".txt" added to a bare name; the
// chosen file for a proposed name, empty when cancelled.
QString AskTextFileName(QWidget *AParent, const QString &AProposed);
// The tax authority's site, trimmed, is required and fits the register's field; one that is
// not the usual address asks the operator, and declining refuses. AName names the entry.
// Returns the trimmed site.
QString CheckTaxOfficeURL(QWidget *AParent, const QString &AURL, const QString &AName);
// A registration number that does not belong to the register (its serial number) and the
// taxpayer asks the operator to go on anyway; declining ends the step silently.
void ConfirmRNM(QWidget *AParent, const QString &ARNM, const QString &AINN, const QString &ASerial);

} // namespace morwen
