/*
 * Turns a numeric result code into its Russian text and sorts codes into groups for callers. The
 * texts sit in one hash, built when text() first needs it and read-only from then on; driver
 * failures, FN answers and register answers share its keys. A code the hash lacks still gets a
 * general text chosen by its sign. The other two functions do not touch the hash:
 * isPaymentService() tests a code against a range, and ofUserFile() maps a file fault to a code.
 */
#include "kestrel/ResultCodes.h"

#include "common/UserFile.h"

#include <QHash>

namespace kestrel::rc {

namespace {

// text() calls this twice, for the iterator and for cend(), and may compare the two only because
// both calls return a reference to the same hash; returning a copy would break that.
const QHash<int, QString> &texts()
{
    // Built once, on the first call; the language makes other threads wait for that. Named
    // constants and plain numbers are keys of the same kind, so a plain number added here must not
    // equal a constant from the header: the compiler accepts a repeated key, and QHash keeps the
    // later entry. For example, an entry for 80 placed below Busy would replace the text of Busy.
    static const QHash<int, QString> t = {
        {Ok, QStringLiteral("Ошибок нет")},
        {NoLink, QStringLiteral("Нет связи")},
        {PortBusy, QStringLiteral("Порт занят")},
        {Timeout, QStringLiteral("Таймаут ожидания")},
        {BadData, QStringLiteral("Неверный формат данных")},
        {NotAvailable, QStringLiteral("Функция недоступна")},
        {StorageFailure, QStringLiteral("Ошибка хранилища данных устройства")},
        {FileError, QStringLiteral("Ошибка чтения или записи файла")},
        {DbNotFound, QStringLiteral("Документ не найден в базе документов")},
        {DbNoMoreRecords, QStringLiteral("Больше нет записей в базе документов")},
        {DbBadSerial, QStringLiteral("Заводской номер ФН должен состоять из 16 цифр")},
        {DbNoFolder, QStringLiteral("Папка базы документов не найдена")},
        {DbNoQuery, QStringLiteral("Не выполнен запрос документов смены")},
        {PayNotFound, QStringLiteral("Сервис оплаты: платеж не найден")},
        {PayBadAmount, QStringLiteral("Сервис оплаты: сумма должна быть больше нуля")},
        {PayUnknownLink, QStringLiteral("Сервис оплаты: кассовая ссылка не найдена")},
        {PayNotCancellable, QStringLiteral("Сервис оплаты: платеж завершен или возвращается, отмена невозможна")},
        {PayNotPaid, QStringLiteral("Сервис оплаты: платеж не оплачен, возврат невозможен")},
        {PayRefundAboveRest, QStringLiteral("Сервис оплаты: сумма возврата больше остатка платежа")},
        // The FN's own error numbers keep the FN's texts.
        {1, QStringLiteral("Неизвестная команда, неверный формат посылки или неизвестные параметры")},
        {2, QStringLiteral("Другое состояние ФН")},
        {3, QStringLiteral("Отказ ФН")},
        {4, QStringLiteral("Отказ КС")},
        {5, QStringLiteral("Параметры команды не соответствуют сроку жизни ФН")},
        {6, QStringLiteral("Архив ФН переполнен")},
        {7, QStringLiteral("Неверные дата и/или время")},
        {8, QStringLiteral("Нет запрошенных данных")},
        {9, QStringLiteral("Некорректное значение параметров команды")},
        {10, QStringLiteral("Некорректная команда")},
        {11, QStringLiteral("Неразрешенные реквизиты")},
        {12, QStringLiteral("Дублирование данных")},
        {13, QStringLiteral("Отсутствуют данные, необходимые для корректного учета в ФН")},
        {14, QStringLiteral("Количество позиций в документе превысило допустимый предел")},
        {16, QStringLiteral("Превышение размеров TLV данных")},
        {17, QStringLiteral("Нет транспортного соединения")},
        {18, QStringLiteral("Исчерпан ресурс ФН")},
        {20, QStringLiteral("Ограничение ресурса ФН")},
        {21, QStringLiteral("Исчерпан ресурс Ожидания передачи сообщения")},
        {22, QStringLiteral("Продолжительность смены более 24 часов")},
        {23, QStringLiteral("Некорректные данные о промежутке времени между фискальными документами")},
        {24, QStringLiteral("Некорректный реквизит, переданный ККТ в ФН")},
        {25, QStringLiteral("Реквизит не соответствует установкам при регистрации")},
        {32, QStringLiteral("Ошибка при обработке ответа в ФН")},
        {33, QStringLiteral("Нет связи с ФН")},
        {35, QStringLiteral("Ошибка сервиса обновления ключей проверки кодов маркировки")},
        {36, QStringLiteral("Неизвестный ответ сервиса обновления ключей проверки")},
        {48, QStringLiteral("ФН не отвечает")},
        {Printing, QStringLiteral("Идет печать предыдущего документа")},
        {BadParams, QStringLiteral("Некорректные параметры в команде")},
        {Unsupported, QStringLiteral("Команда не поддерживается в данном режиме")},
        {PaymentsBelowTotal, QStringLiteral("Сумма всех типов оплаты меньше итога чека")},
        {NoCash, QStringLiteral("Не хватает наличности в кассе")},
        {NonCashAboveTotal, QStringLiteral("Сумма безналичных оплат превышает итог чека")},
        {PrintBufferFull, QStringLiteral("Буфер печати переполнен")},
        {WrongPassword, QStringLiteral("Неверный пароль")},
        {Busy, QStringLiteral("Устройство занято: идет печать предыдущей команды")},
        {NoTable, QStringLiteral("Таблица не определена")},
        {FmNoRecord, QStringLiteral("Нет запрошенной записи в фискальной памяти")},
        {FmFiscalizationsExhausted, QStringLiteral("Исчерпан лимит фискализаций")},
        {ShiftIsOpen, QStringLiteral("Смена открыта, операция невозможна")},
        {WrongTaxPassword, QStringLiteral("Неверный пароль налогового инспектора")},
        {TaxPasswordLock, QStringLiteral("ККТ заблокирована после ввода неверного пароля налогового инспектора")},
        {BadRange, QStringLiteral("Неверный диапазон")},
        {EklzNotActivated, QStringLiteral("ЭКЛЗ не активизирована")},
        {FmFull, QStringLiteral("Фискальная память переполнена")},
        {121, QStringLiteral("Ошибка часов")},
        {HostUnreachable, QStringLiteral("Хост недоступен")},
        {160, QStringLiteral("Запрещена работа с маркированными товарами")},
        {161, QStringLiteral("Неверная последовательность команд группы Bxh")},
        {162, QStringLiteral("Работа с маркированными товарами временно заблокирована")},
        {163, QStringLiteral("Переполнена таблица хранения КМ")},
        {170, QStringLiteral("В блоке TLV отсутствуют необходимые реквизиты")},
        {172, QStringLiteral("В реквизите 2007 содержится КМ, который ранее не проверялся в ФН")},
    };
    return t;
}

} // namespace

QString text(int code)
{
    const auto it = texts().constFind(code);
    if (it != texts().cend())
        return *it;
    // Zero does not get here, since Ok has an entry, so the sign alone decides. -7 is not in the
    // hash and gives the driver's text; 15 is not in it either and gives the device's.
    return code < 0 ? QStringLiteral("Ошибка драйвера") : QStringLiteral("Неизвестная ошибка устройства");
}

// The bounds run downwards because the codes are negative: PayNotFound (-50) is the largest,
// PayRefundAboveRest (-55) the smallest. So -53 passes both tests, while -44 fails the first and
// -56 the second. A payment code added below -55 needs the second bound moved, and an unrelated
// code must stay out of the range.
bool isPaymentService(int code) { return code <= PayNotFound && code >= PayRefundAboveRest; }

int ofUserFile(UserFileFault fault)
{
    // The header only forward-declares UserFileFault; the enumerators come from common/UserFile.h.
    switch (fault) {
    case UserFileFault::None:
        return Ok;
    case UserFileFault::TooLarge:
    case UserFileFault::Empty:
        return BadData;
    // Takes each fault not named above, so an enumerator added to UserFileFault becomes FileError
    // without a word from the compiler; one that means refused data needs its own case beside
    // TooLarge.
    default:
        return FileError;
    }
}

} // namespace kestrel::rc
