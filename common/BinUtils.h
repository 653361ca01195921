#pragma once
// Bits of integers, hex text and little-endian integers inside byte strings. Byte strings are
// QByteArray: one element a byte, nothing implied about text.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Sets bit Bit of Value; never clears one, and a bit number outside 0..7 changes nothing.
void SetBit(quint8 &Value, int Bit);
// True when bit Bit (0..31) of Value is set.
bool TestBit(int Value, int Bit);

// "0A FF": two upper-case digits a byte, one blank between bytes.
QString StrToHex(const QByteArray &Data);
// Hex text back to bytes; groups of at most two digits, a blank ends a group early. Stops at the
// first group that is not hex and returns what it had by then.
QByteArray HexToStr(const QString &Text);
// HexToStr that tells whether the whole text was hex: false at the first group that is not, and
// Bytes then holds what came before it.
bool TryHexToStr(const QString &Text, QByteArray &Bytes);

// Little-endian value of Count bytes from the 1-based position Pos; 0 when they are not all there.
qint64 BinToInt(const QByteArray &Data, int Pos, int Count);
// The Count (1..8) low bytes of Value, least significant first; empty for any other Count.
QByteArray IntToBin(qint64 Value, int Count);

QByteArray BytesToString(const QByteArray &Bytes);
QByteArray StringToBytes(const QByteArray &Text);
QString BytesToHex(const QByteArray &Bytes);
QByteArray HexToBytes(const QString &Text);
