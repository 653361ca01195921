/*
 * Resets the registration record for a run and turns a filled one into report text. ClearRegParams
 * puts the answers back to unset; the bit setters then switch on flags in the tax, mode and agent
 * bytes, and the testers read them. AddRegistrationReport walks the record and adds labelled lines
 * to a TSlip, taking its wording from tables indexed by bit number. The record's own flags decide
 * which sections appear, so DropUnkeptFields has to run on it first if the report is to match what
 * Fiscalize writes.
 */
#include "wizard/core/untRegParams.h"

#include "common/BinUtils.h"
#include "wizard/core/slip.h"

#include <QLocale>
#include <iterator>

namespace morwen {

namespace {

bool testBit(int value, int bit) { return ::TestBit(value, bit); }
// Takes the byte by reference, so the setters below change the record's field in place.
void setBit(quint8 &value, int bit) { ::SetBit(value, bit); }

// A bit set still "not chosen" claims nothing: the registration does not write it either.
int chosenBits(quint8 value) { return value == NotChosen ? 0 : value; }

// The position in the table is the bit number, so the order must stay that of the ts constants.
// The leading space indents the line under its heading in the report.
const char *const kTaxTexts[] = {
    " [ОСН]", " [УСН доход]", " [УСН доход минус расход]", " [ЕНВД]", " [ЕСХН]", " [ПСН]",
};

// All eight bits have a text, which the report relies on: its loop runs over bits 0 to 7 without
// asking the table's size.
const char *const kWorkModeTexts[] = {
    " [Шифрование]", " [Автономный режим]", " [Автоматический режим]", " [Примен. в сф. услуг]",
    " [Режим БСО]", " [Примен. в Интернет]", " [ККТ в общественном питании]",
    " [Оптовая торговля с организациями и ИП]",
};

const char *const kWorkModeExTexts[] = {
    " [Продажа подакцизного товара]", " [Проведение азартных игр]", " [Проведение лотереи]",
    " [Установка принтера в автомате]", " [Торговля маркированными товарами]",
    " [Ломбардная деятельность]", " [Страховая деятельность]", " [ККТ с торговым автоматом]",
};

// Texts for bits 0 to 6 only; the report's loop takes its end from this table.
const char *const kAgentTexts[] = {
    " [Банк. плат. агент]", " [Банк. плат. субагент]", " [Плат. агент]", " [Плат. субагент]",
    " [Поверенный]", " [Комиссионер]", " [Агент]",
};

// Texts for bits 0 to 21. A long reason is written as several adjacent literals that the compiler
// joins, so a comma lost between two reasons would merge them and move every later text to the
// wrong bit.
const char *const kReasonExTexts[] = {
    "Замена фискального накопителя",
    "Замена оператора фискальных данных",
    "Изменение наименования пользователя контрольно-кассовой техники",
    "Изменение адреса и (или) места установки (применения) контрольно-кассовой техники",
    "Перевод ККТ из автономного режима в режим передачи данных",
    "Перевод ККТ из режима передачи данных в автономный режим",
    "Изменение версии модели ККТ",
    "Изменение перечня систем налогообложения, применяемых при осуществлении расчетов",
    "Изменение номера автоматического устройства для расчетов, в составе которого применяется ККТ",
    "Перевод ККТ из автоматического режима в неавтоматический режим (осуществление расчетов кассиром)",
    "Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в автоматический режим",
    "Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий формировать БСО",
    "Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий формировать БСО",
    "Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО) в режим, "
    "позволяющий печатать кассовый чек и БСО",
    "Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим расчетов в сети Интернет "
    "(позволяющего не печатать кассовый чек и БСО)",
    "Перевод ККТ из режима, позволяющего оказывать услуги платежного агента (субагента) или банковского "
    "платежного агента, в режим, не позволяющий оказывать услуги платежного агента (субагента) или "
    "банковского платежного агента",
    "Перевод ККТ из режима, не позволяющего оказывать услуги платежного агента (субагента) или банковского "
    "платежного агента в режим, позволяющий оказывать услуги платежного агента (субагента) или "
    "банковского платежного агента",
    "Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате денежных средств в виде "
    "выигрыша при осуществлении деятельности по проведению азартных игр, в режим, не позволяющий "
    "применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении "
    "деятельности по проведению азартных игр",
    "Перевод ККТ из режима, не позволяющего применять ККТ при приеме ставок и выплате денежных средств в "
    "виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, позволяющий "
    "применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении "
    "деятельности по проведению азартных игр",
    "Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств при реализации "
    "лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных "
    "средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, не "
    "позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, "
    "электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде "
    "выигрыша при осуществлении деятельности по проведению лотерей",
    "Перевод ККТ из режима, не позволяющего применять ККТ при приеме денежных средств при реализации "
    "лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных "
    "средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, позволяющий "
    "применять ККТ при приеме денежных средств при реализации лотерейных билетов, электронных "
    "лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при "
    "осуществлении деятельности по проведению лотерей",
    "Изменение версии ФФД",
};

// N is deduced from the array, so the range check follows the table when it grows. Index 6 in the
// six tax texts is already outside and gives an empty string.
template <std::size_t N>
QString textAt(const char *const (&table)[N], int index)
{
    if (index < 0 || index >= int(N))
        return QString();
    // The tables are narrow literals, so the compiler has to store them as UTF-8 for the Cyrillic
    // to come out right.
    return QString::fromUtf8(table[index]);
}

// The system's standard date-time text; the date alone at exactly midnight.
QString dateTimeText(const TDateTime &value)
{
    const QDateTime dt = value.toQDateTime();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time() == QTime(0, 0))
        return date;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; the report shows the register's local time.
    timeFormat.remove(QLatin1Char('t'));
    // Removing the zone letter can leave a space behind: "HH:mm:ss t" becomes "HH:mm:ss ", which
    // trimmed() cuts.
    return date + QLatin1Char(' ') + dt.time().toString(timeFormat.trimmed());
}

} // namespace

// Called by TController::ClearRegParams at the start of a run. A field not listed here keeps its
// value, FirstTime and NewFN among them, so those have to be set anew for each run.
void ClearRegParams(TRegParams &R)
{
    R.INN.clear();
    R.RNM.clear();
    R.User.clear();
    R.Cashier.clear();
    R.Address.clear();
    R.AutomatNumber.clear();
    R.TaxOfficeURL.clear();
    R.SenderEmail.clear();
    R.PayPlace.clear();
    R.OFDName.clear();
    R.OFDUrl.clear();
    R.OFDINN.clear();
    R.OFDServer.clear();
    R.CashierINN.clear();
    // Zero would not do as "unset": FFD 0 is a real version and Agent 0 means no agent. Fiscalize
    // leaves out the table writes of FFD, Agent and WorkModeEx while they hold NotChosen.
    R.TaxSystem = NotChosen;
    R.Agent = NotChosen;
    R.WorkMode = NotChosen;
    R.WorkModeEx = NotChosen;
    R.ReasonCode = NotChosen;
    R.FFD = NotChosen;
    R.OFDPort = 0;
    // A value of an earlier run must never reach a new registration.
    R.ReasonCodesEx = 0;
}

// The testers look at the raw byte, so the caller has to rule out NotChosen first, as Fiscalize
// does before it asks IsModeAutomatic and the report does through chosenBits.
bool IsTaxOSN(int AValue) { return testBit(AValue, tsOSN); }
bool IsTaxUSNIncome(int AValue) { return testBit(AValue, tsUSNIncome); }
bool IsTaxUSNIncomeExpense(int AValue) { return testBit(AValue, tsUSNIncomeExpense); }
bool IsTaxENVD(int AValue) { return testBit(AValue, tsENVD); }
bool IsTaxESHN(int AValue) { return testBit(AValue, tsESHN); }
bool IsTaxPSN(int AValue) { return testBit(AValue, tsPSN); }
// A field still NotChosen must be set to 0 before its first flag, otherwise the bit is added to
// the marker value instead of to an empty set.
void SetTaxOSN(quint8 &AValue) { setBit(AValue, tsOSN); }
void SetTaxUSNIncome(quint8 &AValue) { setBit(AValue, tsUSNIncome); }
void SetTaxUSNIncomeExpense(quint8 &AValue) { setBit(AValue, tsUSNIncomeExpense); }
void SetTaxENVD(quint8 &AValue) { setBit(AValue, tsENVD); }
void SetTaxESHN(quint8 &AValue) { setBit(AValue, tsESHN); }
void SetTaxPSN(quint8 &AValue) { setBit(AValue, tsPSN); }

bool IsModeEncryption(int AValue) { return testBit(AValue, wmEncryption); }
bool IsModeAutonomous(int AValue) { return testBit(AValue, wmAutonomous); }
bool IsModeAutomatic(int AValue) { return testBit(AValue, wmAutomatic); }
bool IsModeServices(int AValue) { return testBit(AValue, wmServices); }
bool IsModeBSO(int AValue) { return testBit(AValue, wmBSO); }
bool IsModeInternet(int AValue) { return testBit(AValue, wmInternet); }
void SetModeEncryption(quint8 &AValue) { setBit(AValue, wmEncryption); }
void SetModeAutonomous(quint8 &AValue) { setBit(AValue, wmAutonomous); }
void SetModeAutomatic(quint8 &AValue) { setBit(AValue, wmAutomatic); }
void SetModeServices(quint8 &AValue) { setBit(AValue, wmServices); }
void SetModeBSO(quint8 &AValue) { setBit(AValue, wmBSO); }
void SetModeInternet(quint8 &AValue) { setBit(AValue, wmInternet); }

void SetAgentBankAgent(quint8 &AValue) { setBit(AValue, agBankAgent); }
void SetAgentBankSubagent(quint8 &AValue) { setBit(AValue, agBankSubagent); }
void SetAgentPayAgent(quint8 &AValue) { setBit(AValue, agPayAgent); }
void SetAgentPaySubagent(quint8 &AValue) { setBit(AValue, agPaySubagent); }

QString TaxSystemText(int ABit) { return textAt(kTaxTexts, ABit); }
QString WorkModeText(int ABit) { return textAt(kWorkModeTexts, ABit); }
QString WorkModeExText(int ABit) { return textAt(kWorkModeExTexts, ABit); }
QString AgentText(int ABit) { return textAt(kAgentTexts, ABit); }

QString ReasonCodeExText(int ABit)
{
    // Bit 31 lies far past the table's end, so it is answered here; bits 22 to 30 go on to textAt
    // and come back empty.
    if (ABit == 31)
        return QStringLiteral("Иные причины");
    return textAt(kReasonExTexts, ABit);
}

QString ReasonCodeToStr(int ACode)
{
    // A code outside 1 to 4 gives an empty text, and the report then shows the label with no
    // value.
    switch (ACode) {
    case 1: return QStringLiteral("Замена ФН");
    case 2: return QStringLiteral("Замена ОФД");
    case 3: return QStringLiteral("Изменение реквизитов");
    case 4: return QStringLiteral("Изменение настроек ККТ");
    default: return QString();
    }
}

QString FFDToStr(int ACode)
{
    // The codes rise with the version, and the "FFD >= 3" tests in the report and in Fiscalize
    // depend on that order: they mean 1.1 and later.
    switch (ACode) {
    case 0: return QStringLiteral("ФФД 1.0 beta");
    case 1: return QStringLiteral("ФФД 1.0 new");
    case 2: return QStringLiteral("ФФД 1.05");
    case 3: return QStringLiteral("ФФД 1.1");
    case 4: return QStringLiteral("ФФД 1.2");
    default: return QString();
    }
}

// Appends to the slip without clearing it, in the order the lines are to be read. AHeader prints
// the date, document number and fiscal sign unchecked, so pass true only for a record that holds
// them.
void AddRegistrationReport(TSlip &ASlip, bool AHeader, const TRegParams &R)
{
    if (AHeader) {
        ASlip.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
        ASlip.AddPair(QStringLiteral("Дата, Время:"), dateTimeText(R.DateTime));
        ASlip.AddPair(QStringLiteral("Номер ФД:"), QString::number(R.DocNumber));
        ASlip.AddPair(QStringLiteral("ФПД:"), R.FiscalSign);
    }
    ASlip.AddPair(QStringLiteral("РНМ ККТ:"), R.RNM);
    ASlip.AddPair(QStringLiteral("ЗН ККТ:"), R.KKTSerial);
    ASlip.AddPair(QStringLiteral("ЗН ФН:"), R.FNSerial);
    ASlip.AddPair(QStringLiteral("Пользователь:"), R.User);
    ASlip.AddPair(QStringLiteral("ИНН пользователя:"), R.INN);
    ASlip.AddPair(QStringLiteral("Кассир:"), R.Cashier);
    // Left out when empty, just as Fiscalize then sends no tag 1203.
    if (!R.CashierINN.isEmpty())
        ASlip.AddPair(QStringLiteral("ИНН кассира:"), R.CashierINN);
    ASlip.AddPair(QStringLiteral("Адрес расчета:"), R.Address);
    // The flag decides here, not the text: a register that has the field gets the line even when
    // the value is empty.
    if (R.KeepsPayPlace)
        ASlip.AddPair(QStringLiteral("Место расчета:"), R.PayPlace);
    if (R.KeepsSenderEmail)
        ASlip.AddPair(QStringLiteral("E-mail отправит.:"), R.SenderEmail);
    ASlip.AddPair(QStringLiteral("Сайт налог. органа:"), R.TaxOfficeURL);
    ASlip.AddPair(QStringLiteral("Версия ФФД:"), FFDToStr(R.FFD));
    // With a new FN Fiscalize sends reason 1 whatever ReasonCode holds, so the code is shown only
    // when the FN is kept.
    if (!R.FirstTime && !R.NewFN)
        ASlip.AddPair(QStringLiteral("Причина перерегистр.:"), ReasonCodeToStr(R.ReasonCode));
    // Unlike the single reason above, the extended ones are listed for a new FN too.
    if (!R.FirstTime && R.FFD >= 3) {
        ASlip.AddStr(QStringLiteral("Расширенные коды причин изменения сведений о ККТ:"));
        for (int bit = 0; bit < 32; ++bit) {
            // Bits 22 to 30 have no text and are passed over even when set. A value of 5 lists
            // reasons 0 and 2.
            if ((bit > 21 && bit < 31) || !testBit(int(R.ReasonCodesEx), bit))
                continue;
            // Some reasons run to hundreds of characters; AddStr cuts them to the slip's width,
            // and the pieces that follow carry no indent.
            ASlip.AddStr(QStringLiteral("  %1 [%2]").arg(bit).arg(ReasonCodeExText(bit)));
        }
    }
    ASlip.AddPair(QStringLiteral("Имя ОФД:"), R.OFDName);
    ASlip.AddPair(QStringLiteral("ИНН ОФД:"), R.OFDINN);
    if (!R.OFDUrl.isEmpty())
        ASlip.AddPair(QStringLiteral("Сайт ОФД:"), R.OFDUrl);
    // A register without an OFD table keeps neither; the record may hold an earlier one's.
    if (R.OFDEnabled) {
        ASlip.AddPair(QStringLiteral("Сервер ОФД:"), R.OFDServer);
        ASlip.AddPair(QStringLiteral("Порт ОФД:"), QString::number(R.OFDPort));
    }
    // The same condition under which Fiscalize writes this server and port.
    if (R.FFD == 4) {
        ASlip.AddPair(QStringLiteral("Сервер КМ:"), R.ServerKM);
        ASlip.AddPair(QStringLiteral("Порт КМ:"), QString::number(R.PortKM));
    }

    ASlip.AddStr(QStringLiteral("Системы налогообложения"));
    // A TaxSystem of 5 has bits 0 and 2 set and lists "ОСН" and "УСН доход минус расход"; one
    // still NotChosen leaves the heading alone.
    for (int bit = 0; bit < int(std::size(kTaxTexts)); ++bit)
        if (testBit(chosenBits(R.TaxSystem), bit))
            ASlip.AddStr(TaxSystemText(bit));

    ASlip.AddStr(QStringLiteral("Режим работы"));
    for (int bit = 0; bit < 8; ++bit) {
        if (!testBit(chosenBits(R.WorkMode), bit))
            continue;
        ASlip.AddStr(WorkModeText(bit));
        // The machine number belongs to the automatic mode, so it stands directly under that line
        // and is absent without it.
        if (bit == wmAutomatic)
            ASlip.AddPair(QStringLiteral(" Номер автомата"), R.AutomatNumber);
    }
    // The extended modes continue the list above under the same heading.
    for (int bit = 0; bit < 8; ++bit)
        if (testBit(chosenBits(R.WorkModeEx), bit))
            ASlip.AddStr(WorkModeExText(bit));

    if (R.FFD != 4 && R.KeepsAgent) {
        ASlip.AddStr(QStringLiteral("Признак агента"));
        // An unanswered agent question and a plain 0 both read as no agent.
        if (chosenBits(R.Agent) == 0) {
            ASlip.AddStr(QStringLiteral(" Нет"));
        } else {
            // The raw byte is enough here, since the test above has already ruled out NotChosen.
            for (int bit = 0; bit < int(std::size(kAgentTexts)); ++bit)
                if (testBit(R.Agent, bit))
                    ASlip.AddStr(AgentText(bit));
        }
    }
}

} // namespace morwen
