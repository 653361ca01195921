#pragma once
// The register's older receipt commands as tests drive them: one item by price, quantity,
// department and first tax group, and a closing by the first two payments.

#include "kestrel/TKestrel.h"

// Registers one item with the command (Sale, ReturnSale, Buy, ReturnBuy, Storno, ...), not by
// ware code; the command's result.
inline int legacyItem(TKestrel &drv, int (TKestrel::*command)(), Currency price, double quantity = 1,
                      int department = 1, int tax = 1, const QString &name = QStringLiteral("Товар"))
{
    drv.Price = price;
    drv.Quantity = quantity;
    drv.Department = department;
    drv.Tax1 = tax;
    drv.Tax2 = 0;
    drv.Tax3 = 0;
    drv.Tax4 = 0;
    drv.UseWareCode = false;
    drv.StringForPrinting = name;
    return (drv.*command)();
}

// Puts a ware into the register's ware base with one tax group; the result of UpdateWare.
inline int setWare(TKestrel &drv, int code, int department, Currency price, int tax, const QString &name)
{
    drv.WareCode = code;
    drv.Department = department;
    drv.Price = price;
    drv.Tax1 = tax;
    drv.Tax2 = 0;
    drv.Tax3 = 0;
    drv.Tax4 = 0;
    drv.StringForPrinting = name;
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
