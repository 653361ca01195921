// The register's older receipt operations: items by department and tax group, the closing
// rules, charges, discounts and storno, the four closings, cancelling, sales by ware code, and
// what the load test needs of the register (mixed numbering, bounded paper and archive).

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "support/LegacyReceipt.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnOps.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

} // namespace

class TestEmuLegacyReceipt : public DriverTest
{
    Q_OBJECT

    void prepareDriver() override { registerAndOpenShift(*m_drv, 63); }

    int sell(int (TKestrel::*op)(), double price, double quantity, int department = 1, int tax = 1)
    {
        return legacyItem(*m_drv, op, rub(price), quantity, department, tax, QStringLiteral("Булка"));
    }

    int close(int (TKestrel::*op)(), double cash, double card = 0, double discountPercent = 0)
    {
        return legacyClose(*m_drv, op, rub(cash), rub(card), discountPercent, QStringLiteral("Спасибо"));
    }

    Currency cashReg(int number)
    {
        m_drv->RegisterNumber = number;
        if (m_drv->GetCashReg() != 0)
            return Currency::fromDouble(-1);
        return m_drv->ContentsOfCashRegister;
    }

    int ecrMode()
    {
        m_drv->GetECRStatus();
        return m_drv->ECRMode;
    }

private Q_SLOTS:
    // A sale opens its receipt; the closing pays change from cash, stores a document with a
    // fiscal sign, prints, and feeds the drawer, the department register and the
    // non-clearable sums.
    void saleAndCloseWithChange()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(sell(&TKestrel::Sale, 12.34, 2.5, 3), 0);
        QCOMPARE(ecrMode(), 8);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(30.85)); // 12.34 x 2.5 rounded to kopecks
        const quint32 lastDoc = fiscal::state().lastDocNumber;
        Control::clearPaper();
        QCOMPARE(close(&TKestrel::CloseCheck, 50), 0);
        QCOMPARE(Currency(drv.Change), rub(19.15));
        QCOMPARE(ecrMode(), 2);
        QCOMPARE(fiscal::state().lastDocNumber, lastDoc + 1);
        QVERIFY(drv.FiscalSign != 0);
        const QStringList paper = Control::printedLines();
        QVERIFY(paper.contains(QStringLiteral("ИТОГ = 30.85")));
        QVERIFY(paper.contains(QStringLiteral("СДАЧА = 19.15")));
        QVERIFY(paper.contains(QStringLiteral("Спасибо")));
        QCOMPARE(cashReg(162), rub(30.85));        // drawer
        QCOMPARE(cashReg(4 * (3 - 1)), rub(30.85)); // department 3, sales
        QCOMPARE(drv.FNGetNonClearableSumm(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(30.85));
    }

    void closingErrors_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("card");
        QTest::addColumn<int>("code");
        QTest::newRow("short of the total") << 5.0 << 4.0 << int(rc::PaymentsBelowTotal);
        QTest::newRow("non-cash above the total") << 0.0 << 11.0 << int(rc::NonCashAboveTotal);
    }
    // A refused closing leaves the receipt open and the registers as they were.
    void closingErrors()
    {
        QFETCH(double, cash);
        QFETCH(double, card);
        QFETCH(int, code);
        QCOMPARE(sell(&TKestrel::Sale, 10, 1), 0);
        QCOMPARE(close(&TKestrel::CloseCheck, cash, card), code);
        QCOMPARE(ecrMode(), 8);
        QCOMPARE(cashReg(162), Currency());
        QCOMPARE(close(&TKestrel::CloseCheck, 10), 0);
    }

    // Items join a receipt of their own type only; an item needs a valid department and groups.
    void itemRules()
    {
        QCOMPARE(sell(&TKestrel::Sale, 10, 1), 0);
        QCOMPARE(sell(&TKestrel::Buy, 10, 1), int(rc::Unsupported));
        QCOMPARE(sell(&TKestrel::ReturnSale, 10, 1), int(rc::Unsupported));
        QCOMPARE(sell(&TKestrel::SaleEx, 10, 1), 0);
        QCOMPARE(sell(&TKestrel::Sale, 10, 1, 17), int(rc::BadParams));
        QCOMPARE(sell(&TKestrel::Sale, 10, 1, 0), int(rc::BadParams));
        QCOMPARE(sell(&TKestrel::Sale, 10, 1, 1, 7), int(rc::BadParams));
        QCOMPARE(m_drv->CheckSubTotal(), 0);
        QCOMPARE(Currency(m_drv->Summ1), rub(20));
        QCOMPARE(m_drv->CancelCheck(), 0);
        QCOMPARE(ecrMode(), 2);
        QCOMPARE(m_drv->CancelCheck(), int(rc::Unsupported));
        // A return receipt opens on its own.
        QCOMPARE(sell(&TKestrel::ReturnBuy, 10, 1), 0);
        QCOMPARE(sell(&TKestrel::Sale, 10, 1), int(rc::Unsupported));
    }

    // Storno, charges and discounts never take back more than the receipt holds.
    void stornoChargeDiscount()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(sell(&TKestrel::Sale, 10, 2, 2), 0);
        QCOMPARE(sell(&TKestrel::Storno, 10, 3, 2), int(rc::BadParams)); // 30 > 20
        QCOMPARE(sell(&TKestrel::Storno, 10, 1, 3), int(rc::BadParams)); // nothing in department 3
        QCOMPARE(sell(&TKestrel::Storno, 10, 1, 2), 0);
        drv.Summ1 = rub(2);
        QCOMPARE(drv.Charge(), 0);
        drv.Summ1 = rub(3);
        QCOMPARE(drv.StornoCharge(), int(rc::BadParams));
        drv.Summ1 = rub(1);
        QCOMPARE(drv.StornoCharge(), 0);
        drv.Summ1 = rub(5);
        QCOMPARE(drv.Discount(), 0);
        drv.Summ1 = rub(7);
        QCOMPARE(drv.Discount(), int(rc::BadParams)); // below zero
        drv.Summ1 = rub(2);
        QCOMPARE(drv.StornoDiscount(), 0);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(8)); // 10 + 1 - 5 + 2
        QCOMPARE(close(&TKestrel::CloseCheck, 8), 0);
        QCOMPARE(cashReg(162), rub(8));
    }

    // What storno, discounts and charges take off reaches the items: storno takes back the
    // quantity of the item it names (the whole item when that is all of it), the discounts
    // and charges on the receipt go into the items by their sums, so the stored document, the
    // departments and the shift report count the same.
    void stornoAndDiscountsReachTheItems()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(sell(&TKestrel::Sale, 10, 2, 2), 0);
        QCOMPARE(sell(&TKestrel::Sale, 5, 1, 3, 2), 0);
        QCOMPARE(sell(&TKestrel::Storno, 5, 1, 2, 2), int(rc::BadParams)); // no item of 5.00 in department 2
        QCOMPARE(sell(&TKestrel::Storno, 9, 1, 2), int(rc::BadParams));     // nor one of 9.00
        QCOMPARE(sell(&TKestrel::Storno, 10, 1, 2), 0);
        QCOMPARE(sell(&TKestrel::Storno, 5, 1, 3, 2), 0);
        drv.Summ1 = rub(2);
        QCOMPARE(drv.Discount(), 0);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(8));
        QCOMPARE(close(&TKestrel::CloseCheck, 10, 0, 10), 0); // less 10 %: 7.20
        QCOMPARE(Currency(drv.Change), rub(2.8));

        const auto body = storedDocumentTags(quint32(int(drv.DocumentNumber)));
        const QList<QByteArray> items = tlvValues(body, 1059);
        QCOMPARE(items.size(), 1);
        const auto item = tlvTags(items[0]);
        QCOMPARE(tlvValues(item, 1023).value(0), QByteArray::fromHex("0001")); // one left
        QCOMPARE(tlvValues(item, 1043).value(0), QByteArray::fromHex("d002"));  // 7.20
        QCOMPARE(tlvValues(item, 1079).value(0), QByteArray::fromHex("d002"));
        QCOMPARE(tlvValues(body, 1020).value(0), QByteArray::fromHex("d002"));
        QVERIFY(Control::printedLines().contains(QStringLiteral("ПОЗИЦИЯ 1: СКИДКА 2.80 = 7.20")));
        QCOMPARE(cashReg(4 * (2 - 1)), rub(7.2)); // department 2, sales
        QCOMPARE(cashReg(4 * (3 - 1)), Currency());
        m_drv->RegisterNumber = 4 * (3 - 1); // items of department 3
        QCOMPARE(m_drv->GetOperationReg(), 0);
        QCOMPARE(int(m_drv->ContentsOfOperationRegister), 0);
        Control::clearPaper();
        QCOMPARE(drv.PrintReportWithoutCleaning(), 0);
        const QStringList x = Control::printedLines();
        QVERIFY2(x.contains(QStringLiteral("ИТОГ: 7.20")) && x.contains(QStringLiteral("ОТДЕЛ 2: 1 / 7.20"))
                     && !x.join(QLatin1Char('|')).contains(QStringLiteral("ОТДЕЛ 3")),
                 qPrintable(x.join(QLatin1Char('|'))));

        // A charge goes into the items the same way.
        QCOMPARE(sell(&TKestrel::Sale, 3, 1, 1), 0);
        QCOMPARE(sell(&TKestrel::Sale, 1, 1, 1), 0);
        drv.Summ1 = rub(0.4);
        QCOMPARE(drv.Charge(), 0);
        QCOMPARE(close(&TKestrel::CloseCheck, 4.4), 0);
        const auto charged = tlvValues(storedDocumentTags(quint32(int(drv.DocumentNumber))), 1059);
        QCOMPARE(charged.size(), 2);
        QCOMPARE(tlvValues(tlvTags(charged[0]), 1043).value(0), QByteArray::fromHex("4a01")); // 3.30
        QCOMPARE(tlvValues(tlvTags(charged[1]), 1043).value(0), QByteArray::fromHex("6e"));   // 1.10
    }

    // The percent discount, the control-code text, the twelve extra payments and the absolute
    // discount and charge of the four closings.
    void closings()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(sell(&TKestrel::Sale, 100, 1), 0);
        QCOMPARE(close(&TKestrel::CloseCheck, 100, 0, 10), 0);
        QCOMPARE(Currency(drv.Change), rub(10));

        QCOMPARE(sell(&TKestrel::Sale, 100, 1), 0);
        drv.KPKStr = QString();
        QCOMPARE(close(&TKestrel::CloseCheckWithKPK, 100), 0);
        const QString kpk = drv.KPKStr;
        QCOMPARE(kpk.left(8), QStringLiteral("%1").arg(int(drv.DocumentNumber), 8, 10, QLatin1Char('0')));
        QVERIFY(Control::printedLines().contains(QStringLiteral("КПК: ") + kpk));

        QCOMPARE(sell(&TKestrel::Sale, 100, 1), 0);
        for (int i = 5; i <= 16; ++i)
            drv.Summ(i) = Currency();
        drv.Summ(16) = rub(60);
        drv.Summ1 = rub(40);
        QCOMPARE(drv.CloseCheckEx(), 0);
        QCOMPARE(Currency(drv.Change), Currency());
        QCOMPARE(cashReg(68 + 4 * 15), rub(60)); // payment type 16 of sales

        QCOMPARE(sell(&TKestrel::Sale, 100, 1), 0);
        drv.DiscountValue = rub(15);
        drv.ChargeValue = rub(5);
        QCOMPARE(close(&TKestrel::CloseCheckBel, 90), 0);
        QCOMPARE(Currency(drv.Change), Currency());
        drv.Summ(16) = Currency();
    }

    // Sums and quantities of 2^32 and more go into the frames whole, each in its field's width:
    // five bytes for money and for a quantity in thousandths, six for a register's contents. A
    // value no field can carry is refused before anything is booked.
    void framesCarrySumsWhole_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sent");     // request data after the command code
        QTest::addColumn<QString>("answered"); // answer data after the command code and result
        // 50,000,000.00 is 5,000,000,000 kopecks: 01 2A 05 F2 00, least significant first.
        QTest::newRow("sale of 50,000,000.00") << 0 << 0 << "E8 03 00 00 00 00 F2 05 2A 01 01 01 00 00 00" << "";
        QTest::newRow("sale of 5,000,000 units") << 1 << 0 << "00 F2 05 2A 01 01 00 00 00 00 01 01 00 00 00" << "";
        QTest::newRow("subtotal") << 2 << 0 << "" << "00 F2 05 2A 01";
        QTest::newRow("FN item") << 3 << 0 << "01 00 F2 05 2A 01 92 AE A2 A0 E0" << "";
        QTest::newRow("cash in") << 4 << 0 << "00 F2 05 2A 01" << "";
        QTest::newRow("drawer register") << 5 << 0 << "A2 00" << "00 F2 05 2A 01 00";
        QTest::newRow("ware") << 6 << 0 << "07 00 00 00 01 00 F2 05 2A 01" << "";
        QTest::newRow("ware read") << 7 << 0 << "07 00 00 00" << "01 00 F2 05 2A 01";
        QTest::newRow("price past five bytes") << 8 << int(rc::BadParams) << "E8 03 00 00 00" << "";
        QTest::newRow("quantity past five bytes") << 9 << int(rc::BadParams) << "" << "";
    }
    void framesCarrySumsWhole()
    {
        QFETCH(int, what);
        QFETCH(int, code);
        QFETCH(QString, sent);
        QFETCH(QString, answered);
        TKestrel &drv = *m_drv;
        const Currency big = rub(50000000);
        const Currency past = Currency::fromUnits((qint64(1) << 40) * 100); // one kopeck past five bytes
        int result = -999;
        switch (what) {
        case 0: result = legacyItem(drv, &TKestrel::Sale, big); break;
        case 1: result = legacyItem(drv, &TKestrel::Sale, rub(0.01), 5000000); break;
        case 2:
            QCOMPARE(legacyItem(drv, &TKestrel::Sale, big), 0);
            result = drv.CheckSubTotal();
            break;
        case 3:
            QCOMPARE(openSaleWithItem(drv, 1), 0);
            drv.Price = big;
            result = drv.FNOperation();
            break;
        case 4:
        case 5:
            drv.Summ1 = big;
            result = drv.CashIncome();
            if (what == 5) {
                QCOMPARE(result, 0);
                drv.RegisterNumber = 162;
                result = drv.GetCashReg();
                QCOMPARE(Currency(drv.ContentsOfCashRegister), big);
            }
            break;
        case 6:
        case 7:
            result = setWare(drv, 7, 1, big, 1, QStringLiteral("Лодка"));
            if (what == 7) {
                QCOMPARE(result, 0);
                drv.Price = Currency();
                result = drv.ReadWare();
                QCOMPARE(Currency(drv.Price), big);
            }
            break;
        case 8: result = legacyItem(drv, &TKestrel::Sale, past); break;
        default: result = legacyItem(drv, &TKestrel::Sale, rub(0.01), 1099511627.776); break;
        }
        QCOMPARE(result, code);
        QCOMPARE(QString(drv.ECRInput).mid(6), sent);
        if (code == 0)
            QCOMPARE(QString(drv.ECROutput).mid(9), answered);
        else
            QCOMPARE(ecrMode(), 2); // no receipt was opened for it
    }

    // Sold by ware code: the ware base supplies the item and its registers add up.
    void saleByWareCode()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(setWare(drv, 7, 4, rub(12.5), 2, QStringLiteral("Кефир")), 0);
        drv.UseWareCode = true;
        drv.Quantity = 2;
        drv.Price = rub(999);
        QCOMPARE(drv.Sale(), 0);
        drv.WareCode = 8;
        QCOMPARE(drv.Sale(), int(rc::BadParams)); // no such ware
        drv.WareCode = 7;
        QCOMPARE(drv.GetWareBaseCashRegs(), 0);
        QCOMPARE(Currency(drv.RegSaleRec), rub(25));
        QCOMPARE(close(&TKestrel::CloseCheck, 25), 0);
        QCOMPARE(cashReg(4 * (4 - 1)), rub(25));
    }

    // The load test opens in the old numbering and adds items in the new one; a mismatch is
    // refused. Injected busy answers come back as they were scripted.
    void mixedNumberingAndInjection()
    {
        TKestrel &drv = *m_drv;
        drv.CheckType = 1; // purchase
        QCOMPARE(drv.OpenCheck(), 0);
        drv.CheckType = 1;
        drv.Price = rub(10);
        drv.Quantity = 1;
        drv.Tax1 = 1;
        drv.Department = 0;
        drv.PaymentTypeSign = 4;
        drv.PaymentItemSign = 1;
        drv.Summ1Enabled = false;
        drv.TaxValueEnabled = false;
        QCOMPARE(drv.FNOperation(), int(rc::BadParams)); // 1 is "приход", the receipt is "расход"
        drv.CheckType = 3;
        QCOMPARE(drv.FNOperation(), 0);
        Control::injectResult(Op::FNOperation, rc::Busy, 2);
        QCOMPARE(drv.FNOperation(), int(rc::Busy));
        QCOMPARE(drv.FNOperation(), int(rc::Busy));
        QCOMPARE(drv.FNOperation(), 0);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(20));
    }

    // Bounded for endless runs: the archive refuses new receipts once full, the paper roll
    // keeps only its newest lines.
    void boundedArchiveAndPaper()
    {
        // Room for one more document: the closing receipt.
        leaveArchiveRoom(1);
        QCOMPARE(sell(&TKestrel::Sale, 1, 1), 0);
        QCOMPARE(close(&TKestrel::CloseCheck, 1), 0);
        QCOMPARE(sell(&TKestrel::Sale, 1, 1), int(fiscal::FnResourceExhausted));
        QCOMPARE(ecrMode(), 2);

        Control::clearPaper();
        Control::withDevice(emu::MainDevice, [](emu::Device &dev) {
            for (int i = 0; i < emu::Device::PaperKeptLines + 5; ++i)
                dev.print(QString::number(i), 1);
        });
        const QStringList lines = Control::printedLines();
        QCOMPARE(lines.size(), emu::Device::PaperKeptLines);
        QCOMPARE(lines.last(), QString::number(emu::Device::PaperKeptLines + 4));
    }
};

QTEST_GUILESS_MAIN(TestEmuLegacyReceipt)
#include "tst_EmuLegacyReceipt.moc"
