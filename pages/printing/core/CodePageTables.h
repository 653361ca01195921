#pragma once
// Texts of the code-page tests: the character table (16 rows of 16 code points), the Armenian
// sample and the table of numeric references "&#n;" the register prints as byte n.
//
// A text edit breaks a line at LF and CR, so in a memo the C0 control characters (codes 0 to 31)
// stand as their control pictures (U+2400 + code); FromControlPictures gives back the codes
// before a line is printed.

#include <QString>
#include <QStringList>

// Row r of the character table: "0x%.2X " with 16r and the characters 16r .. 16r + 15.
QString CharacterTableRow(int Row, bool ControlPictures);
// The 16 rows, with control pictures (for a memo).
QStringList CharacterTableLines();
// U+0530 .. U+058F in 12 lines of 8: "0x%.4X: " with the first code point, then the characters.
QStringList ArmenianSampleLines();
// 32 lines "0x%.2X " with 8r and the references "&#8r;" .. "&#8r+7;".
QStringList NumericReferenceLines();

QString ToControlPictures(const QString &Text);
QString FromControlPictures(const QString &Text);
