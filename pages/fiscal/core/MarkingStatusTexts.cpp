/*
 * Turns numeric state codes of the marking exchange into operator texts, one independent switch
 * for each kind of code. The functions keep no state and look the text up through GetRes on every
 * call. A code without a case gets the shared unknown-value text, so the result can be shown
 * without a range check.
 */
#include "pages/fiscal/core/MarkingStatusTexts.h"

#include "shell/core/LangUtils.h"

namespace {

QString Unknown() { return GetRes("неизвестное значение"); }

} // namespace

QString MessageStateToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("нет активного обмена");
    case 1: return GetRes("начато чтение уведомления");
    case 2: return GetRes("ожидание квитанции на уведомление");
    default: return Unknown();
    }
}

QString MCCheckStatusToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("работа с КМ временно заблокирована");
    case 1: return GetRes("нет КМ на проверке");
    case 2: return GetRes("передан КМ в команде B1h");
    case 3: return GetRes("сформирован запрос о статусе КМ в команде B5h");
    case 4: return GetRes("получен ответ на запрос о статусе КМ в команде B6h");
    default: return Unknown();
    }
}

QString MCNotificationStatusToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("уведомление о реализации не формируется");
    case 1: return GetRes("начато формирование уведомления о реализации");
    default: return Unknown();
    }
}

// The argument is the number of a fill band, not a percentage: 2 reads as 80 to 90%, while 75
// falls through to the unknown-value text.
QString MCStorageSizeToStr(int Value)
{
    switch (Value) {
    case 0: return GetRes("менее чем 50%");
    case 1: return GetRes("от 50 до 80%");
    case 2: return GetRes("от 80 до 90%");
    case 3: return GetRes("более чем 90%");
    default: return Unknown();
    }
}
