#pragma once
// The raw command page's scan for one-byte commands the device does not support, kept apart
// from the page so the lines it writes are tested without widgets.

#include <QString>

namespace rawcmd {

constexpr int FirstCommand = 0x00;
constexpr int LastCommand = 0xFF;
// Never sent by the scan.
constexpr int SkippedCommand = 0x16;
// The device's answer to a command it does not support.
constexpr int Unsupported = 55;

// Format "%.2x": at least two upper-case hex digits; a negative number as its 32-bit two's
// complement ("FFFFFFFF" for -1).
QString HexText(int Value);

// The scan's memo line for command Code answered with Result: the command when the device does
// not support it, "Error: " and the result when the driver failed; empty for any other
// answer. Stop is set when the scan ends with this command.
QString ScanLine(int Code, int Result, bool &Stop);

} // namespace rawcmd
