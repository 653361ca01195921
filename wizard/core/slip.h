#pragma once
// Fixed-width text lines for the registration report: shown in a memo, printed on the
// register line by line, saved as text.

#include <QStringList>

namespace morwen {

class TSlip
{
public:
    explicit TSlip(int AWidth);

    void Clear();
    // Centred: one line, the text not cut. Otherwise the text is cut into pieces of Width.
    void AddStr(const QString &AStr, bool ACentered = false);
    // Right-aligned label and value in Width, or the label column form when not RightAligned.
    void AddPair(const QString &AStr1, const QString &AStr2);
    // Label padded to Width2, ": ", value; never cut.
    void AddPair2(const QString &AStr1, const QString &AStr2);

    const QStringList &Lines() const { return FLines; }
    int Width() const { return FWidth; }
    void setWidth(int AWidth) { FWidth = AWidth; }
    int Width2() const { return FWidth2; }
    void setWidth2(int AWidth2) { FWidth2 = AWidth2; }
    bool RightAligned() const { return FRightAligned; }
    void setRightAligned(bool ARightAligned) { FRightAligned = ARightAligned; }

private:
    QStringList FLines;
    int FWidth;
    int FWidth2 = 0;
    bool FRightAligned = false;
};

} // namespace morwen
