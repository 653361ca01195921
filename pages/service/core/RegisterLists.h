#pragma once
// Lines of the register lists (cash, extended and operation registers) of the register pages
// and the full-status report, and the register facts they need: which extended registers hold
// counts and which operation registers pair into 32-bit totals.

#include "kestrel/CountRegisters.h"
#include "kestrel/KestrelTypes.h"

#include <QString>
#include <QStringList>
#include <array>

namespace registerlist {

constexpr int CashFirst = 0;
constexpr int CashLast = 255;
constexpr int ExtendedFirst = 4096;
constexpr int ExtendedLast = 4522;
constexpr int OperationFirst = 0;
constexpr int OperationLast = 255;
// GetOperationReg past the device's last operation register.
constexpr int NoOperationRegister = 51;
// Name widths of the pages' lists and of the full-status report.
constexpr int CashNameWidth = 56;
constexpr int OperationNameWidth = 50;
constexpr int ReportNameWidth = 44;

// The extended cash registers that hold counts, not money: the driver's own list.
using kestrel::IsCountRegister;

// Operation registers holding the low and the high 16 bits of one 32-bit total.
struct TRegisterPair
{
    int Low;
    int High;
};
std::array<TRegisterPair, 3> OperationPairs(bool CapFN);
// The pair's total: the low 16 bits of each joined, read as a signed 32-bit number.
qint32 PairTotal(int Low, int High);

// An empty line, " " + caption (the caption brings its own blank), " " + 54 "-".
QStringList CaptionLines(const QString &Caption);
// Format(" %3d.%-*s : %s").
QString RegisterLine(int Number, int NameWidth, const QString &Name, const QString &Value);
// Format(" %3d.%-50s : %d (Total: %d)").
QString PairLine(int Number, const QString &Name, int Value, qint32 Total);
// A count held in a money property, rounded to a whole number.
QString CountText(Currency Value);

// The two lines that end a list early (translated).
QString StoppedLine();
QString ErrorLine(int ResultCode, const QString &Description);

} // namespace registerlist
