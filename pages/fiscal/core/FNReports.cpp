/*
 * Builds the texts of the FN status and document reports. AddStatusReport and AddDocumentReport
 * read the driver's output properties and append labelled lines to the caller's TReportLines; they
 * make no request themselves, so the matching driver call has to come first. AddDocumentReport
 * hands the taxation, work mode and reason values to the block functions, which treat each as a
 * bit mask and write a row per bit. The remaining functions format single values or codes, and the
 * constant list of reasons is the only data kept between calls.
 */
#include "pages/fiscal/core/FNReports.h"

#include "pages/fiscal/core/PrinterTypes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untUtil.h"

#include <QLocale>

namespace fnreport {

// The int carries an unsigned 32-bit number, so values from 2147483648 up arrive negative; the
// cast restores them, for example -1 becomes 4294967295.
QString UnsignedText(int value) { return QString::number(quint32(value)); }

QString DateText(TDateTime value) { return QLocale().toString(value.date(), QLocale::ShortFormat); }

// The pattern is fixed to 24 hours with seconds, whereas DateText follows the short format of the
// user's locale.
QString TimeText(TDateTime value) { return QLocale().toString(value.time(), QStringLiteral("HH:mm:ss")); }

QString DateTimeText(TDateTime value)
{
    const QTime t = value.time();
    // Midnight counts as "no time given", so a moment at exactly 00:00:00 shows its date alone,
    // just like a bare date.
    if (t == QTime(0, 0) || !t.isValid())
        return DateText(value);
    return DateText(value) + QLatin1Char(' ') + TimeText(value);
}

// The number of keys sits above the two low bits, which GetUpdateKeysResult tests as flags. Status
// 13 is binary 1101: 3 keys, and flag bits 01.
int GetKeysCount(int status) { return status >> 2; }

QString GetUpdateKeysResult(int resultCode, int status)
{
    QString s;
    // Only code 0 uses the key count from status; codes without a text of their own here are
    // described as FN errors.
    switch (resultCode) {
    case 0: s = QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: %1, ОШИБОК НЕТ").arg(GetKeysCount(status)); break;
    case 254: s = QStringLiteral("Обновление не требуется"); break;
    case 255: s = QStringLiteral("НЕТ СВЯЗИ"); break;
    default: s = GetFNErrorDescription(resultCode); break;
    }
    // Checked whatever resultCode was, so even the text for "no errors" can get this second line.
    // Bit 1 outranks bit 0: status values ending in binary 10 or 11 give the longer text that
    // refers to support, those ending in 01 the short one.
    if (status & 0x03) {
        s += QStringLiteral("\r\n");
        s += (status & 0x02)
                 ? QStringLiteral("Обновление ключей проверки не выполнено. Обратитесь в службу технической поддержки")
                 : QStringLiteral("Обновление ключей проверки не выполнено.");
    }
    return s;
}

QString OSUSupportStatusToStr(int status)
{
    QString text;
    switch (status) {
    case 0: text = QStringLiteral("ФН поддерживает ОСУ, функция не активна"); break;
    case 1: text = QStringLiteral("ФН поддерживает ОСУ, функция активна"); break;
    case 255: text = QStringLiteral("ФН не поддерживает ОСУ"); break;
    default: text = QStringLiteral("Неизвестный код ответа"); break;
    }
    // The number stands before the text so that an unknown code can still be told from another: 7
    // gives "7, Неизвестный код ответа".
    return QString::number(status) + QStringLiteral(", ") + text;
}

QString FNSoftTypeToStr(int type)
{
    // The number is not part of this text, unlike in OSUSupportStatusToStr, so all unknown types
    // read the same.
    switch (type) {
    case 0: return QStringLiteral("Отладочная версия");
    case 1: return QStringLiteral("Серийная версия");
    default: return QStringLiteral("Неизвестное значение");
    }
}

QString OkpUpdateResultText(quint8 firstByte)
{
    // The parameter is unsigned, which the last two cases need: in a signed byte 0xFE would be -2
    // and fall to the default. Values from 0x03 to 0xFD count as unknown.
    switch (firstByte) {
    case 0x00: return QStringLiteral("Успешно. 0 ключей обновлено");
    case 0x01: return QStringLiteral("Успешно. 1 ключ обновлен");
    case 0x02: return QStringLiteral("Успешно. 2 ключа обновлено");
    case 0xFE:
        return QStringLiteral("Ошибка. См. напечатанное.\r\n Либо не поддерживается данной прошивкой,\r\n"
                              " либо ключи уже обновлены");
    case 0xFF: return QStringLiteral("Нет связи с сервером ОКП");
    default: return QStringLiteral("Неизвестный ответ");
    }
}

const QList<ReasonCode> &ReasonCodes()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The first member is the bit number and not the position: bits 22 to 30 have no entry,
    // and bit 31 stands at index 22. Texts are stored untranslated, and whoever shows them
    // translates them, as AddReasonBlock does.
    static const QList<ReasonCode> codes = {
        {0, N_NOOP("Замена фискального накопителя")},
        {1, N_NOOP("Замена оператора фискальных данных")},
        {2, N_NOOP("Изменение наименования пользователя контрольно-кассовой техники")},
        {3, N_NOOP("Изменение адреса и (или) места установки (применения) контрольно-кассовой техники")},
        {4, N_NOOP("Перевод ККТ из автономного режима в режим передачи данных")},
        {5, N_NOOP("Перевод ККТ из режима передачи данных в автономный режим")},
        {6, N_NOOP("Изменение версии модели ККТ")},
        {7, N_NOOP("Изменение перечня систем налогообложения, применяемых при осуществлении расчетов")},
        {8, N_NOOP("Изменение номера автоматического устройства для расчетов, в составе которого применяется ККТ")},
        {9, N_NOOP("Перевод ККТ из автоматического режима в неавтоматический режим (осуществление расчетов кассиром)")},
        {10, N_NOOP("Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в автоматический режим")},
        {11, N_NOOP("Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий формировать БСО")},
        {12, N_NOOP("Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий формировать БСО")},
        {13, N_NOOP("Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО) в "
             "режим, позволяющий печатать кассовый чек и БСО")},
        {14, N_NOOP("Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим расчетов в сети "
             "Интернет (позволяющего не печатать кассовый чек и БСО)")},
        {15, N_NOOP("Перевод ККТ из режима, позволяющего оказывать услуги платежного агента (субагента) или "
             "банковского платежного агента, в режим, не позволяющий оказывать услуги платежного агента "
             "(субагента) или банковского платежного агента")},
        {16, N_NOOP("Перевод ККТ из режима, не позволяющего оказывать услуги платежного агента (субагента) или "
             "банковского платежного агента в режим, позволяющий оказывать услуги платежного агента "
             "(субагента) или банковского платежного агента")},
        {17, N_NOOP("Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате денежных средств "
             "в виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, не "
             "позволяющий применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при "
             "осуществлении деятельности по проведению азартных игр")},
        {18, N_NOOP("Перевод ККТ из режима, не позволяющего применять ККТ при приеме ставок и выплате денежных "
             "средств в виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, "
             "позволяющий применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при "
             "осуществлении деятельности по проведению азартных игр")},
        {19, N_NOOP("Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств при реализации "
             "лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных "
             "средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, не "
             "позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, "
             "электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде "
             "выигрыша при осуществлении деятельности по проведению лотерей")},
        {20, N_NOOP("Перевод ККТ из режима, не позволяющего применять ККТ при приеме денежных средств при реализации "
             "лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных "
             "средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, "
             "позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, "
             "электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде "
             "выигрыша при осуществлении деятельности по проведению лотерей")},
        {21, N_NOOP("Изменение версии ФФД")},
        {31, N_NOOP("Иные причины")},
    };
    return codes;
}

// These codes are numbered apart from the bits of ReasonCodes: replacing the FN is code 1 here but
// bit 0 there, so the two must not be mixed. Code 0 gives an empty text rather than the one for an
// unknown code.
QString RegistrationReasonToStr(int code)
{
    switch (code) {
    case 0: return QString();
    case 1: return GetRes("Замена ФН");
    case 2: return GetRes("Замена ОФД");
    case 3: return GetRes("Изменение реквизитов");
    case 4: return GetRes("Изменение настроек ККТ");
    default: return GetRes("Неизвестный код");
    }
}

namespace {

// The two texts come in marked with N_NOOP and are translated only when chosen, so a caller passes
// the plain source strings.
QString codeText(int code, const char *zero, const char *one)
{
    switch (code) {
    case 0: return Translate(zero);
    case 1: return Translate(one);
    default: return QStringLiteral("Неизвестное значение");
    }
}

QString hexAndDecimal(int v) { return HexText(v) + QStringLiteral("h, ") + QString::number(v); }

} // namespace

void AddStatusReport(TReportLines &r, TKestrel &drv)
{
    // Read once, so that the number shown and the four bits below it come from the same value.
    const int life = drv.FNLifeState;
    r.AddSeparator();
    r.AddField("Состояние фазы жизни", hexAndDecimal(life));
    r.AddSeparator();
    // The blanks at the start of these labels indent the bits under the value they belong to.
    r.AddField("  Проведена настройка ФН", GetBitStr(life, 0));
    r.AddField("  Открыт фискальный режим", GetBitStr(life, 1));
    r.AddField("  Закрыт фискальный режим", GetBitStr(life, 2));
    r.AddField("  Закончена передача фискальных данных в ОФД", GetBitStr(life, 3));
    r.AddSeparator();
    const int doc = drv.FNCurrentDocument;
    r.AddField("Текущий документ", HexCodeText(doc, FNStatusDocumentTypeToStr(doc)));
    const int data = drv.FNDocumentData;
    r.AddField("Данные документа", HexCodeText(data, codeText(data, N_NOOP("Нет данных документа"), N_NOOP("Получены данные документа"))));
    const int session = drv.FNSessionState;
    r.AddField("Состояние смены", HexCodeText(session, codeText(session, N_NOOP("Смена закрыта"), N_NOOP("Смена открыта"))));
    r.AddField("Флаги предупреждения", hexAndDecimal(drv.FNWarningFlags));
    // Day and time are separate driver properties; adding them first lets DateTimeText apply its
    // midnight rule to the whole moment.
    r.AddField("Дата и время ФН", DateTimeText(drv.Date.value() + drv.Time.value()));
    r.AddField("Номер ФН", drv.SerialNumber);
    r.AddField("Номер последнего ФД", UnsignedText(drv.DocumentNumber));
}

void AddTaxBlock(TReportLines &r, int taxType)
{
    // The array index is the bit number, so a new system goes at the end and the loop limit grows
    // with it. taxType is a mask, not an ordinal: 3 sets bits 0 and 1 and so marks both "ОСН" and
    // "УСН доход".
    static const char *const labels[] = {N_NOOP("  ОСН"), N_NOOP("  УСН доход"), N_NOOP("  УСН доход минус расход"), N_NOOP("  ЕНВД"), N_NOOP("  ЕСХН"), N_NOOP("  Патент")};
    r.AddField("Код сист. налогообложения", QString::number(taxType));
    for (int bit = 0; bit < 6; ++bit)
        r.AddFlag(labels[bit], TestBit(taxType, bit));
}

void AddWorkModeBlock(TReportLines &r, int workMode, int bitCount)
{
    static const char *const labels[] = {N_NOOP("  Шифрование"), N_NOOP("  Автономный режим"), N_NOOP("  Автоматический режим"),
                                         N_NOOP("  Применение в сфере услуг"), N_NOOP("  Режим БСО"), N_NOOP("  Применение в Интернет"),
                                         N_NOOP("  ККТ в общественном питании"), N_NOOP("  Оптовая торговля с организациями и ИП")};
    r.AddField("Режим работы", QString::number(workMode));
    // bitCount lets a caller show just the leading flags; the second test keeps the index within
    // the eight labels whatever count is passed. With 6, as AddDocumentReport asks, the rows end
    // at "Применение в Интернет".
    for (int bit = 0; bit < bitCount && bit < 8; ++bit)
        r.AddFlag(labels[bit], TestBit(workMode, bit));
}

// Works as AddWorkModeBlock does, for the second mask. A count of 4 stops just before the labels
// that carry "(1.2)".
void AddWorkModeExBlock(TReportLines &r, int workModeEx, int bitCount)
{
    static const char *const labels[] = {N_NOOP("  Продажа подакцизного товара"), N_NOOP("  Признак проведения азартных игр"),
                                         N_NOOP("  Признак проведения лотереи"), N_NOOP("  Признак установки принтера в автомате"),
                                         N_NOOP("  Признак торговли маркиров. товарами (1.2)"),
                                         N_NOOP("  Признак ломбардной деятельности (1.2)"),
                                         N_NOOP("  Признак страховой деятельности (1.2)"), N_NOOP("  ККТ с торговым автоматом (1.2)")};
    r.AddField("Расширенные признаки работы ККТ", QString::number(workModeEx));
    for (int bit = 0; bit < bitCount && bit < 8; ++bit)
        r.AddFlag(labels[bit], TestBit(workModeEx, bit));
}

void AddReasonBlock(TReportLines &r, quint32 reasons)
{
    r.AddField("Код причины изменения сведений о ККТ", QString::number(reasons));
    // Only reasons that are set get a row, unlike the taxation and mode blocks, which list cleared
    // bits too. A set bit without an entry in the list shows only through the decimal number
    // above.
    for (const ReasonCode &code : ReasonCodes()) {
        // The shifted 1 must be unsigned because the list reaches bit 31, which a signed int has
        // no room for as a positive value. Reasons 5 (binary 101) gives the rows for bits 0 and 2.
        if (reasons & (quint32(1) << code.bit))
            r.AddLineWidth(FlagWidth, QStringLiteral("  ") + Translate(code.text), BoolToYesNo(true));
    }
}

void AddDocumentReport(TReportLines &r, TKestrel &drv)
{
    const int type = drv.DocumentType;
    r.AddField("Тип фиск. документа", QString::number(type) + QStringLiteral(", ") + FNFindDocumentTypeToStr(type));
    // Type and ticket are written before the type is examined, so a document of an unknown type
    // still gets these two lines.
    r.AddFlag("Получена ли квитанция из ОФД", drv.OFDTicketReceived);

    // This switch decides who gets the common date, number and sign; the second one adds what
    // belongs to the single type. A new type has to be entered in both, or the return here ends
    // its report early.
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 21: case 31: break;
    default: return; // 7, 41 and unknown types have no block
    }
    // For each type let through above, Date and Time hold the document's own moment; the report of
    // type 21 shows a second one from Date2 and Time2.
    r.AddField("Дата", DateTimeText(drv.Date.value() + drv.Time.value()));
    r.AddField("Номер ФД", UnsignedText(drv.DocumentNumber));
    r.AddField("Фискальный признак", UnsignedText(drv.FiscalSign));

    switch (type) {
    // Registration and re-registration share their fields; only type 11 goes on to the reasons.
    case 1:
    case 11:
        r.AddField("ИНН", drv.INN);
        r.AddField("ИНН ОФД", drv.INNOFD);
        r.AddField("Рег. номер ККТ", drv.KKTRegistrationNumber);
        AddTaxBlock(r, drv.TaxType);
        // Six of the eight mode labels and, in the next call, four of the eight extended ones are
        // shown; raising a count adds the following labels without other changes.
        AddWorkModeBlock(r, drv.WorkMode, 6);
        AddWorkModeExBlock(r, drv.WorkModeEx, 4);
        if (type == 11) {
            r.AddField("Код причины перерегистрации", QString::number(drv.RegistrationReasonCode.value()));
            // The property is a signed number, so a mask with bit 31 set arrives negative; the
            // cast gives AddReasonBlock the same bits as an unsigned value.
            AddReasonBlock(r, quint32(drv.RegistrationReasonCodeEx.value()));
        }
        break;
    case 2:
    case 5:
        r.AddField("Номер смены", QString::number(drv.SessionNumber.value()));
        break;
    case 3:
    case 4:
    case 31:
        r.AddField("Тип операции", QString::number(drv.OperationType.value()));
        // The currency value passes through double only to be formatted with Fixed2; nothing is
        // calculated with it.
        r.AddField("Сумма операции", Fixed2(drv.Summ1.value().toDouble()));
        break;
    case 6:
        r.AddField("ИНН", drv.INN);
        r.AddField("Рег. номер ККТ", drv.KKTRegistrationNumber);
        break;
    case 21:
        r.AddField("Кол-во неподтвержд. документов", QString::number(drv.DocumentCount.value()));
        // Read from the second pair of date properties, as the first pair has already supplied the
        // date of the report itself.
        r.AddField("Дата 1-го неподтвержд. документа", DateTimeText(drv.Date2.value() + drv.Time2.value()));
        break;
    default:
        break;
    }
}

} // namespace fnreport
