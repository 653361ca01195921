/*
 * Turns what the driver holds into report lines: status, flags, printer metrics, model parameters,
 * error texts and driver version. Each function appends to the Lines it is given, so the order of
 * calls is the order of the report. The status functions read properties, so the request that
 * fills them has to come first, while the model parameter and error lists read their entries from
 * the driver one by one and end at the first failure. Capability tests decide which blocks a
 * register gets. No function here takes the driver lock itself.
 */
#include "pages/service/core/DeviceStatusReport.h"

#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/core/PrinterTypes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"

namespace devstatus {

namespace {

// Both status reports show the submode and the mode status the same way.
void AddSubmode(TReportLines &Lines, TDriver &Drv)
{
    // Copied into a plain int and QString, so that arg gets a number and a text rather than the
    // driver's property objects.
    const int advanced = Drv.ECRAdvancedMode;
    const QString advancedText = Drv.ECRAdvancedModeDescription;
    Lines.AddLine(GetRes("Подрежим"), QStringLiteral("%1, %2").arg(advanced).arg(advancedText));
    Lines.AddLine(GetRes("Статус режима"), Drv.ECRModeStatus);
}

} // namespace

// The names are returned as written, without translation. An unlisted number still gets a text, so
// port 7 is reported as "7, неизвестный тип" rather than with an empty name.
QString PortNumToStr(int PortNumber)
{
    switch (PortNumber) {
    case 0: return QStringLiteral("RS-232");
    case 1: return QStringLiteral("USB vCOM");
    case 2: return QStringLiteral("TCP сокет (RNDIS, Ethernet, WI-FI, ppp)");
    case 3: return QStringLiteral("I2C (Основная плата)");
    default: return QStringLiteral("неизвестный тип");
    }
}

// Only 0 means a fiscalization record; every other value is reported as a shift total.
QString FMRecordTypeToStr(int Value)
{
    return Value == 0 ? GetRes("Фиск./активиз. ЭКЛЗ") : GetRes("Сменный итог");
}

// Status matters only for code 0, where the number of updated keys is taken from it. Codes 254 and
// 255 have their own meaning for a key update and must be caught before the general error table
// gets the rest.
QString UpdateKeysErrorCodeToStr(int Code, int Status)
{
    switch (Code) {
    case 0: return QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: %1, ОШИБОК НЕТ").arg(fnreport::GetKeysCount(Status));
    case 254: return QStringLiteral("Обновление не производилось, потому что не требуется");
    case 255: return QStringLiteral("Нет связи с сервером АС ОКП");
    default: return GetFNErrorDescription(Code);
    }
}

QString UpdateKeysStatusToStr(int Status)
{
    // The urgent bit is tested first because both bits may be set: status 3 gives the urgent text,
    // status 1 the ordinary one. Other bits are ignored, so status 4 gives an empty text.
    if (Status & 0x02)
        return QStringLiteral("Требуется срочное обновление");
    if (Status & 0x01)
        return QStringLiteral("Требуется обновление");
    return QString();
}

// Shared by the long and the short status. The flags word is only printed, in hex and decimal; the
// lines under it come from separate driver properties, so a new flag needs its own line here.
// WithKind changes nothing but the caption.
void AddDeviceFlags(TReportLines &Lines, TDriver &Drv, bool WithKind)
{
    const int flags = Drv.ECRFlags;
    Lines.AddSeparator();
    Lines.AddLine(GetRes("Флаги") + (WithKind ? QStringLiteral(" кассовой техники") : QString()),
                  QStringLiteral("%1h, %2").arg(HexText(flags, 4)).arg(flags));
    Lines.AddSeparator();
    Lines.AddBool(GetRes("Увеличенная точность количества"), Drv.QuantityPointPosition);
    Lines.AddBool(GetRes("Бумага на выходе из накопителя"), Drv.PresenterOut);
    Lines.AddBool(GetRes("Бумага на входе в накопитель"), Drv.PresenterIn);
    // The two ЭКЛЗ lines are left out when CapFN is true. Each has its own test because they stand
    // apart in the list, and the order of the lines is kept.
    if (!Drv.CapFN())
        Lines.AddBool(GetRes("ЭКЛЗ почти заполнена"), Drv.IsEKLZOverflow);
    Lines.AddBool(GetRes("Денежный ящик открыт"), Drv.IsDrawerOpen);
    Lines.AddBool(GetRes("Крышка корпуса поднята"), Drv.LidPositionSensor);
    Lines.AddBool(GetRes("Рычаг термоголовки чека опущен"), Drv.ReceiptRibbonLever);
    Lines.AddBool(GetRes("Рычаг термоголовки журнала опущен"), Drv.JournalRibbonLever);
    Lines.AddBool(GetRes("Оптический датчик чека"), Drv.ReceiptRibbonOpticalSensor);
    Lines.AddBool(GetRes("Оптический датчик журнала"), Drv.JournalRibbonOpticalSensor);
    if (!Drv.CapFN())
        Lines.AddBool(GetRes("ЭКЛЗ есть"), Drv.EKLZIsPresent);
    Lines.AddBool(GetRes("2 знака после запятой в цене"), Drv.PointPosition);
    Lines.AddBool(GetRes("Нижний датчик ПД"), Drv.SlipDocumentIsPresent);
    Lines.AddBool(GetRes("Верхний датчик ПД"), Drv.SlipDocumentIsMoving);
    Lines.AddBool(GetRes("Рулон чековой ленты"), Drv.ReceiptRibbonIsPresent);
    Lines.AddBool(GetRes("Рулон контрольной ленты"), Drv.JournalRibbonIsPresent);
}

void AddFMFlagLines(TReportLines &Lines, TDriver &Drv)
{
    Lines.AddBool(GetRes("24 часа в ФП кончились"), Drv.IsFM24HoursOver);
    Lines.AddBool(GetRes("Смена в ФП открыта"), Drv.IsFMSessionOpen);
    Lines.AddBool(GetRes("Последняя запись в ФП повреждена"), Drv.IsLastFMRecordCorrupted);
    // Negated: the property tells that the battery is low, the caption that it is charged.
    Lines.AddBool(GetRes("Батарея ФП заряжена более 80 %"), !Drv.IsBatteryLow);
    Lines.AddBool(GetRes("Переполнение ФП"), Drv.FMOverflow);
    Lines.AddBool(GetRes("ФП2 есть"), Drv.FM2IsPresent);
    Lines.AddBool(GetRes("ФП1 есть"), Drv.FM1IsPresent);
}

void AddSKNOStatus(TReportLines &Lines, int Status)
{
    // A caption's index is its bit number, so the order must not change, and a further bit needs
    // both the array size and the loop bound raised. The table keeps the source texts; each is
    // translated when its line is printed.
    static const char *const labels[12] = {
        N_NOOP("Занят"),
        N_NOOP("СКЗИ"),
        N_NOOP("Соединение с сервером"),
        N_NOOP("Запрет обслуживания по окончанию сертификата СКЗИ"),
        N_NOOP("Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам)"),
        N_NOOP("Запрет обслуживания по переполнению памяти СКНО"),
        N_NOOP("Идентификация прошла успешно"),
        N_NOOP("Смена открыта"),
        N_NOOP("Не завершена процедура по переданному документу"),
        N_NOOP("Наличие в памяти СКНО не переданных документов"),
        N_NOOP("Превышен максимальный размер электронного кассового документа"),
        N_NOOP("СКНО исправно"),
    };
    Lines.AddRaw(GetRes("Статус СКНО:") + QStringLiteral(" %1h").arg(HexText(Status, 4)));
    // All twelve bits get a line, set or not. With status 0801h bits 0 and 11 are set, which are
    // the first and the last caption.
    for (int bit = 0; bit < 12; ++bit)
        Lines.AddRaw(GetRes(labels[bit]) + QStringLiteral(": ") + GetBitStr(Status, bit));
}

// The full status report. Fiscal memory data (ФП) is spread over several blocks, each printed only
// when CapFN is false, so that a register with that capability shows no such lines and the rest
// keep their order.
void AddLongStatus(TReportLines &Lines, TDriver &Drv)
{
    Lines.AddHeading(GetRes("Запрос состояния:"));
    Lines.AddRaw(QStringLiteral(" ") + GetRes("Режим: "));
    const int mode = Drv.ECRMode;
    const QString modeText = Drv.ECRModeDescription;
    Lines.AddRaw(QStringLiteral("  %1, %2").arg(mode).arg(modeText));
    Lines.AddSeparator();
    Lines.AddLine(GetRes("Версия ПО"), Drv.ECRSoftVersion.value());
    Lines.AddLine(GetRes("Сборка ПО"), Drv.ECRBuild);
    Lines.AddLine(GetRes("Дата ПО"), fnreport::DateText(Drv.ECRSoftDate));
    if (!Drv.CapFN()) {
        Lines.AddSeparator();
        Lines.AddLine(GetRes("Версия ПО ФП"), Drv.FMSoftVersion.value());
        Lines.AddLine(GetRes("Сборка ПО ФП"), Drv.FMBuild);
        Lines.AddLine(GetRes("Дата ПО ФП"), fnreport::DateText(Drv.FMSoftDate));
    }
    Lines.AddSeparator();
    AddSubmode(Lines, Drv);
    Lines.AddLine(GetRes("Номер ККМ в зале"), Drv.LogicalNumber);
    Lines.AddLine(GetRes("Номер документа"), Drv.OpenDocumentNumber);
    // Read once, so the number and the name beside it come from the same value.
    const int port = Drv.PortNumber;
    Lines.AddLine(GetRes("Интерфейс подключения"), QStringLiteral("%1, %2").arg(port).arg(PortNumToStr(port)));
    if (!Drv.CapFN()) {
        Lines.AddLine(GetRes("Количество фискализаций"), Drv.RegistrationNumber);
        Lines.AddLine(GetRes("Осталось фискализаций"), Drv.FreeRegistration);
    }
    Lines.AddLine(GetRes("Последняя закрытая смена"), Drv.SessionNumber);
    if (!Drv.CapFN())
        Lines.AddLine(GetRes("Свободных записей в ФП"), Drv.FreeRecordInFM);
    Lines.AddLine(GetRes("Дата"), fnreport::DateText(Drv.Date));
    Lines.AddLine(GetRes("Время"), fnreport::TimeText(Drv.Time));
    Lines.AddLine(GetRes("Заводской номер"), GetSerialNumber(Drv.SerialNumber));
    Lines.AddLine(GetRes("ИНН"), GetINN(Drv.INN));
    AddDeviceFlags(Lines, Drv);
    // The whole word goes first and AddFMFlagLines follows with the single flags, which it reads
    // from their own properties, not from this value.
    if (!Drv.CapFN()) {
        const int fm = Drv.FMFlags;
        Lines.AddSeparator();
        Lines.AddLine(GetRes("Флаги ФП"), QStringLiteral("%1h, %2").arg(HexText(fm)).arg(fm));
    }
    if (!Drv.CapFN()) {
        Lines.AddSeparator();
        AddFMFlagLines(Lines, Drv);
    }
    if (Drv.CapKelvory()) {
        Lines.AddSeparator();
        Lines.AddBool(GetRes("Режим АСПД"), Drv.IsASPDMode);
        Lines.AddBool(GetRes("Блокировка ККТ по неверному паролю НИ"), Drv.IsBlockedByWrongTaxPassword);
        // These three lines need both conditions: CapKelvory true and CapFN false.
        if (!Drv.CapFN()) {
            Lines.AddBool(GetRes("Повреждены 3 или более записей"), Drv.IsCorruptedFMRecords);
            Lines.AddBool(GetRes("Повреждена запись фискализации"), Drv.IsCorruptedFiscalizationInfo);
            Lines.AddLine(GetRes("Тип последней записи ФП"), FMRecordTypeToStr(Drv.LastFMRecordType));
        }
    }
    // Written whether or not the СКНО block follows, so without it the report ends with a
    // separator.
    Lines.AddSeparator();
    if (Drv.CapSKNO())
        AddSKNOStatus(Lines, Drv.SKNOStatus);
}

// The short status shares the submode and flag lines with the long one; the operation count,
// voltages, temperature and key update appear only here. It too prints properties already filled.
void AddShortStatus(TReportLines &Lines, TDriver &Drv)
{
    Lines.AddHeading(GetRes("Краткий запрос состояния:"));
    Lines.AddRaw(QStringLiteral(" ") + GetRes("Режим: "));
    const int mode = Drv.ECRMode;
    const QString modeText = Drv.ECRModeDescription;
    Lines.AddRaw(QStringLiteral(" %1, %2").arg(mode).arg(modeText));
    Lines.AddSeparator();
    AddSubmode(Lines, Drv);
    Lines.AddLine(GetRes("Количество операций в чеке"), Drv.QuantityOfOperations);
    Lines.AddLine(GetRes("Напряжение батареи, В"), Fixed2(Drv.BatteryVoltage));
    Lines.AddLine(GetRes("Напряжение источника, В"), Fixed2(Drv.PowerSourceVoltage));
    Lines.AddLine(GetRes("Предыдущий режим ККТ"), Drv.PreviousECRMode);
    Lines.AddLine(GetRes("Температура ТПГ"), Drv.PrinterHeadTemperature);
    // The key update lines are printed for this model alone. One status value serves all three:
    // with code 0 and status 1 the first line gives the number of keys taken from the status, the
    // second "1, Требуется обновление", and the third that number again.
    if (Drv.GetModelID() == 254) {
        const int code = Drv.UpdateKeysResultCode;
        const int status = Drv.UpdateKeysStatus;
        Lines.AddLine(GetRes("Код ошибки при обновлении ключей"),
                      QStringLiteral("%1, %2").arg(code).arg(UpdateKeysErrorCodeToStr(code, status)));
        Lines.AddLine(GetRes("Статус обновления ключей"),
                      QStringLiteral("%1, %2").arg(status).arg(UpdateKeysStatusToStr(status)));
        Lines.AddLine(GetRes("Кол-во обновленных ключей"), fnreport::GetKeysCount(status));
    }
    if (Drv.CapLastPrintResult())
        Lines.AddLine(GetRes("Результат последней печати"), Drv.LastPrintResult);
    AddDeviceFlags(Lines, Drv);
    Lines.AddSeparator();
}

void AddDeviceMetrics(TReportLines &Lines, TKestrel &Drv, bool WithCodePageText)
{
    Lines.AddHeading(GetRes("Параметры принтера:"));
    // The comma belongs to the optional text, so without it the line ends right after the page
    // number.
    const QString codePageText = WithCodePageText ? QStringLiteral(", ") + Drv.UCodePageText.value() : QString();
    Lines.AddRaw(GetRes(" Кодовая страница    : ") + QString::number(Drv.UCodePage) + codePageText);
    // The padding that lines up the colons is part of the translated string, so a translation has
    // to keep it.
    Lines.AddRaw(GetRes(" Описание устройства : ") + Drv.UDescription.value());
    Lines.AddRaw(GetRes(" Версия протокола    : ") + QString::number(Drv.UMajorProtocolVersion));
    Lines.AddRaw(GetRes(" Подверсия протокола : ") + QString::number(Drv.UMinorProtocolVersion));
    Lines.AddRaw(GetRes(" Тип устройства      : ") + QString::number(Drv.UMajorType));
    Lines.AddRaw(GetRes(" Подтип устройства   : ") + QString::number(Drv.UMinorType));
    Lines.AddRaw(GetRes(" Модель устройства   : ") + QString::number(Drv.UModel));
}

// The driver hands out one parameter at a time: the index is set, ReadModelParam fetches that
// entry, and only then do the number, description and value belong to it. A failed read ends the
// list and leaves the lines already added.
void AddModelParams(TReportLines &Lines, TKestrel &Drv)
{
    Lines.AddHeading(GetRes("Параметры Модели:"));
    const int count = Drv.ModelParamCount;
    for (int index = 0; index < count; ++index) {
        Drv.ModelParamIndex = index;
        if (Drv.ReadModelParam() != 0)
            break;
        const int number = Drv.ModelParamNumber;
        const QString description = Drv.ModelParamDescription;
        const QVariant value = Drv.ModelParamValue;
        // A boolean variant would print as "true" or "false", so it is turned into yes or no
        // first; other types use the variant's own text.
        const QString text = value.metaType().id() == QMetaType::Bool ? BoolToYesNo(value.toBool()) : value.toString();
        // The number is right-aligned in four places, so 7 and 120 end in the same column before
        // the dot.
        Lines.AddLineWidth(ModelParamWidth, QStringLiteral("%1. %2").arg(number, 4).arg(description), text);
    }
}

// Asks for the description of each code from 0 to 255. ErrorCode must be set before the read and
// ErrorDescription taken after it. The first code the driver fails to describe ends the list, so
// later codes are not tried.
void AddErrorList(TReportLines &Lines, TKestrel &Drv)
{
    Lines.AddHeading(GetRes("Описания ошибок"));
    for (int code = 0; code <= 255; ++code) {
        Drv.ErrorCode = code;
        if (Drv.ReadErrorDescription() != 0)
            break;
        const QString text = Drv.ErrorDescription;
        Lines.AddRaw(QStringLiteral(" %1: %2").arg(HexText(code), text));
    }
}

// The four numbers and the full version share one caption width, which is separate from the width
// of the model parameters.
void AddDriverVersion(TReportLines &Lines, TKestrel &Drv)
{
    Lines.AddHeading(GetRes("Версия драйвера:"));
    Lines.AddLineWidth(VersionWidth, GetRes("Версия"), QString::number(Drv.DriverMajorVersion));
    Lines.AddLineWidth(VersionWidth, GetRes("Подверсия"), QString::number(Drv.DriverMinorVersion));
    Lines.AddLineWidth(VersionWidth, GetRes("Релиз"), QString::number(Drv.DriverRelease));
    Lines.AddLineWidth(VersionWidth, GetRes("Сборка"), QString::number(Drv.DriverBuild));
    Lines.AddLineWidth(VersionWidth, GetRes("Полная версия"), Drv.DriverVersion.value());
}

} // namespace devstatus
