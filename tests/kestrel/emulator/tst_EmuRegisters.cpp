// The register's accumulating registers, fed by FN receipts and cash operations, rebuilt from
// the FN's counters and restarted with the shift; the extended non-clearable sums; the ware
// base; the legacy FM flags.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/emulator/EmuStore.h"
#include "kestrel/emulator/EmuWares.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace registers = kestrel::emu::registers;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

} // namespace

class TestEmuRegisters : public DriverTest
{
    Q_OBJECT

    // One receipt of the operation: a 100.00 item (tax 1) in department 2, a second one of
    // 50.00 in department 2; paid 120.00 in cash and 30.00 by card.
    void receipt(int checkType, bool cancel = false)
    {
        TKestrel &drv = *m_drv;
        drv.CheckType = checkType - 1;
        QCOMPARE(drv.OpenCheck(), 0);
        for (double price : {100.0, 50.0})
            QCOMPARE(sellFnItem(drv, QStringLiteral("Товар"), price, 1, 1, 2, checkType), 0);
        if (cancel) {
            QCOMPARE(drv.SysAdminCancelCheck(), 0);
            return;
        }
        QCOMPARE(closeFnReceipt(drv, 200, 30), 0); // 80.00 change
    }

    Currency cash(int n, Op op = Op::GetCashReg)
    {
        m_drv->RegisterNumber = n;
        const int code = op == Op::GetCashReg ? m_drv->GetCashReg() : m_drv->GetCashRegEx();
        if (code != 0)
            qWarning("register %d: %d", n, code);
        return m_drv->ContentsOfCashRegister;
    }
    int operation(int n)
    {
        m_drv->RegisterNumber = n;
        return m_drv->GetOperationReg() == 0 ? m_drv->ContentsOfOperationRegister.value() : -1;
    }

private Q_SLOTS:
    // The documented numbers: a sale and a purchase return land on their own registers, the
    // cash kept (not the cash given) on the payment register, change leaves the drawer.
    void receiptsAndCashOperationsFeedTheMapping()
    {
        registerAndOpenShift(*m_drv);
        TKestrel &drv = *m_drv;
        drv.Summ1 = rub(500);
        QCOMPARE(drv.CashIncome(), 0);
        receipt(1);
        receipt(1);
        receipt(4);
        receipt(1, true);

        QCOMPARE(cash(64), rub(300));            // sales total
        QCOMPARE(cash(67), rub(150));            // purchase returns total
        QCOMPARE(cash(4 * 1 + 0), rub(300));     // department 2, sale
        QCOMPARE(cash(68 + 0), rub(240));        // cash kept from sales
        QCOMPARE(cash(68 + 4 + 0), rub(60));     // card payments of sales
        QCOMPARE(cash(160), rub(500));           // cash in
        QCOMPARE(cash(162), rub(500 + 240 + 120)); // the drawer
        QCOMPARE(cash(163), rub(300));           // non-clearable sales
        QCOMPARE(operation(4 * 1 + 0), 4);       // items of department 2, sale
        QCOMPARE(operation(64), 2);
        QCOMPARE(operation(67), 1);
        QCOMPARE(operation(72), 1);
        QCOMPARE(operation(74), 1);              // the cancelled receipt
        QCOMPARE(cash(4231, Op::GetCashRegEx), rub(300));
        QCOMPARE(cash(4243, Op::GetCashRegEx), Currency::fromUnits(2 * 10000)); // a count
        QCOMPARE(cash(4228, Op::GetCashRegEx), Currency::fromUnits(3 * 10000));
        QCOMPARE(cash(4287, Op::GetCashRegEx), Currency::fromUnits(1 * 10000));

        // Per payment type, for the extended non-clearable sums.
        drv.CheckType = 1;
        QCOMPARE(drv.FNGetNonClearableSummEx(), 0);
        QCOMPARE(drv.Summ1.value(), rub(240));
        QCOMPARE(drv.Summ2.value(), rub(60));
        QCOMPARE(drv.Summ3.value(), Currency());
        drv.CheckType = 4;
        QCOMPARE(drv.FNGetNonClearableSummEx(), 0);
        QCOMPARE(drv.Summ1.value(), rub(120));
    }

    // A new shift starts the shift registers from zero; the life ones go on.
    void shiftRegistersRestartWithTheShift()
    {
        registerAndOpenShift(*m_drv);
        receipt(1);
        QCOMPARE(operation(64), 1);
        QCOMPARE(m_drv->PrintReportWithCleaning(), 0);
        QCOMPARE(operation(64), 0);
        QCOMPARE(cash(64), Currency());
        QCOMPARE(cash(163), rub(150));
        QCOMPARE(operation(198), 1); // closed shifts, low half
        QCOMPARE(m_drv->OpenSession(), 0);
        receipt(1);
        QCOMPARE(operation(64), 1);
        QCOMPARE(operation(196), 2); // receipts of the register's life
    }

    // The sync rebuilds what the FN counts from its counters, whatever the registers held.
    void countersSyncRebuildsFromTheFn()
    {
        registerAndOpenShift(*m_drv);
        receipt(1);
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            registers::setValue(d, registers::Cash, 64, 1);
            registers::setValue(d, registers::Operation, 64, 9);
            registers::setValue(d, registers::Cash, 163, 5);
        });
        QCOMPARE(m_drv->FNCountersSync(), 0);
        QCOMPARE(cash(64), rub(150));
        QCOMPARE(operation(64), 1);
        QCOMPARE(cash(163), rub(150));
    }

    // One answer to what an operation took in: the short form, the extended form's payments
    // and the non-clearable register agree, before and after the sync, with correction
    // receipts (closed item by item or built in one command) under their own type alone.
    void nonClearableSumsAgree()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv);
        receipt(1);
        drv.CheckType = 0;
        QCOMPARE(drv.FNOpenCheckCorrection(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Выручка"), 70, 1, 1), 0);
        QCOMPARE(closeFnReceipt(drv, 70, 0), 0);
        drv.Summ1 = rub(40); // the total, all of it in cash
        drv.Summ2 = rub(40);
        for (auto p : {&TKestrel::Summ3, &TKestrel::Summ4, &TKestrel::Summ5, &TKestrel::Summ6,
                       &TKestrel::Summ7, &TKestrel::Summ8, &TKestrel::Summ9, &TKestrel::Summ10, &TKestrel::Summ11,
                       &TKestrel::Summ12, &TKestrel::Summ17, &TKestrel::Summ18, &TKestrel::Summ19, &TKestrel::Summ20})
            drv.*p = Currency();
        drv.CorrectionType = 0;
        drv.CalculationSign = 1;
        drv.TaxType = 1;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);

        for (const bool synced : {false, true}) {
            if (synced)
                QCOMPARE(drv.FNCountersSync(), 0);
            QCOMPARE(drv.FNGetNonClearableSumm(), 0);
            QCOMPARE(drv.Summ1.value(), rub(150));
            drv.CheckType = 1;
            QCOMPARE(drv.FNGetNonClearableSummEx(), 0);
            double extended = 0;
            for (auto p : {&TKestrel::Summ1, &TKestrel::Summ2, &TKestrel::Summ3, &TKestrel::Summ4, &TKestrel::Summ5,
                           &TKestrel::Summ6, &TKestrel::Summ7, &TKestrel::Summ8, &TKestrel::Summ9, &TKestrel::Summ10,
                           &TKestrel::Summ11, &TKestrel::Summ12, &TKestrel::Summ13, &TKestrel::Summ14,
                           &TKestrel::Summ15, &TKestrel::Summ16})
                extended += (drv.*p).value().toDouble();
            QCOMPARE(rub(extended), rub(150));
            QCOMPARE(cash(163), rub(150));
            drv.CheckType = 5;
            QCOMPARE(drv.FNGetNonClearableSummEx(), 0);
            QCOMPARE(drv.Summ1.value(), rub(110));
        }
    }

    // The life counters after a sequence, with or without the sync at its end: the document
    // through-number is the FN's last document, the closed shifts are counted at each closing.
    void lifeCountersFollowTheFn_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("closedShifts");
        QTest::newRow("shift without receipt") << "open z" << 3 << 1;
        QTest::newRow("shift without receipt, synced") << "open z sync" << 3 << 1;
        QTest::newRow("receipts") << "open sale sale" << 4 << 0;
        QTest::newRow("cash moves") << "open in out out" << 2 << 0;
        QTest::newRow("cash moves, synced") << "open in out sync" << 2 << 0;
        QTest::newRow("Z into the buffer") << "open sale zbuf" << 4 << 1;
        QTest::newRow("shift opened by a receipt") << "open z sale z" << 6 << 2;
        QTest::newRow("settlement report") << "open calc" << 3 << 0;
        QTest::newRow("all, synced") << "open in sale z sale zbuf sync" << 7 << 2;
    }
    void lifeCountersFollowTheFn()
    {
        QFETCH(QString, steps);
        QFETCH(int, documents);
        QFETCH(int, closedShifts);
        TKestrel &drv = *m_drv;
        QCOMPARE(registerFn(drv), 0);
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("sale")) {
                receipt(1);
                continue;
            }
            drv.Summ1 = rub(step == QLatin1String("in") ? 100 : 10);
            const int code = step == QLatin1String("open")   ? drv.OpenSession()
                             : step == QLatin1String("z")    ? drv.PrintReportWithCleaning()
                             : step == QLatin1String("zbuf") ? drv.PrintZReportInBuffer()
                             : step == QLatin1String("in")   ? drv.CashIncome()
                             : step == QLatin1String("out")  ? drv.CashOutcome()
                             : step == QLatin1String("calc") ? drv.FNBuildCalculationStateReport()
                                                             : drv.FNCountersSync();
            QVERIFY2(code == 0, qPrintable(step));
        }
        auto counter = [this](int low) { return operation(low) | (operation(low + 1) << 16); };
        QCOMPARE(counter(185), documents);
        QCOMPARE(counter(198), closedShifts);
        const auto fn = kestrel::emu::fiscal::state();
        QCOMPARE(int(fn.lastDocNumber), documents);
        QCOMPARE(fn.sessionNumber - fn.sessionState, closedShifts);
    }

    // Without an FN the documents are the register's receipts and cash operations, and a Z
    // report in a closed shift closes a shift of its own.
    void lifeCountersWithoutFn()
    {
        Control::setProfile(QStringLiteral("fm"));
        TKestrel &drv = *m_drv;
        drv.Summ1 = rub(100);
        QCOMPARE(drv.CashIncome(), 0);
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QCOMPARE(operation(185), 1);
        QCOMPARE(operation(197), 2);
    }

    // A file from before the counters' meanings changed takes both from its FN once.
    void lifeCountersMigrated()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv);
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QCOMPARE(drv.OpenSession(), 0);
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            registers::setValue(d, registers::Operation, 185, 1);
            registers::setValue(d, registers::Operation, 198, 0);
            emu::setSchemaVersion(d, QStringLiteral("registers"), 1);
        });
        Control::setDataFolder(Control::dataFolder()); // closes the file: the next call opens it again
        QCOMPARE(operation(185), 4);
        QCOMPARE(operation(198), 1);
    }

    // 32-bit counters split into 16-bit registers; which pairs depends on the FN.
    void pairsWrapAsHalves()
    {
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            registers::setValue(d, registers::Operation, 185, 0x0010);
            registers::setValue(d, registers::Operation, 186, 0x0002);
            registers::setValue(d, registers::Operation, 196, 0x1FFFF); // only the low half is taken
        });
        QCOMPARE(operation(185), 0x10);
        QCOMPARE(operation(186), 2);
        QCOMPARE(operation(196), 0xFFFF);
        QCOMPARE(operation(197), 0);
        Control::setProfile(QStringLiteral("fm"));
        // Without an FN the receipts counter sits one register lower.
        QCOMPARE(operation(195), 0xFFFF);
        QCOMPARE(operation(196), 0);
    }

    void listsEndPastTheLastRegister()
    {
        QVERIFY(operation(255) >= 0);
        m_drv->RegisterNumber = 256;
        QCOMPARE(m_drv->GetOperationReg(), rc::BadParams);
        m_drv->RegisterNumber = 4522;
        QCOMPARE(m_drv->GetCashRegEx(), 0);
        m_drv->RegisterNumber = 4523;
        QVERIFY(m_drv->GetCashRegEx() != 0);
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { registers::setCounts(d, 100, 201); });
        m_drv->RegisterNumber = 99;
        QCOMPARE(m_drv->GetCashReg(), 0);
        m_drv->RegisterNumber = 100;
        QVERIFY(m_drv->GetCashReg() != 0);
        QCOMPARE(operation(200), 0);
        m_drv->RegisterNumber = 201;
        QCOMPARE(m_drv->GetOperationReg(), 51);
    }

    void nonClearableExTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0 << rc::BadParams;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("5") << 5 << 0;
        QTest::newRow("6") << 6 << rc::BadParams;
    }
    void nonClearableExTypes()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        m_drv->CheckType = type;
        QCOMPARE(m_drv->FNGetNonClearableSummEx(), code);
    }

    void wareBase()
    {
        TKestrel &drv = *m_drv;
        drv.WareCode = 77;
        QCOMPARE(drv.ReadWare(), rc::BadParams);
        drv.Department = 3;
        drv.Price = rub(12.5);
        drv.Tax1 = 1;
        drv.Tax2 = 0;
        drv.Tax3 = 4;
        drv.Tax4 = 0;
        drv.StringForPrinting = QStringLiteral("Хлеб");
        QCOMPARE(drv.UpdateWare(), 0);
        drv.StringForPrinting = QStringLiteral("Хлеб ржаной"); // replaces
        QCOMPARE(drv.UpdateWare(), 0);
        drv.Department = 0;
        drv.StringForPrinting = QString();
        QCOMPARE(drv.ReadWare(), 0);
        QCOMPARE(drv.Department.value(), 3);
        QCOMPARE(drv.Price.value(), rub(12.5));
        QCOMPARE(drv.Tax3.value(), 4);
        QCOMPARE(drv.StringForPrinting.value(), QStringLiteral("Хлеб ржаной"));

        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            QVERIFY(emu::wares::addToWare(d, 77, 1, 1250));
            QVERIFY(emu::wares::addToWare(d, 77, 3, 100));
            emu::wares::beginReceipt(d);
            QVERIFY(emu::wares::addToWare(d, 77, 1, 250));
            QVERIFY(!emu::wares::addToWare(d, 78, 1, 250));
        });
        QCOMPARE(drv.GetWareBaseCashRegs(), 0);
        QCOMPARE(drv.RegSaleRec.value(), rub(2.5));
        QCOMPARE(drv.RegBuyRec.value(), Currency());
        QCOMPARE(drv.RegSaleSession.value(), rub(15));
        QCOMPARE(drv.RegBuySession.value(), rub(1));

        QCOMPARE(drv.RemoveWare(), 0);
        QCOMPARE(drv.RemoveWare(), rc::BadParams);
        QCOMPARE(drv.ReadWare(), rc::BadParams);
        QCOMPARE(drv.GetWareBaseCashRegs(), rc::BadParams);
    }

    void wareChecks_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<int>("tax");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("code");
        QTest::newRow("fits") << 16 << 4 << 64 << 0;
        QTest::newRow("department 17") << 17 << 0 << 1 << rc::BadParams;
        QTest::newRow("tax 5") << 1 << 5 << 1 << rc::BadParams;
        QTest::newRow("tax -1") << 1 << -1 << 1 << rc::BadParams;
        QTest::newRow("name 65") << 1 << 0 << 65 << rc::BadParams;
    }
    void wareChecks()
    {
        QFETCH(int, department);
        QFETCH(int, tax);
        QFETCH(int, nameLength);
        QFETCH(int, code);
        TKestrel &drv = *m_drv;
        drv.WareCode = 5;
        drv.Department = department;
        drv.Price = rub(1);
        drv.Tax1 = 0;
        drv.Tax2 = 0;
        drv.Tax3 = 0;
        drv.Tax4 = tax;
        drv.StringForPrinting = QString(nameLength, QLatin1Char('x'));
        QCOMPARE(drv.UpdateWare(), code);
        QCOMPARE(drv.ReadWare(), code == 0 ? 0 : rc::BadParams);
    }

    // Only a register with a fiscal memory answers the FM and EKLZ values.
    void legacyFmValues()
    {
        namespace status = kestrel::emu::status;
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            status::DeviceStatus s = status::load(d);
            s.fmFlagsEx = 0x21;
            s.fmResultCode = 3;
            s.eklzResultCode = 7;
            status::save(d, s);
        });
        TKestrel &drv = *m_drv;
        drv.FMFlagsEx = -1;
        drv.FMResultCode = -1;
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(drv.FMFlagsEx.value(), -1);
        QCOMPARE(drv.FMResultCode.value(), -1);
        Control::setProfile(QStringLiteral("fm"));
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(drv.FMFlagsEx.value(), 0x21);
        QCOMPARE(drv.FMResultCode.value(), 3);
        QCOMPARE(drv.EKLZResultCode.value(), 7);
    }
};

QTEST_GUILESS_MAIN(TestEmuRegisters)
#include "tst_EmuRegisters.moc"
