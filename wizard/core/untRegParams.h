#pragma once
// The registration record: everything the operator enters for a registration and what the
// register reports back after it, with its bit sets, codes and report text.

#include "kestrel/KestrelTypes.h"

#include <QString>
#include <QtGlobal>

namespace morwen {

class TSlip;

// Value of the byte and code fields before the operator has chosen anything.
constexpr int NotChosen = 255;

struct TRegParams
{
    bool FirstTime = false;
    bool OFDEnabled = false;
    bool NewFN = false;
    QString INN;
    QString RNM;
    QString User;
    QString Cashier;
    QString Address;
    quint8 TaxSystem = NotChosen;
    quint8 Agent = NotChosen;
    quint8 WorkMode = NotChosen;
    quint8 WorkModeEx = NotChosen;
    QString AutomatNumber;
    int ReasonCode = NotChosen;
    int FFD = NotChosen;
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int OFDPort = 0;
    QString CashierINN;
    QString BriskFactoryCode;
    int DocType = 0;
    bool PrinterInAutomat = false;
    QString FNSerial;
    QString KKTSerial;
    TDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
    QString VersionKKT;
    bool LotterySign = false;
    bool GameSign = false;
    bool ExciseSign = false;
    bool DeliveryTradeSign = false;
    bool PayTerminalSign = false;
    quint32 ReasonCodesEx = 0;
    QString ServerKM;
    int PortKM = 0;
    // Whether the register's registration table keeps these (an older model's ends early): one
    // it lacks is neither written nor reported.
    bool KeepsPayPlace = true;
    bool KeepsSenderEmail = true;
    bool KeepsAgent = true;
};

// Resets the entries of a new run; the flags, the Brisk data and the result fields stay.
void ClearRegParams(TRegParams &R);

// Bit numbers of the tax systems (TaxSystem).
enum TTaxSystemBit { tsOSN = 0, tsUSNIncome = 1, tsUSNIncomeExpense = 2, tsENVD = 3, tsESHN = 4, tsPSN = 5 };
// Bit numbers of the work modes (WorkMode).
enum TWorkModeBit {
    wmEncryption = 0, wmAutonomous = 1, wmAutomatic = 2, wmServices = 3, wmBSO = 4, wmInternet = 5,
    wmCatering = 6, wmWholesale = 7
};
// Bit numbers of the extended work modes (WorkModeEx).
enum TWorkModeExBit {
    wmxExcise = 0, wmxGambling = 1, wmxLottery = 2, wmxPrinterInAutomat = 3, wmxMarking = 4,
    wmxPawnshop = 5, wmxInsurance = 6, wmxVending = 7
};
// Bit numbers of the agent kinds (Agent; 0 = none).
enum TAgentBit {
    agBankAgent = 0, agBankSubagent = 1, agPayAgent = 2, agPaySubagent = 3, agAttorney = 4,
    agCommission = 5, agAgent = 6
};

// Fixed-bit accessors over TestBit/SetBit (SetBit only sets).
bool IsTaxOSN(int AValue);
bool IsTaxUSNIncome(int AValue);
bool IsTaxUSNIncomeExpense(int AValue);
bool IsTaxENVD(int AValue);
bool IsTaxESHN(int AValue);
bool IsTaxPSN(int AValue);
void SetTaxOSN(quint8 &AValue);
void SetTaxUSNIncome(quint8 &AValue);
void SetTaxUSNIncomeExpense(quint8 &AValue);
void SetTaxENVD(quint8 &AValue);
void SetTaxESHN(quint8 &AValue);
void SetTaxPSN(quint8 &AValue);

bool IsModeEncryption(int AValue);
bool IsModeAutonomous(int AValue);
bool IsModeAutomatic(int AValue);
bool IsModeServices(int AValue);
bool IsModeBSO(int AValue);
bool IsModeInternet(int AValue);
void SetModeEncryption(quint8 &AValue);
void SetModeAutonomous(quint8 &AValue);
void SetModeAutomatic(quint8 &AValue);
void SetModeServices(quint8 &AValue);
void SetModeBSO(quint8 &AValue);
void SetModeInternet(quint8 &AValue);

void SetAgentBankAgent(quint8 &AValue);
void SetAgentBankSubagent(quint8 &AValue);
void SetAgentPayAgent(quint8 &AValue);
void SetAgentPaySubagent(quint8 &AValue);

// Report texts of one bit (empty for a bit without text).
QString TaxSystemText(int ABit);
QString WorkModeText(int ABit);
QString WorkModeExText(int ABit);
QString AgentText(int ABit);
QString ReasonCodeExText(int ABit);

QString ReasonCodeToStr(int ACode);
QString FFDToStr(int ACode);

// Appends the registration report of the record R; the header block only with AHeader, the
// OFD server and port only for a register with an OFD table.
void AddRegistrationReport(TSlip &ASlip, bool AHeader, const TRegParams &R);

} // namespace morwen
