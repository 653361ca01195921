#pragma once
// Fiscal data tags as the FN stores them: tag and length as two little-endian bytes each,
// then the value. Text in the FN's code page 866.

#include "kestrel/KestrelTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kestrel::emu {

QByteArray tlv(int tag, const QByteArray &value);
// The whole TLVs of a run, each as its tag and its whole TLV; the walk ends at a header whose
// value would run past the end, and *rest, when given, receives the bytes from there on.
QList<QPair<int, QByteArray>> tlvRun(const QByteArray &run, QByteArray *rest = nullptr);
// Whether a run of whole TLVs holds the tag at its top level, and the run without it.
bool hasTag(const QByteArray &run, int tag);
QByteArray withoutTag(const QByteArray &run, int tag);
QByteArray toCp866(const QString &text);
// A text tag's value in the FN's code page, or nothing when the text is empty or longer than
// the tag takes.
std::optional<QByteArray> textValue(const QString &text, int maxLength);
QString fromCp866(const QByteArray &bytes);
// The bytes low bytes of value, least significant first (the FN's fixed-size integers).
QByteArray littleEndian(quint64 value, int bytes);
// Variable-length number: little-endian, as few bytes as it needs (at least one).
QByteArray vln(quint64 value);
// Floating-point number: one byte of decimals, then the digits as a VLN.
QByteArray fvln(double value);
// Seconds since 1970 of the register's local time, four bytes.
QByteArray unixTime(const TDateTime &t);
// A decimal text as a VLN; a fraction counts hundredths (money in kopecks).
std::optional<quint64> vlnFromText(const QString &text);

} // namespace kestrel::emu
