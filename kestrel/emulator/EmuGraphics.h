#pragma once
// The register's raster graphics: memory A (lines from model parameter 27, the loads of
// 40-byte lines and the driver's own image loading), memory B (the 512-line buffer) and the
// raster line printed a number of times. Line bytes carry dot 8k + i of byte k in bit i (bit 0
// the leftmost) unless the bytes are swapped, which puts bit 7 leftmost.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <optional>

namespace kestrel::emu::graphics {

// A printed dot in a raster row of the paper roll; an unprinted one is a space.
constexpr QChar DotChar = QChar(0x2588);

constexpr int MemoryALines = 1200; // from the first graphics line (model parameter 27)
constexpr int ExLineBytes = 40;    // the line of LoadLineDataEx and WideLoadLineData
constexpr int MemoryBLines = 512;  // numbered from 1
constexpr int MemoryBLineBytes = 64;
// Command overhead of LoadLineDataEx and of LoadGraphics512, in bytes.
constexpr int ExOverhead = 10;
constexpr int Graphics512Overhead = 12;

// Image files the register's driver loads: the widest picture read, and the size of file it
// looks at at all: the largest uncompressed picture memory A takes (32 bits a dot, the widest
// picture, every line), with room for the file's headers and palette.
constexpr int MaxImageWidth = 8192;
constexpr qint64 MaxImageFileSize = qint64(MaxImageWidth) * MemoryALines * 4 + 64 * 1024;

struct ImageRows
{
    int code = 0;          // a result code: 0, or why the file was refused
    QString why;           // a file that was not read: which and why
    QList<QByteArray> rows; // lineBytes bytes each
};

// Reads an image file, thresholds it to black and white (dark and not transparent is a dot)
// and turns it into rows of lineBytes bytes, centred when asked (a wider picture keeps its
// middle, or its left part). More than maxRows rows, or a file that cannot be decoded, is
// refused before its pixels are decoded where the header tells the size.
ImageRows imageRows(const QString &path, int lineBytes, bool center, int maxRows);

// The bytes of LineDataHex: two hex digits a byte, blanks anywhere ("FF 0A ..." or "FF0A");
// nullopt when it is not hex.
std::optional<QByteArray> parseHex(const QString &text);

// A raster row as printed: each dot HorizScale times, at most maxDots dots.
QString rasterText(const QByteArray &line, int horizScale, bool swapBytes, int maxDots);

} // namespace kestrel::emu::graphics
