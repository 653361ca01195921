/*
 * Builds the report as a list of text lines; a change of width or alignment shapes the lines added
 * afterwards, not those already there.
 */
#include "wizard/core/slip.h"

namespace morwen {

TSlip::TSlip(int AWidth) : FWidth(AWidth) {}

void TSlip::Clear() { FLines.clear(); }

void TSlip::AddStr(const QString &AStr, bool ACentered)
{
    if (ACentered) {
        const int pad = (FWidth - int(AStr.size())) / 2;
        // Text longer than the width gives a negative pad, so the indent stops at 0.
        FLines.append(QString(qMax(pad, 0), QLatin1Char(' ')) + AStr);
        return;
    }
    // A register reporting no usable width must not stall the report: keep the text whole.
    if (FWidth < 1) {
        if (!AStr.isEmpty())
            FLines.append(AStr);
        return;
    }
    for (qsizetype pos = 0; pos < AStr.size(); pos += FWidth)
        FLines.append(AStr.mid(pos, FWidth));
}

void TSlip::AddPair(const QString &AStr1, const QString &AStr2)
{
    if (!FRightAligned) {
        AddPair2(AStr1, AStr2);
        return;
    }
    // At width 32 a label of 9 and a value of 4 characters get 19 spaces between them.
    const int gap = qMax(FWidth - int(AStr1.size()) - int(AStr2.size()), 1);
    AddStr(AStr1 + QString(gap, QLatin1Char(' ')) + AStr2, false);
}

void TSlip::AddPair2(const QString &AStr1, const QString &AStr2)
{
    FLines.append(AStr1.leftJustified(FWidth2, QLatin1Char(' ')) + QStringLiteral(": ") + AStr2);
}

} // namespace morwen
