/*
 * Turns one answer of the scan into its memo line: command 0x1B answered with 55 gives "1B", and a
 * negative result ends the scan.
 */
#include "pages/service/core/CommandScan.h"

namespace rawcmd {

QString HexText(int Value)
{
    return QString::number(quint32(Value), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString ScanLine(int Code, int Result, bool &Stop)
{
    Stop = Result < 0;
    if (Stop)
        return QStringLiteral("Error: ") + HexText(Result);
    if (Result == Unsupported)
        return HexText(Code);
    return QString();
}

} // namespace rawcmd
