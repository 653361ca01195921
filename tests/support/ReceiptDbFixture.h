#pragma once
// Receipts closed through the driver, for the tests of its receipt database.

#include "kestrel/TKestrel.h"
#include "support/FnFixture.h"

// Opens, fills with one item of Price and closes a receipt paid by card (no cash needed for
// the payouts). CheckType as the
// receipt page sends it: 0 приход, 1 расход, 2 возврат прихода, 3 возврат расхода.
inline int closeReceipt(TKestrel &drv, int checkType, Currency price)
{
    drv.CheckType = checkType;
    if (const int r = drv.OpenCheck(); r != 0)
        return r;
    if (const int r = sellFnItem(drv, QStringLiteral("Товар"), price.toDouble(), 1.0, 1, 1, itemOperationOf(checkType)))
        return r;
    return closeFnReceipt(drv, 0, price.toDouble());
}
