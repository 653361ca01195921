#include "wizard/core/RegistrationRun.h"

#include "wizard/core/untDriver.h"

#include <QThread>

namespace morwen {

namespace {

constexpr int kDefaultLineWidth = 40;
constexpr int kPrintAttempts = 5;
constexpr int kFeedLines = 8;
// Model parameter: the register has a cutter.
constexpr int kCutterParam = 35;

bool isPrinterBusy(int ACode) { return ACode == 80 || ACode == 75; }

} // namespace

int LineWidthOf(int APrintWidth, int ACharWidth)
{
    if (ACharWidth == 0)
        return kDefaultLineWidth;
    const int width = APrintWidth / ACharWidth;
    // A zero or negative width would cut every text into empty pieces.
    return width < 1 ? kDefaultLineWidth : width;
}

int GetLineWidth(int AFont)
{
    TKestrel &drv = Driver();
    drv.FontType = AFont;
    CheckResult(drv.GetFontMetrics());
    return LineWidthOf(drv.PrintWidth, drv.CharWidth);
}

void ReadFiscalizationResult(TRegParams &R)
{
    TKestrel &drv = Driver();
    CheckResult(drv.WaitForPrinting());
    CheckResult(drv.FNGetSerial());
    R.FNSerial = drv.SerialNumber;
    CheckResult(drv.FNGetFiscalizationResult());
    R.DateTime = drv.Date + drv.Time;
    R.INN = drv.INN.value().trimmed();
    R.RNM = drv.KKTRegistrationNumber.value().trimmed();
    R.TaxSystem = quint8(drv.TaxType);
    R.WorkMode = quint8(drv.WorkMode);
    // The report tells what the FN holds: a register without extended modes registered none,
    // whatever the entries or a Brisk file asked for.
    R.WorkModeEx = quint8(drv.WorkModeEx);
    SetBriskFlags(R, R.WorkModeEx);
    // A registration report on a new FN carries no reason; the run's reason is the FN change.
    R.ReasonCode = R.NewFN && !R.FirstTime ? 1 : int(drv.RegistrationReasonCode);
    R.DocNumber = drv.DocumentNumber;
    R.FiscalSign = drv.FiscalSignAsString;

    R.KKTSerial = ReadTableStr(18, 1, 1).trimmed();
    R.Cashier = ReadTableStr(18, 1, 8).trimmed();
    R.User = ReadTableStr(18, 1, 7).trimmed();
    R.Address = ReadTableStr(18, 1, 9).trimmed();
    R.OFDName = ReadTableStr(18, 1, 10).trimmed();
    R.OFDUrl = ReadTableStr(18, 1, 11).trimmed();
    R.OFDINN = ReadTableStr(18, 1, 12).trimmed();
    R.VersionKKT = QStringLiteral("001");
    R.DocType = R.FirstTime ? 1 : 2;
}

int PrintReport(const QStringList &ALines)
{
    TKestrel &drv = Driver();
    int failed = 0;
    for (const QString &line : ALines) {
        drv.StringForPrinting = line;
        int code = drv.PrintString();
        for (int attempt = 1; isPrinterBusy(code) && attempt < kPrintAttempts; ++attempt) {
            if (BusyRetry().PauseMs > 0)
                QThread::msleep(BusyRetry().PauseMs);
            code = drv.PrintString();
        }
        if (code != 0)
            ++failed;
    }
    drv.StringQuantity = kFeedLines;
    CheckResult(drv.FeedDocument());
    CheckResult(drv.WaitForPrinting());
    drv.CutType = true;
    drv.ModelParamNumber = kCutterParam;
    CheckResult(drv.ReadModelParamValue());
    if (drv.ModelParamValue.value().toBool())
        drv.CutCheck(); // a report without the cut is still usable
    return failed;
}

TBriskCloseFNRec ReadCloseFNReport(int ADocNumber, const QString &AFiscalSign)
{
    TKestrel &drv = Driver();
    TBriskCloseFNRec P;
    P.DocNumber = ADocNumber;
    P.FiscalSign = AFiscalSign;
    P.Address = ReadTableStr(18, 1, 9).trimmed();
    // An older model's registration table ends before the place: it has none.
    P.PayPlace = ReadTableStrDef(18, 1, 14).trimmed();
    P.UserName = ReadTableStr(18, 1, 7).trimmed();
    P.INN = ReadTableStr(18, 1, 2).trimmed();
    P.RNM = ReadTableStr(18, 1, 3).trimmed();
    P.KKTSerial = ReadTableStr(18, 1, 1).trimmed();
    P.FFD = ReadFFDVersion();
    P.Cashier = ReadTableStr(18, 1, 8).trimmed();
    P.CashierINN.clear();
    P.FNSerial = ReadTableStr(18, 1, 4).trimmed();
    CheckResult(drv.FNGetStatus());
    // The status query reports the last document; the closing is the one looked up.
    drv.DocumentNumber = ADocNumber;
    CheckResult(drv.FNFindDocument());
    P.DateTime = drv.Date + drv.Time;
    CheckResult(drv.FNGetCurrentSessionParams());
    P.SessionNumber = drv.SessionNumber;
    return P;
}

} // namespace morwen
