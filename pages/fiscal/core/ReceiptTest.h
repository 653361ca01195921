#pragma once
// The multi-receipt load test's values: the parameter snapshot, the run's state and the rules
// that pick a value exactly, at random or cycling with the receipt number.

#include "kestrel/KestrelTypes.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <initializer_list>

class TKestrel;

// How a value is chosen ("Точное значение", "Случайное значение", "Перебирать до").
enum TApplyType { atExact = 0, atRandom = 1, atCycle = 2 };

struct TTestReceiptParams
{
    int ReceiptType = 1; // 1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода
    int Department = 0;  // 0..15
    int DepartmentApplyType = atExact;
    double Quantity = 1;
    bool RandomQuantity = false;
    Currency Price;
    bool RandomPrice = false;
    int OperationCount = 1;
    bool RandomOperationCount = false;
    int ReceiptCount = 1;
    bool RandomReceiptCount = false;
    bool CloseDay = false;
    int DayCount = 1;
    bool UnlimitedDayCount = false;
    int PaymentApplyType = atExact;
    int PaymentType = 1; // 1..16
    quint8 SNO = 1;      // one-bit tax system mask
    int SNOApplyType = atExact;
    QString PositionName;
    bool PositionAddNumber = true;
    int Tax = 1; // 1..6
    int TaxApplyType = atExact;
    int ReceiptTypeApplyType = atExact;
    int ItemType = 1; // payment method sign 1..7
    int ItemSign = 1; // subject sign code
    int ItemTypeApplyType = atExact;
    int ItemSignApplyType = atExact;
};

struct TReceiptTestState
{
    int DayCount = 0;
    int RecCount = 0;
    QDateTime StartTime;
};

// The run's elapsed time as shown: "hh:mm:ss", and past a day the days in front ("2 дн. 03:04:05")
// so the time does not start again from zero. Sub-second parts are dropped; a negative span (the
// clock set back) shows as zero.
QString ElapsedText(qint64 Ms);

// 1, 2, .., Limit, 1, 2, .. as Counter runs 1, 2, 3, ...; a Limit below 1 is the value itself.
int GetCycleValue(int Counter, int Limit);
// Receipt type 1..4 in OpenCheck's numbering (1 -> 0, 2 -> 2, 3 -> 1, 4 -> 3, else 0).
int CheckTypeToOldType(int Type);
// The tax system mask with only bit N - 1 set (0 outside 1..8).
quint8 SetSNO(int N);

// The value by its apply type: Exact; a random one of Min..Max; or cycled up to Exact by the
// receipt number.
int ApplyValue(int ApplyType, int Exact, int Min, int Max, int Counter, QRandomGenerator &Random);

// The item's name: with AddNumber the item number, a blank and the name; at most 128 characters.
QString PositionText(int Item, const QString &Name, bool AddNumber);

// Summ1..Summ20 zero except Summ<PaymentType>, which takes Subtotal.
void SetPaymentSumms(TKestrel &Driver, int PaymentType, Currency Subtotal);

// Calls Operation again while it answers one of Codes, pausing between calls, until Stop is
// set or about LimitMs have passed; the last answer is returned.
struct TRetryClock
{
    std::function<qint64()> Ticks;  // milliseconds, monotonic
    std::function<void(int)> Wait;  // a pause that keeps the window alive
    int PauseMs = 5;
    qint64 LimitMs = 10000;
};
// The clock of the GUI: monotonic milliseconds and a pause that processes window messages.
TRetryClock GuiRetryClock();
int CallRetried(const std::function<int()> &Operation, std::initializer_list<int> Codes, const TRetryClock &Clock,
                const bool &Stop);
