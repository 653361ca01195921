/*
 * Formats register values and list captions as text lines and computes 32-bit totals from pairs of
 * 16-bit registers, with no device call and no state.
 */
#include "pages/service/core/RegisterLists.h"

#include "shell/core/LangUtils.h"

namespace registerlist {

std::array<TRegisterPair, 3> OperationPairs(bool CapFN)
{
    // With an FN the second and third pairs lie one register higher.
    if (CapFN)
        return {{{185, 186}, {196, 197}, {198, 199}}};
    return {{{185, 186}, {195, 196}, {197, 198}}};
}

qint32 PairTotal(int Low, int High)
{
    // Low 1 and High 2 give 2 * 65536 + 1 = 131073; both at 0xFFFF give -1.
    return qint32((quint32(High) & 0xFFFF) << 16 | (quint32(Low) & 0xFFFF));
}

QStringList CaptionLines(const QString &Caption)
{
    return {QString(), Caption, QLatin1Char(' ') + QString(54, QLatin1Char('-'))};
}

QString RegisterLine(int Number, int NameWidth, const QString &Name, const QString &Value)
{
    // Padding never cuts: a name longer than NameWidth pushes the value to the right.
    return QStringLiteral(" %1.%2 : %3").arg(Number, 3).arg(Name.leftJustified(NameWidth), Value);
}

QString PairLine(int Number, const QString &Name, int Value, qint32 Total)
{
    return RegisterLine(Number, OperationNameWidth, Name, QString::number(Value)) + QStringLiteral(" (Total: %1)").arg(Total);
}

QString CountText(Currency Value)
{
    const qint64 u = Value.units();
    // Half a unit is added away from zero before the truncating division: 2.5 is 25000 units and
    // gives 3, -2.5 gives -3.
    return QString::number((u >= 0 ? u + 5000 : u - 5000) / 10000);
}

QString StoppedLine() { return GetRes("<Прервано пользователем>"); }

QString ErrorLine(int ResultCode, const QString &Description)
{
    return GetRes("<Прервано в результате ошибки: %1 %2>").arg(ResultCode).arg(Description);
}

} // namespace registerlist
