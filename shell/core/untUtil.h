#pragma once
// Small text, money and number helpers of Tarvik's pages.

#include "common/BinUtils.h" // TestBit
#include "kestrel/KestrelTypes.h"
#include "shell/core/ComPort.h"    // IntToBaudRate

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// "[да]" / "[нет]".
QString BoolToYesNo(bool Value);
// BoolToYesNo of one bit of Value.
QString GetBitStr(int Value, int Bit);
// The text, or "не задан" / "не введен" when it is empty.
QString GetINN(const QString &Text);
QString GetRNM(const QString &Text);
QString GetSerialNumber(const QString &Text);

// Raises UserError naming the field when Text is longer than 1024 characters.
void CheckIntStr(const QString &Text, const QString &FieldName);
// Money text ("1 234,56" or "1234.56") rounded to hundredths. Raises UserError naming the field
// for text it cannot read and for values above 10995116277 or beyond the currency range.
Currency GetSumm(const QString &Text, const QString &FieldName);

// CP866 to CP1251; characters CP1251 has no place for become '?'.
char Char866To1251(char Char);
QByteArray Str866To1251(const QByteArray &Text);

// A translated text's "%d" and "%s" filled by kind: each "%d" in turn takes the next of Numbers,
// then each "%s" the next of Texts; a catalogue text never reaches printf. A placeholder with no
// value left stays as it is, and an inserted value is never searched again.
QString FillFormat(QString Format, const QList<qint64> &Numbers, const QStringList &Texts = {});

// Pads with "0" on the left to Width characters, or keeps the first Width characters.
QString AddLeadingZeros(const QString &Text, int Width);

// Value rounded to a multiple of Step, halves away from zero, tolerant of binary fractions
// (1.005 -> 1.01). A zero or non-finite Step leaves Value as it is.
double ExRound(double Value, double Step);
int Min(int A, int B);
QString Int64ToStr(qint64 Value);
// Format("%.2f"): two decimals with the locale's decimal separator, no thousands separators.
QString Fixed2(double Value);

// Hex text of the bytes; with Spaces every byte is followed by one blank ("0A FF ").
QString StrToHex(const QByteArray &Data, bool Spaces);

// The device's one-byte TCP-port code: high nibble -> bits 12..15, low nibble -> bits 0..3,
// bits 4..11 fixed at 0x03.
int DecodeTCPPort(int Code);
int EncodeTCPPort(int Port);
