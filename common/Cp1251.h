#pragma once
// Windows-1251, one byte a character, without a text converter: device text and text files
// from older cash tools.

#include <QByteArray>
#include <QString>

// The character of a byte; 0x98 has none and gives U+FFFD.
QChar Cp1251Char(quint8 Byte);
QString FromCp1251(const QByteArray &Data);
// The byte of a character; Missing for a character the code page lacks.
char Cp1251Byte(char16_t Char, char Missing = '?');
