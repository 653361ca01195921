#pragma once
// The register's barcodes: linear codes drawn as graphics or raster lines, EAN-13 by its own
// command, the printer's built-in generator, and two-dimensional codes from a 64-byte block
// buffer or from one piece of data. Each symbol goes onto the receipt paper as one line of
// kind Barcode: "<type>; <parameters>; <data>".

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrel::emu::barcode {

constexpr int BlockCount = 256;
constexpr int BlockBytes = 64;

// The paper text of a symbol; data shown as text when printable, else as hex.
QString symbolLine(const QString &type, const QString &parameters, const QByteArray &data);

// The bytes of BlockDataHex, read as the driver's hex texts are (groups of at most two digits);
// nullopt when it is not hex.
std::optional<QByteArray> hexBytes(const QString &text);

// The check digit of an EAN-13 or UPC-A body (12 or 11 digits).
int gtinCheckDigit(const QByteArray &digits);

} // namespace kestrel::emu::barcode
