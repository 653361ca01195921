#pragma once
// The reports of the IBM printer page: the eight status bytes with a header each, the bit table,
// the flag lines and, for the long request, the register's counters and times.

#include <QString>
#include <QStringList>
#include <array>

class TDriver;

struct TIBMStatus
{
    int OperatorNumber = 0;
    std::array<int, 8> Bytes{};
    int Flags = 0;
    // Long request only.
    QString Date;
    QString Time;
    int SessionNumber = 0;
    int DocumentNumber = 0;
    int SaleReceipts = 0;
    int BuyReceipts = 0;
    int ReturnSaleReceipts = 0;
    int ReturnBuyReceipts = 0;
    int SessionDay = 0;
    int SessionMonth = 0;
    int SessionYear = 0;
    int SessionHour = 0;
    int SessionMin = 0;
    int SessionSec = 0;
    QString Cash; // the driver's amount text
};

// The driver's answer to the last status request (Long: GetIBMStatus).
TIBMStatus ReadIBMStatus(TDriver &Drv, bool Long);

// "Байт состояния 1: 129 = 0x81h".
QString IBMStatusByteText(int Number, int Value);
QStringList IBMShortReport(const TIBMStatus &Status);
QStringList IBMLongReport(const TIBMStatus &Status);
