#pragma once
// Data of the 2D barcode pages: a data file read whole within the size the length field can
// hold, its split into the register's 64-byte blocks, and the PDF417 page's parameter mapping.

#include <QByteArray>
#include <QList>
#include <QString>

// The most data one 2D print can name ("Длина данных:" holds 0..65535).
constexpr qint64 MaxBarcodeFileSize = 65535;
constexpr int BarcodeBlockSize = 64;

// The file's bytes; a larger file, or anything but a regular file, is refused with a message
// naming it (UserError), before its data is read.
QByteArray ReadBarcodeFile(const QString &FileName);

// The data in blocks of BarcodeBlockSize bytes (the last shorter); none for empty data.
QList<QByteArray> SplitBarcodeBlocks(const QByteArray &Data);

// BarcodeParameter1..5 of the PDF417 page from its list positions and fields: columns as
// the position (0 automatic), rows, module width and symbol height as position + 2, error
// correction level.
struct TPDF417Params
{
    int Parameters[5];
};
TPDF417Params PDF417Params(int ColumnIndex, int RowCount, int ModuleWidthIndex, int SymbolHeightIndex,
                           int ErrorCorrectionLevel);
