#include "wizard/core/untDriver.h"

#include "common/ThreadRules.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untUtils.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QThread>
#include <memory>
#include <optional>

namespace morwen {

namespace {

constexpr int kResultBusy = 80;
constexpr int kResultBusyFN = 75;
constexpr int kResultNoField = 93;

std::unique_ptr<TKestrel> g_driver;
TBusyRetry g_busyRetry;

bool isBusy(int code) { return code == kResultBusy || code == kResultBusyFN; }

// Where the extended work modes and the extended reasons go: the Kelvory platform keeps them in
// table 13, the others in the registration table.
int registrationExTable(bool AKelvory) { return AKelvory ? 13 : 18; }
constexpr int kAgentField = 16;
constexpr int kWorkModeExField = 21;
constexpr int kReasonsExField = 22;

void selectField(TKestrel &drv, int ATable, int ARow, int AField)
{
    const int table = CorrectTableNumber(ATable);
    drv.TableNumber = table;
    drv.RowNumber = ARow;
    drv.FieldNumber = AField;
}

// Reads a field; 93 is passed back to the lenient readers instead of raising.
int readField(int ATable, int ARow, int AField, bool ALenient)
{
    TKestrel &drv = Driver();
    selectField(drv, ATable, ARow, AField);
    const int code = drv.ReadTable();
    if (ALenient && code == kResultNoField)
        return code;
    CheckResult(code);
    return 0;
}

// A number field and the value the sequence writes to it.
struct TNumberWrite
{
    int Table;
    int Field;
    int Value;
};

// The fields that hold the FFD version, in the order they are written.
QList<TNumberWrite> ffdVersionWrites(bool AKelvory, int ACode)
{
    // Kelvory keeps "1.0 new" as 0 in the written field.
    if (AKelvory)
        return {{10, 29, ACode == 1 ? 0 : ACode}};
    QList<TNumberWrite> writes{{17, 17, ACode}};
    if (ACode > 0)
        writes.append({17, 3, 2});
    return writes;
}

// FN life phase bits (the status query's FNLifeState).
constexpr int kLifeFiscal = 0x02;
constexpr int kLifeClosed = 0x04;

// Refuses, before anything is written, what the FN would refuse once the tables are written:
// an FN in the wrong phase for the work type, an open shift, an open document, and another
// taxpayer or registration number without a new FN.
void checkFNAllows(const TRegParams &R)
{
    TKestrel &drv = Driver();
    CheckResult(drv.FNGetStatus());
    const int life = drv.FNLifeState;
    const bool fiscal = life & kLifeFiscal;
    const bool onNewFN = R.FirstTime || R.NewFN;
    auto refuse = [&R](const QString &AState) {
        throw EWizardError(QStringLiteral("Внимание! ") + AState + QStringLiteral("\r\n")
                           + (R.FirstTime ? QStringLiteral("Регистрация невозможна")
                                          : QStringLiteral("Перерегистрация невозможна")));
    };
    if (life & kLifeClosed)
        refuse(QStringLiteral("Архив ФН закрыт."));
    if (onNewFN && fiscal)
        refuse(R.FirstTime ? QStringLiteral("ФН уже зарегистрирован.") : QStringLiteral("ФН уже зарегистрирован, замените ФН."));
    if (!onNewFN && !fiscal)
        refuse(QStringLiteral("ФН не зарегистрирован."));
    if (drv.FNSessionState != 0)
        refuse(QStringLiteral("Смена не закрыта."));
    if (drv.FNCurrentDocument != 0)
        refuse(QStringLiteral("В ФН открыт документ."));
    if (!onNewFN) {
        CheckResult(drv.FNGetFiscalizationResult());
        CheckTaxpayerKept(R.INN, R.RNM, drv.INN, drv.KKTRegistrationNumber);
    }
}

// A field's value as the register held it before the sequence wrote it.
struct TKeptField
{
    int Table;
    int Field;
    bool Text;
    QString Str;
    int Int;
};

TKeptField keepField(int ATable, int AField)
{
    readField(ATable, 1, AField, false);
    const TKestrel &drv = Driver();
    return {ATable, AField, bool(drv.FieldType), drv.ValueOfFieldString, drv.ValueOfFieldInteger};
}

// Writes the first ACount kept values back, the last written first; false when one fails (the
// others are still put back).
bool putBack(const QList<TKeptField> &AKept, qsizetype ACount)
{
    bool all = true;
    for (qsizetype i = ACount - 1; i >= 0; --i) {
        const TKeptField &k = AKept.at(i);
        try {
            TKestrel &drv = Driver();
            selectField(drv, k.Table, 1, k.Field);
            if (k.Text)
                drv.ValueOfFieldString = k.Str;
            else
                drv.ValueOfFieldInteger = k.Int;
            all = drv.WriteTable() == 0 && all;
        } catch (const std::exception &) {
            all = false;
        }
    }
    return all;
}

} // namespace

void CreateDriver()
{
    if (g_driver)
        return;
    auto drv = std::make_unique<TKestrel>();
    drv->OFDExchangeSuspended = true;
    g_driver = std::move(drv);
}

void FreeDriver() { g_driver.reset(); }

bool DriverExists() { return g_driver != nullptr; }

TKestrel &Driver()
{
    if (!MayCallDriver())
        throw EDriverThreadError(DriverThreadError());
    if (!g_driver)
        throw EWizardError(QStringLiteral("Драйвер не создан"));
    return *g_driver;
}

void CheckResult(int ACode)
{
    if (ACode == 0)
        return;
    const QString description = Driver().ResultCodeDescription;
    throw EDriverError(ACode, QStringLiteral("Ошибка %1, %2").arg(ACode).arg(description));
}

bool IsKelvory()
{
    TKestrel &drv = Driver();
    drv.ModelParamNumber = 28;
    // A failed read may leave an earlier query's value (the cutter flag, a table number).
    if (drv.ReadModelParamValue() != 0)
        return false;
    return drv.ModelParamValue.value().toBool();
}

bool DeviceIsKelvory()
{
    CheckResult(Driver().GetDeviceMetrics());
    return IsKelvory();
}

bool IsModel19()
{
    TKestrel &drv = Driver();
    CheckResult(drv.GetDeviceMetrics());
    return drv.UModel == 19;
}

int CorrectTableNumber(int ATable)
{
    int param = 0;
    switch (ATable) {
    case 18: param = 72; break;
    case 19: param = 73; break;
    case 24: param = 75; break;
    default: return ATable;
    }
    TKestrel &drv = Driver();
    drv.ModelParamNumber = param;
    CheckResult(drv.ReadModelParamValue());
    return drv.ModelParamValue.value().toInt();
}

void WriteTableStr(int ATable, int ARow, int AField, const QString &AValue)
{
    TKestrel &drv = Driver();
    selectField(drv, ATable, ARow, AField);
    drv.ValueOfFieldString = AValue;
    CheckResult(drv.WriteTable());
}

void WriteTableInt(int ATable, int ARow, int AField, int AValue)
{
    TKestrel &drv = Driver();
    selectField(drv, ATable, ARow, AField);
    CheckResult(drv.GetFieldStruct());
    if (drv.FieldType)
        drv.ValueOfFieldString = QString::number(AValue);
    else
        drv.ValueOfFieldInteger = AValue;
    CheckResult(drv.WriteTable());
}

void WriteTableIntValue(int ATable, int AField, int AValue)
{
    TKestrel &drv = Driver();
    selectField(drv, ATable, 1, AField);
    drv.ValueOfFieldInteger = AValue;
    CheckResult(drv.WriteTable());
}

QString ReadTableStr(int ATable, int ARow, int AField)
{
    readField(ATable, ARow, AField, false);
    return Driver().ValueOfFieldString;
}

int ReadTableInt(int ATable, int ARow, int AField)
{
    readField(ATable, ARow, AField, false);
    return Driver().ValueOfFieldInteger;
}

QString ReadTableStrDef(int ATable, int ARow, int AField)
{
    if (readField(ATable, ARow, AField, true) == kResultNoField)
        return QString();
    return Driver().ValueOfFieldString;
}

int ReadTableIntDef(int ATable, int ARow, int AField)
{
    if (readField(ATable, ARow, AField, true) == kResultNoField)
        return 0;
    return Driver().ValueOfFieldInteger;
}

void CheckTableStr(int ATable, int AField, const QString &AValue, const QString &AName)
{
    TKestrel &drv = Driver();
    selectField(drv, ATable, 1, AField);
    CheckResult(drv.GetFieldStruct());
    // A number field's size counts bytes; its range is the register's to check.
    if (!drv.FieldType)
        return;
    CheckLength(AValue, drv.FieldSize, AName.isEmpty() ? drv.FieldName.value().trimmed() : AName);
}

int TableFieldCount(int ATable)
{
    TKestrel &drv = Driver();
    drv.TableNumber = CorrectTableNumber(ATable);
    const int code = drv.GetTableStruct();
    if (code == kResultNoField)
        return 0;
    CheckResult(code);
    return drv.FieldNumber;
}

bool HasRegistrationField(int AField) { return TableFieldCount(18) >= AField; }

void DropUnkeptFields(TRegParams &R)
{
    const int fields = TableFieldCount(registrationExTable(DeviceIsKelvory()));
    if (fields < kWorkModeExField)
        R.WorkModeEx = NotChosen;
    if (fields < kReasonsExField)
        R.ReasonCodesEx = 0;
    const int registrationFields = TableFieldCount(18);
    R.KeepsPayPlace = registrationFields >= kPayPlaceField.Field;
    R.KeepsSenderEmail = registrationFields >= kSenderEmailField.Field;
    R.KeepsAgent = registrationFields >= kAgentField;
    if (!R.KeepsPayPlace)
        R.PayPlace.clear();
    if (!R.KeepsSenderEmail)
        R.SenderEmail.clear();
    if (!R.KeepsAgent)
        R.Agent = 0;
}

int ReadFFDVersion()
{
    if (DeviceIsKelvory())
        return ReadTableInt(10, 1, 4);
    return ReadTableInt(17, 1, 17);
}

void WriteFFDVersion(int ACode)
{
    for (const TNumberWrite &w : ffdVersionWrites(DeviceIsKelvory(), ACode))
        WriteTableInt(w.Table, 1, w.Field, w.Value);
}

TBusyRetry BusyRetry() { return g_busyRetry; }

void SetBusyRetry(const TBusyRetry &ARetry) { g_busyRetry = ARetry; }

int RepeatWhileBusy(const std::function<int()> &AOperation)
{
    QElapsedTimer elapsed;
    elapsed.start();
    int code = AOperation();
    while (isBusy(code) && elapsed.elapsed() < g_busyRetry.TotalMs) {
        if (g_busyRetry.PauseMs > 0)
            QThread::msleep(g_busyRetry.PauseMs);
        code = AOperation();
    }
    return code;
}

void SendTagStr(int ATag, const QString &AValue)
{
    TKestrel &drv = Driver();
    drv.TagNumber = ATag;
    drv.TagValueStr = AValue;
    drv.TagType = 7;
    CheckResult(RepeatWhileBusy([&drv] { return drv.FNSendTag(); }));
}

void SendTagByte(int ATag, int AValue)
{
    TKestrel &drv = Driver();
    drv.TagNumber = ATag;
    drv.TagValueInt = AValue;
    drv.TagType = 0;
    CheckResult(RepeatWhileBusy([&drv] { return drv.FNSendTag(); }));
}

void Fiscalize(const TRegParams &R)
{
    TKestrel &drv = Driver();
    drv.Timeout = 10000;
    const bool K = DeviceIsKelvory();

    // The table writes in their order. Every text is held against the register's field before
    // the first write: a long entry is named instead of leaving half a record written.
    struct TWrite
    {
        int Table;
        int Field;
        QString Text;
        std::optional<int> Number;
    };
    QList<TWrite> writes;
    auto text = [&writes](const TTextField &AField, const QString &AValue) {
        writes.append({AField.Table, AField.Field, AValue, std::nullopt});
    };
    auto number = [&writes](int ATable, int AField, int AValue) { writes.append({ATable, AField, QString(), AValue}); };

    text(kUserField, R.User);
    text(kCashierField, R.Cashier);
    text(kAddressField, R.Address);
    text(kOFDNameField, R.OFDName);
    text(kOFDUrlField, R.OFDUrl);
    text(kOFDINNField, R.OFDINN);
    text(kTaxOfficeURLField, R.TaxOfficeURL);
    text(kPayPlaceField, R.PayPlace);
    text(kSenderEmailField, R.SenderEmail);
    // A value still "not chosen" is never written: the register keeps its own.
    const bool automatic = R.WorkMode != NotChosen && IsModeAutomatic(R.WorkMode);
    if (!K) {
        if (R.FFD == 2 && R.Agent != NotChosen)
            number(18, kAgentField, R.Agent);
        if (R.WorkModeEx != NotChosen)
            number(18, kWorkModeExField, R.WorkModeEx);
        if (automatic)
            text(kAutomatNumberField, R.AutomatNumber);
    } else {
        if (R.WorkModeEx != NotChosen)
            number(13, kWorkModeExField, R.WorkModeEx);
        if (automatic)
            text({16, 1, kAutomatNumberField.Size}, R.AutomatNumber);
    }
    if (R.OFDEnabled) {
        text(kOFDServerField, R.OFDServer);
        number(19, 2, R.OFDPort);
    }
    if (R.FFD == 4) {
        text(kServerKMField, R.ServerKM);
        number(19, 6, R.PortKM);
    }
    // A field the register's table lacks cannot hold its value (an older model's registration
    // table ends early); writing it would fail with nothing registered.
    QMap<int, int> fieldCounts;
    auto hasField = [&fieldCounts](int ATable, int AField) {
        auto it = fieldCounts.constFind(ATable);
        if (it == fieldCounts.constEnd())
            it = fieldCounts.insert(ATable, TableFieldCount(ATable));
        return AField <= *it;
    };
    writes.removeIf([&hasField](const TWrite &w) { return !hasField(w.Table, w.Field); });
    const bool reasonsEx = !R.FirstTime && R.FFD >= 3 && hasField(registrationExTable(K), kReasonsExField);
    for (const TWrite &w : writes)
        if (!w.Number)
            CheckTableStr(w.Table, w.Field, w.Text);
    QList<TWrite> first;
    if (K)
        first.append({10, 32, QString(), 1});
    if (R.FFD != NotChosen)
        for (const TNumberWrite &w : ffdVersionWrites(K, R.FFD))
            first.append({w.Table, w.Field, QString(), w.Value});
    writes = first + writes;

    checkFNAllows(R);

    // Every field the sequence writes, read before the first write: a registration that still
    // fails puts them back, so the register is left as it was. The extended reasons are written
    // last, inside the document.
    QList<TKeptField> kept;
    for (const TWrite &w : writes)
        kept.append(keepField(w.Table, w.Field));
    if (reasonsEx)
        kept.append(keepField(registrationExTable(K), kReasonsExField));
    qsizetype written = 0;
    try {
        for (const TWrite &w : writes) {
            if (w.Number)
                WriteTableInt(w.Table, 1, w.Field, *w.Number);
            else
                WriteTableStr(w.Table, 1, w.Field, w.Text);
            ++written;
        }
        drv.ReportTypeInt = R.FirstTime ? 0 : (R.NewFN ? 1 : 2);

        try {
            CheckResult(RepeatWhileBusy([&drv] { return drv.FNBeginRegistrationReport(); }));
            if (!R.CashierINN.isEmpty())
                SendTagStr(1203, R.CashierINN);
            if (R.FFD == 2 && R.Agent != 0 && R.Agent != NotChosen && K)
                SendTagByte(1057, R.Agent);
            if (reasonsEx) {
                WriteTableIntValue(registrationExTable(K), kReasonsExField, int(R.ReasonCodesEx));
                ++written;
            }
            drv.INN = R.INN;
            drv.KKTRegistrationNumber = R.RNM;
            drv.TaxType = int(R.TaxSystem);
            drv.WorkMode = int(R.WorkMode);
            drv.RegistrationReasonCode = R.NewFN ? 1 : R.ReasonCode;
            drv.WaitForPrinting();

            bool reregistration = !R.FirstTime && !R.NewFN;
            if (!R.FirstTime && R.NewFN)
                reregistration = K;
            CheckResult(RepeatWhileBusy([&drv, reregistration] {
                return reregistration ? drv.FNBuildReregistrationReport() : drv.FNBuildRegistrationReport();
            }));
        } catch (...) {
            // The register must not keep the document open; the first failure is the one shown.
            try {
                drv.FNCancelDocument();
            } catch (const KestrelError &) {
            }
            throw;
        }
    } catch (...) {
        if (putBack(kept, written))
            throw;
        // The operator has to know the register is not as it was.
        const QString notRestored = QStringLiteral("\r\nПрежние значения таблиц ККТ восстановить не удалось");
        try {
            throw;
        } catch (const EDriverError &e) {
            throw EDriverError(e.code(), e.message() + notRestored);
        } catch (const EWizardError &e) {
            throw EWizardError(e.message() + notRestored);
        }
    }
}

} // namespace morwen
