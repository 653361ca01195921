/*
 * Turns exchange values already read from the driver into report lines and texts; nothing here
 * calls the driver. AddInfoExchangeStatus appends to the caller's report, while the other
 * functions return their result. Dates and unsigned numbers are formatted by the helpers of
 * FNReports, so they look alike in both sets of reports. CashlessKopecks goes the other way, from
 * typed text to a whole number.
 */
#include "pages/fiscal/core/FNOFDReports.h"

#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/core/MarkingStatusTexts.h"
#include "shell/core/FieldNumbers.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untUtil.h"

#include <cmath>

namespace fnreport {

void AddInfoExchangeStatus(TReportLines &r, const InfoExchangeStatus &s)
{
    // The position in the array is the bit number, so the order must not change, and the loop
    // below must match the length. Status 5 (binary 101) sets the first and third rows.
    static const char *const bits[] = {
        N_NOOP("Транспортное соединение установлено"), N_NOOP("Есть сообщение для передачи в ОФД"),
        N_NOOP("Ожидание ответного сообщения от ОФД"), N_NOOP("Есть команда от ОФД"),
        N_NOOP("Изменились настройки соединения с ОФД"), N_NOOP("Ожидание ответа на команду от ОФД")};
    r.AddSeparator();
    r.AddField("Статус инф. обмена", HexText(s.status, 1) + QLatin1Char('h'));
    r.AddSeparator();
    for (int bit = 0; bit < 6; ++bit)
        r.AddFlag(bits[bit], TestBit(s.status, bit));
    r.AddSeparator();
    r.AddFlag("Состояние чтения сообщения", s.messageState == 1);
    r.AddField("Количество сообщений для ОФД", QString::number(s.messageCount));
    r.AddField("Номер документа для ОФД первого в очереди", UnsignedText(s.documentNumber));
    r.AddField("Дата и время документа для ОФД первого в очереди", DateTimeText(s.when));
}

QStringList KMServerExchangeLines(const KMServerExchangeStatus &s)
{
    QStringList lines;
    lines << Translate("Состояние передачи уведомлений   : ") + QString::number(s.messageState) + QStringLiteral(", ")
                 + MessageStateToStr(s.messageState);
    lines << Translate("Количество уведомлений в очереди : ") + QString::number(s.messageCount);
    lines << Translate("Номер текущего уведомления       : ") + QString::number(s.messageNumber);
    lines << Translate("Дата и время текущего уведомления: ")
                 + (s.when.isZero() ? Translate("на все уведомления получена квитанция") : DateTimeText(s.when));
    lines << Translate("Заполн. обл. хранения уведомлений  : ") + QString::number(s.freeMemorySize) + QLatin1Char('%');
    return lines;
}

QString OFDErrorToStr(int errorFlag, int errorCode)
{
    // The flag decides alone: with 0 the code is ignored, even if it still holds a value.
    if (errorFlag == 0)
        return Translate("0, Нет ошибок");
    static const char *const texts[] = {N_NOOP("Неверный фискальный признак"), N_NOOP("Неверный формат квитанции"),
                                        N_NOOP("Неверный номер ФД"), N_NOOP("Неверный номер ФН"),
                                        N_NOOP("Неверный CRC"), N_NOOP("Неверный ИНН ОФД")};
    // Codes count from 1 and the array from 0: code 5 takes texts[4]. Any code outside 1 to 6
    // keeps its number before the general text.
    const QString text = errorCode >= 1 && errorCode <= 6 ? Translate(texts[errorCode - 1])
                                                          : Translate("Неизвестный код ошибки");
    return QString::number(errorCode) + QStringLiteral(", ") + text;
}

QString ServiceStateText(bool installed, bool running)
{
    // An absent service is reported as such whatever running says.
    if (!installed)
        return Translate("Служба не установлена");
    return running ? Translate("Служба запущена") : Translate("Служба остановлена");
}

qint64 CashlessKopecks(const QString &text, const QString &field)
{
    const std::optional<double> value = DecimalValue(text);
    // The 0 for unreadable text only fills the variable; the !value test below refuses it. 0.125
    // gives 12.5 and rounds to 12, 0.375 gives 37.5 and rounds to 38.
    const double kopecks = value ? *value * 100 : 0;
    // The limit lies just below the largest qint64, about 9.22e18, so the cast at the end cannot
    // overflow; infinities and NaN are refused here as well.
    if (!value || !std::isfinite(kopecks) || std::fabs(kopecks) > 9.0e18)
        RefuseNumber(text, field);
    // The default rounding mode rounds halves to even.
    return qint64(std::nearbyint(kopecks));
}

} // namespace fnreport
