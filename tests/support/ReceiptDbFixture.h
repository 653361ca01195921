#pragma once
// Receipts closed through the driver, for the tests of its receipt database.

#include "kestrel/TKestrel.h"

// Opens, fills with one item of Price and closes a receipt paid by card (no cash needed for
// the payouts). CheckType as the
// receipt page sends it: 0 приход, 1 расход, 2 возврат прихода, 3 возврат расхода.
inline int closeReceipt(TKestrel &drv, int checkType, Currency price)
{
    drv.CheckType = checkType;
    if (const int r = drv.OpenCheck(); r != 0)
        return r;
    // Items carry the receipt's operation: 1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода.
    static const int operation[4] = {1, 3, 2, 4};
    drv.CheckType = operation[checkType & 3];
    drv.Price = price;
    drv.Quantity = 1.0;
    drv.Tax1 = 1;
    drv.PaymentTypeSign = 4;
    drv.PaymentItemSign = 1;
    drv.ProductAssignedStatus = 0;
    drv.MeasureUnit = 0;
    drv.Department = 1;
    drv.DivisionalQuantity = false;
    drv.Summ1Enabled = false;
    drv.TaxValueEnabled = false;
    drv.StringForPrinting = QStringLiteral("Товар");
    if (const int r = drv.FNOperation(); r != 0)
        return r;
    drv.Summ1 = Currency();
    drv.Summ2 = price;
    for (auto p : {&TKestrel::Summ3, &TKestrel::Summ4, &TKestrel::Summ14, &TKestrel::Summ15,
                   &TKestrel::Summ16})
        drv.*p = Currency();
    drv.RoundingSumm = 0;
    drv.TaxType = 1;
    drv.StringForPrinting = QString();
    return drv.FNCloseCheckEx();
}
