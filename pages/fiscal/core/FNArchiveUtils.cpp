/*
 * Computes percentages, proposed file names and document texts from values passed in, and keeps no
 * state. Only GetFFDVersion talks to the device. PercentText rests on RoundedPercent and
 * FNDocumentTypeToStr on DocumentHasSum, so changing the rounding or the list of types with a sum
 * changes those texts too.
 */
#include "pages/fiscal/core/FNArchiveUtils.h"

#include "shell/core/FieldNumbers.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"

qint64 RoundedPercent(qint64 Position, qint64 Maximum)
{
    if (Maximum <= 0)
        return 0;
    const qint64 scaled = Position * 100;
    qint64 q = scaled / Maximum;
    // Comparing the doubled remainder with Maximum avoids fractions. 1 of 8 is 100 / 8 = 12,
    // remainder 4: a tie, and 12 is even, so it stays; 3 of 8 is 37, remainder 4, and the odd 37
    // becomes 38.
    const qint64 twice = (scaled % Maximum) * 2;
    if (twice > Maximum || (twice == Maximum && (q & 1)))
        ++q;
    return q;
}

QString PercentText(qint64 Position, qint64 Maximum)
{
    return QString::number(RoundedPercent(Position, Maximum)) + QLatin1Char('%');
}

QString GetDefaultFileName(const QString &Serial, int First, int Last)
{
    const qint64 serial = FieldInt64(Serial.trimmed());
    // Padding never cuts: serial 123 with 1 and 105 gives "Arc_0000000000000123_01_105".
    return QStringLiteral("Arc_%1_%2_%3")
        .arg(QString::number(serial).rightJustified(16, QLatin1Char('0')),
             QString::number(First).rightJustified(2, QLatin1Char('0')),
             QString::number(Last).rightJustified(2, QLatin1Char('0')));
}

QString NotificationFileName(const QString &FNSerial, qint32 First, qint32 Last)
{
    QString serial;
    for (const QChar ch : FNSerial)
        if (ch.isPrint() && !QStringLiteral("/\\:*?\"<>|").contains(ch))
            serial += ch;
    // Trimmed after the filter, so blanks laid bare by a removed character go too.
    return QStringLiteral("%1_%2_%3").arg(serial.trimmed()).arg(First).arg(Last);
}

int GetFFDVersion(TDriver &Drv)
{
    const int model = Drv.GetModelID();
    int version;
    // Model 19 is tested first, and model 37 takes the last cell even when IsModelType2 holds.
    if (model == 19)
        version = Drv.ReadTableInt(10, 1, 4);
    else if (Drv.IsModelType2() && model != 37)
        version = Drv.ReadTableInt(10, 1, 29);
    else
        version = Drv.ReadTableInt(17, 1, 17);
    return version & 0xFF;
}

bool DocumentHasSum(int DocType) { return DocType == 3 || DocType == 4 || DocType == 31 || DocType == 41; }

QString FNDocumentTypeToStr(const TDocumentRec &Rec)
{
    QString text;
    switch (Rec.DocType) {
    case 1: text = GetRes("регистрация ФН"); break;
    case 2: text = GetRes("откр. смены"); break;
    case 3: text = GetRes("чек"); break;
    case 4: text = GetRes("БСО"); break;
    case 5: text = GetRes("закр. смены"); break;
    case 6: text = GetRes("закр. фн"); break;
    case 7: text = GetRes("подтв. оператора"); break;
    case 11: text = GetRes("изм. парам. регистрации"); break;
    case 21: text = GetRes("отч. о тек. сост. расч."); break;
    case 31: text = GetRes("чек корр."); break;
    case 41: text = GetRes("БСО корр."); break;
    default: text = GetRes("неизв."); break;
    }
    // Each suffix brings its own leading blank; an unknown CheckType adds nothing.
    if (DocumentHasSum(Rec.DocType)) {
        switch (Rec.CheckType) {
        case 1: text += GetRes(" прихода"); break;
        case 2: text += GetRes(" возвр. прихода"); break;
        case 3: text += GetRes(" расхода"); break;
        case 4: text += GetRes(" возвр. расхода"); break;
        default: break;
        }
    }
    if (Rec.DocType == 2 || Rec.DocType == 5)
        text += QStringLiteral(" №") + QString::number(Rec.SessionNumber);
    return text;
}
