#pragma once
// The register's older receipt commands as tests drive them: one item by price, quantity,
// department and first tax group, and a closing by the first two payments.

#include "kestrel/TKestrel.h"

// The item properties the older commands and the ware base share: price, department, the
// first tax group alone, name.
inline void setLegacyItem(TKestrel &drv, Currency price, int department, int tax, const QString &name)
{
    drv.Price = price;
    drv.Department = department;
    drv.Tax1 = tax;
    drv.Tax2 = 0;
    drv.Tax3 = 0;
    drv.Tax4 = 0;
    drv.StringForPrinting = name;
}

// Registers one item with the command (Sale, ReturnSale, Buy, ReturnBuy, Storno, ...), not by
// ware code; the command's result.
inline int legacyItem(TKestrel &drv, int (TKestrel::*command)(), Currency price, double quantity = 1,
                      int department = 1, int tax = 1, const QString &name = QStringLiteral("Товар"))
{
    setLegacyItem(drv, price, department, tax, name);
    drv.Quantity = quantity;
    drv.UseWareCode = false;
    return (drv.*command)();
}

// Puts a ware into the register's ware base with one tax group; the result of UpdateWare.
inline int setWare(TKestrel &drv, int code, int department, Currency price, int tax, const QString &name)
{
    drv.WareCode = code;
    setLegacyItem(drv, price, department, tax, name);
    return drv.UpdateWare();
}

// Closes the open receipt with the command (CloseCheck, CloseCheckWithKPK, ...), cash and a
// card payment; the command's result.
inline int legacyClose(TKestrel &drv, int (TKestrel::*command)(), Currency cash, Currency card = Currency(),
                       double discountPercent = 0, const QString &text = QString())
{
    drv.Summ1 = cash;
    drv.Summ2 = card;
    drv.Summ3 = Currency();
    drv.Summ4 = Currency();
    drv.DiscountOnCheck = discountPercent;
    drv.StringForPrinting = text;
    return (drv.*command)();
}
