#pragma once
// What the FN archive and document pages compute besides the driver calls: the percentage of a
// long job, the proposed file names, the FFD version of the device and the documents' type
// texts.

#include "kestrel/KestrelTypes.h"

#include <QString>
#include <QtGlobal>

class TDriver;

// Position * 100 / Maximum rounded to the nearest integer, halves to even, in 64 bits.
qint64 RoundedPercent(qint64 Position, qint64 Maximum);
// RoundedPercent + "%".
QString PercentText(qint64 Position, qint64 Maximum);

// "Arc_%.16d_%.2d_%.2d" of the trimmed serial read as a number and the two document numbers;
// a serial that is not a number raises the ordinary conversion error.
QString GetDefaultFileName(const QString &Serial, int First, int Last);
// FN serial + "_" + first + "_" + last, with characters no file name can hold (path
// separators above all) left out of the serial the register supplied.
QString NotificationFileName(const QString &FNSerial, qint32 First, qint32 Last);

// The FFD version code of the device from its table by model (only the low byte counts).
int GetFFDVersion(TDriver &Drv);

// One document of the FN's list.
struct TDocumentRec
{
    quint32 DocNumber = 0;
    TDateTime DocDate;
    int DocType = 0;
    int CheckType = 0;
    Currency DocSum;
    int SessionNumber = 0;
    QString DocFS;
    bool HasOFDTicket = false;
};

// Receipts and BSO (with their corrections) carry a sum.
bool DocumentHasSum(int DocType);
// The "Тип" column: "откр. смены №3", "чек возвр. прихода", "неизв." ...
QString FNDocumentTypeToStr(const TDocumentRec &Rec);
