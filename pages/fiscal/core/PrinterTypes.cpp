/*
 * Names fiscal document types and storage error codes. Document types arrive in two different
 * numberings, so there are two lookup functions over one set of shared names, and passing a code
 * to the wrong one yields a plausible but false name. Both start from the unknown-type text, let
 * the switch replace it and translate once at the end. The error texts stand apart and are
 * returned without translation.
 */
#include "pages/fiscal/core/PrinterTypes.h"

#include "shell/core/LangUtils.h"

namespace {

// These hold untranslated literals marked with N_NOOP. GetRes is applied at each call, not when
// the constants are set up, so both functions share one spelling of a name. Changing a literal
// changes the key that is looked up.
const char *const kNoDocument = N_NOOP("Нет открытого документа");
const char *const kRegistration = N_NOOP("Отчет о регистрации");
const char *const kOpenSession = N_NOOP("Отчет об открытии смены");
const char *const kReceipt = N_NOOP("Кассовый чек");
const char *const kBso = N_NOOP("Бланк строгой отчетности");
const char *const kCloseSession = N_NOOP("Отчет о закрытии смены");
const char *const kCloseFN = N_NOOP("Отчет о закрытии фискального накопителя");
const char *const kOperatorConfirm = N_NOOP("Подтверждение оператора");
const char *const kReregistration = N_NOOP("Отчет об изменении параметров регистрации");
// Used by the status numbering alone; the other numbering has no separate code for a registration
// change caused by replacing the storage.
const char *const kReregistrationNewFN = N_NOOP("Отчет об изменении параметров регистрации в связи с заменой ФН");
const char *const kCalculationState = N_NOOP("Отчет о текущем состоянии расчетов");
const char *const kCorrectionReceipt = N_NOOP("Кассовый чек коррекции");
const char *const kBsoCorrection = N_NOOP("Бланк строгой отчетности коррекции");
const char *const kUnknownDocument = N_NOOP("Неизвестный тип документа");

} // namespace

// The codes are decimal and mostly run in sequence, with the later kinds at 11, 21, 31 and 41.
// They must not be rewritten as hex: 0x11 is 17, which has no case here and gives the unknown-type
// text.
QString FNFindDocumentTypeToStr(int Code)
{
    const char *text = kUnknownDocument;
    switch (Code) {
    case 0: text = kNoDocument; break;
    case 1: text = kRegistration; break;
    case 2: text = kOpenSession; break;
    case 3: text = kReceipt; break;
    case 4: text = kBso; break;
    case 5: text = kCloseSession; break;
    case 6: text = kCloseFN; break;
    case 7: text = kOperatorConfirm; break;
    case 11: text = kReregistration; break;
    case 21: text = kCalculationState; break;
    case 31: text = kCorrectionReceipt; break;
    case 41: text = kBsoCorrection; break;
    default: break;
    }
    return GetRes(text);
}

// Here 4 is a cash receipt, while in FNFindDocumentTypeToStr it is a strict reporting form and a
// receipt is 3. Use this function only for codes in the status numbering.
QString FNStatusDocumentTypeToStr(int Code)
{
    const char *text = kUnknownDocument;
    // The values from 0x01 to 0x10 look like single flags, but the whole value is compared. 0x11
    // is a type of its own, not 0x10 combined with 0x01, so the code must not be tested bit by
    // bit.
    switch (Code) {
    case 0x00: text = kNoDocument; break;
    case 0x01: text = kRegistration; break;
    case 0x02: text = kOpenSession; break;
    case 0x04: text = kReceipt; break;
    case 0x08: text = kCloseSession; break;
    case 0x10: text = kCloseFN; break;
    case 0x11: text = kBso; break;
    case 0x12: text = kReregistrationNewFN; break;
    case 0x13: text = kReregistration; break;
    case 0x14: text = kCorrectionReceipt; break;
    case 0x15: text = kBsoCorrection; break;
    // 0x16 has no case before this one and reads as an unknown type.
    case 0x17: text = kCalculationState; break;
    default: break;
    }
    return GetRes(text);
}

// The texts are fixed Russian strings that do not pass through GetRes, so they stay the same in
// any interface language. The argument is the bare error code. Zero has no case and would be
// described as an unknown error, so success has to be sorted out before the call.
QString GetFNErrorDescription(int Code)
{
    switch (Code) {
    case 0x01: return QStringLiteral("Неизвестная команда, неверный формат посылки или неизвестные параметры");
    case 0x02: return QStringLiteral("Другое состояние ФН");
    case 0x03: return QStringLiteral("Отказ ФН");
    case 0x04: return QStringLiteral("Отказ КС");
    case 0x05: return QStringLiteral("Параметры команды не соответствуют сроку жизни ФН");
    case 0x06: return QStringLiteral("Архив ФН переполнен");
    case 0x07: return QStringLiteral("Неверные дата и/или время");
    case 0x08: return QStringLiteral("Нет запрошенных данных");
    case 0x09: return QStringLiteral("Некорректное значение параметров команды");
    case 0x0A: return QStringLiteral("Некорректная команда");
    case 0x0B: return QStringLiteral("Неразрешенные реквизиты");
    case 0x0C: return QStringLiteral("Дублирование данных");
    case 0x0D: return QStringLiteral("Отсутствуют данные, необходимые для корректного учета в ФН");
    case 0x0E: return QStringLiteral("Количество позиций в документе превысило допустимый предел");
    // The numbering has gaps: 0x0F, 0x13 and 0x22, for example, have no case and end in the
    // default text. That text does not include the number, so a caller who needs to tell such
    // codes apart must show it separately.
    case 0x10: return QStringLiteral("Превышение размеров TLV данных");
    case 0x11: return QStringLiteral("Нет транспортного соединения");
    case 0x12: return QStringLiteral("Исчерпан ресурс ФН");
    case 0x14: return QStringLiteral("Ограничение ресурса ФН");
    case 0x15: return QStringLiteral("Исчерпан ресурс Ожидания передачи сообщения");
    case 0x16: return QStringLiteral("Продолжительность смены более 24 часов");
    case 0x17: return QStringLiteral("Некорректные данные о промежутке времени между фискальными документами");
    case 0x18: return QStringLiteral("Некорректный реквизит, переданный ККТ в ФН");
    case 0x19: return QStringLiteral("Реквизит не соответствует установкам при регистрации");
    // This is 0x20, decimal 32, and follows 0x19, decimal 25; the values between them are
    // unlisted.
    case 0x20: return QStringLiteral("Ошибка при обработке ответа в ФН");
    case 0x21: return QStringLiteral("Нет связи с ФН. Фатальная ошибка !!!");
    case 0x23: return QStringLiteral("Ошибка сервиса обновления ключей проверки кодов маркировки");
    case 0x24: return QStringLiteral("Неизвестный ответ сервиса обновления ключей проверки");
    case 0x30: return QStringLiteral("ФН не отвечает");
    case 0x79: return QStringLiteral("Ошибка часов");
    case 0xA0: return QStringLiteral("Запрещена работа с маркированным товарами");
    case 0xA1: return QStringLiteral("Неверная последовательность команд группы Bxh");
    case 0xA2: return QStringLiteral("Работа с маркированными товарами временно заблокирована");
    case 0xA3: return QStringLiteral("Переполнена таблица хранения КМ");
    case 0xAA: return QStringLiteral("В блоке TLV отсутствуют необходимые реквизиты");
    case 0xAC: return QStringLiteral("В реквизите 2007 содержится КМ, который ранее не проверялся в ФН");
    default: return QStringLiteral("Неизвестный код ошибки");
    }
}
