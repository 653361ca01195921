/*
 * Copies the driver's answer to a status request into a TIBMStatus and formats it as report lines.
 * ReadIBMStatus has to run while the driver's properties still hold that answer; the reports then
 * work from the copy alone. Both reports show the eight bytes twice, first as values and then in
 * detail. The short one decodes one flag, the long one five, and it also shows the counters, times
 * and cash.
 */
#include "pages/printing/core/IBMStatusReport.h"

#include "shell/core/LangUtils.h"
#include "shell/core/ReportLines.h"
#include "shell/core/untDriver.h"

#include <QLocale>

namespace {

// Bit texts of bytes 1, 2, 3, 5, 7 and 8, bit 0 first; the printer's own texts, never translated.
const char *const BitTexts[8][8] = {
    {"Command complete", "Cash receipt right home position", "Left home position", "Document right home position",
     "Reserved. Always 0", "Ribbon cover open", "Cash receipt print error", "Command reject"},
    {"Document ready", "Document present under the front sensor", "Document present under the top sensor",
     "Reserved. Always equals 1", "Print buffer held", "Open throat position", "Buffer empty", "Buffer Full"},
    {"Memory sector is full", "Home error", "Document error", "Flash EPROM load error or MCT load error",
     "Reserved. Always equals 0", "User flash storage sector is full", "Firmware error", "Command complete"},
    {},
    {"Printer ID Request Address command", "EC Level", "MICR Read", "MCT Read", "User flash read",
     "Reserved. Defaults to 1", "Reserved", "Reserved"},
    {},
    {"Station selection low order bit", "Reserved", "Reserved", "Cash drawer status", "Print key pressed",
     "Reserved. Defaults to 1", "Station Selection high order bit", "Document feed error"},
    {"Fiscal offline mode", "Fiscal offline mode", "Fiscal offline mode", "Reserved", "Reserved", "Reserved",
     "Reserved", "Reserved"},
};

// The index is the bit number in Flags, so the order of the texts matters.
const char *const LongFlagTexts[5] = {N_NOOP("Сериализована"), N_NOOP("Фискализирована"), N_NOOP("Активизирована"),
                                      N_NOOP("Смена открыта"), N_NOOP("24 часа кончились")};

QString Separator() { return QString(37, QLatin1Char('-')); }

// A clear bit gives a space and not an empty text, so the brackets keep their width.
QString Mark(bool Set) { return Set ? QStringLiteral("x") : QStringLiteral(" "); }

QString FlagLine(int Flags, int Bit, const char *Text)
{
    // With Flags 5 (binary 101), bits 0 and 2 get an "x" and bit 1 stays blank.
    return QStringLiteral("[%1] %2").arg(Mark(Flags & (1 << Bit)), GetRes(Text));
}

QString FlagsLine(int Flags) { return QStringLiteral("%1: %2").arg(GetRes("Флаги")).arg(Flags); }

QString ValueLine(const QString &Value, const char *Caption)
{
    // The width -10 aligns the value left in ten columns so that the captions line up; a longer
    // value is not cut but pushes its caption to the right.
    return QStringLiteral("%1 %2").arg(Value, -10).arg(GetRes(Caption));
}

void AddStatusBytes(QStringList &Lines, const TIBMStatus &S)
{
    Lines << Separator();
    // Bytes are numbered from 1 in the report and from 0 in the array.
    for (int n = 1; n <= 8; ++n)
        Lines << IBMStatusByteText(n, S.Bytes[n - 1]);
    Lines << Separator();
}

void AddStatusBits(QStringList &Lines, const TIBMStatus &S)
{
    for (int n = 1; n <= 8; ++n) {
        const int value = S.Bytes[n - 1];
        Lines << Separator() << IBMStatusByteText(n, value);
        // Byte 6 is shown as a number, not as bits. Bytes 4 and 6 have empty rows in BitTexts, so
        // both skip the bit loop, which would print eight lines without a text.
        if (n == 6) {
            Lines << QStringLiteral("    Contains the current line count");
            continue;
        }
        if (n == 4)
            continue;
        // A first byte of 129 (0x81) marks "1.0 [x] Command complete" and "1.7 [x] Command
        // reject"; the six lines between them have a blank mark.
        for (int bit = 0; bit < 8; ++bit)
            Lines << QStringLiteral("%1.%2 [%3] %4")
                         .arg(n)
                         .arg(bit)
                         .arg(Mark(value & (1 << bit)), QString::fromLatin1(BitTexts[n - 1][bit]));
    }
    Lines << Separator();
}

} // namespace

TIBMStatus ReadIBMStatus(TDriver &Drv, bool Long)
{
    TIBMStatus S;
    S.OperatorNumber = Drv.OperatorNumber;
    S.Bytes = {Drv.IBMStatusByte1, Drv.IBMStatusByte2, Drv.IBMStatusByte3, Drv.IBMStatusByte4,
               Drv.IBMStatusByte5, Drv.IBMStatusByte6, Drv.IBMStatusByte7, Drv.IBMStatusByte8};
    // Keeps the low eight bits, so a byte that arrived sign-extended as -127 is shown as 129 and
    // the hex text stays within one byte.
    for (int &b : S.Bytes)
        b &= 0xFF;
    S.Flags = Drv.IBMFlags;
    // After a short request the fields below keep their zeros and empty texts, so values left in
    // the driver by another command are not taken for part of this answer.
    if (!Long)
        return S;
    // Date and time become text here, in the default locale, and the reports insert them
    // unchanged.
    const QLocale locale;
    S.Date = locale.toString(Drv.Date.value().date(), QLocale::ShortFormat);
    S.Time = locale.toString(Drv.Time.value().time(), QLocale::LongFormat);
    S.SessionNumber = Drv.SessionNumber;
    S.DocumentNumber = Drv.IBMDocumentNumber;
    S.SaleReceipts = Drv.IBMLastSaleReceiptNumber;
    S.BuyReceipts = Drv.IBMLastBuyReceiptNumber;
    S.ReturnSaleReceipts = Drv.IBMLastReturnSaleReceiptNumber;
    S.ReturnBuyReceipts = Drv.IBMLastReturnBuyReceiptNumber;
    S.SessionDay = Drv.IBMSessionDay;
    S.SessionMonth = Drv.IBMSessionMonth;
    S.SessionYear = Drv.IBMSessionYear;
    S.SessionHour = Drv.IBMSessionHour;
    S.SessionMin = Drv.IBMSessionMin;
    S.SessionSec = Drv.IBMSessionSec;
    // The driver formats the amount now because the reports have no access to it.
    S.Cash = Drv.AmountToStr(Drv.Summ1);
    return S;
}

QString IBMStatusByteText(int Number, int Value)
{
    return QStringLiteral("%1 %2: %3 = 0x%4h").arg(GetRes("Байт состояния")).arg(Number).arg(Value).arg(HexText(Value, 1));
}

QStringList IBMShortReport(const TIBMStatus &S)
{
    QStringList lines;
    lines << QStringLiteral("%1: %2").arg(GetRes("Номер оператора")).arg(S.OperatorNumber);
    AddStatusBytes(lines, S);
    // Only bit 0 is decoded here; the line before it gives the whole flags value as a number.
    lines << FlagsLine(S.Flags) << FlagLine(S.Flags, 0, N_NOOP("Буфер печати пуст"));
    AddStatusBits(lines, S);
    return lines;
}

QStringList IBMLongReport(const TIBMStatus &S)
{
    // Keeps the low byte and pads it to two digits: 7 gives "07", while a value of 100 or more
    // keeps its three digits.
    const auto two = [](int v) { return QString::asprintf("%.2d", v & 0xFF); };
    QStringList lines;
    lines << ValueLine(QString::number(S.OperatorNumber), N_NOOP("Номер оператора"))
          << ValueLine(S.Date, N_NOOP("Текущая дата")) << ValueLine(S.Time, N_NOOP("Текущее время"))
          << ValueLine(QString::number(S.SessionNumber), N_NOOP("Последняя закрытая смена"))
          << ValueLine(QString::number(S.DocumentNumber), N_NOOP("Номер документа"))
          << ValueLine(QString::number(S.SaleReceipts), N_NOOP("Количество чеков продаж"))
          << ValueLine(QString::number(S.BuyReceipts), N_NOOP("Количество чеков покупок"))
          << ValueLine(QString::number(S.ReturnSaleReceipts), N_NOOP("Количество чеков возврата продаж"))
          << ValueLine(QString::number(S.ReturnBuyReceipts), N_NOOP("Количество чеков возврата покупок"))
          << ValueLine(two(S.SessionDay) + u'.' + two(S.SessionMonth) + u'.' + two(S.SessionYear),
                       N_NOOP("Дата начала открытой смены"))
          << ValueLine(two(S.SessionHour) + u':' + two(S.SessionMin) + u':' + two(S.SessionSec),
                       N_NOOP("Время начала открытой смены"))
          << ValueLine(S.Cash, N_NOOP("Наличные в кассе"));
    AddStatusBytes(lines, S);
    lines << FlagsLine(S.Flags);
    // The bound must match the length of LongFlagTexts.
    for (int bit = 0; bit < 5; ++bit)
        lines << FlagLine(S.Flags, bit, LongFlagTexts[bit]);
    AddStatusBits(lines, S);
    return lines;
}
