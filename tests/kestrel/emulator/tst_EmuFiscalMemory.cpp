// Registers with a fiscal memory and an EKLZ: the tax inspector's password and its lock, the
// fiscalizations, one memory record per Z report, the fiscal reports by dates and shifts with
// the full report's printing, the EKLZ's activations and short reports, and the older receipt
// commands selling without an FN into the shift record.

#include "support/DriverTest.h"
#include "support/LegacyReceipt.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuRegisters.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace registers = kestrel::emu::registers;

namespace {

constexpr int TaxPassword = 0; // the register's factory tax-inspector password

// A closed receipt of the operation (1 sale, 2 sale return, 3 purchase, 4 purchase return),
// as every receipt engine reports it to the registers.
void receipt(int operation, qint64 kopecks)
{
    // Writes straight to the registers of the main device without going through the driver, so
    // nothing is printed by a receipt command. The whole total goes to the first payment, which
    // keeps the payments equal to the total. Amounts are in kopecks: 12000 is printed as 120.00.
    Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
        registers::ReceiptFacts r;
        r.operation = operation;
        r.total = kopecks;
        r.payments[0] = kopecks;
        registers::addReceipt(d, r);
    });
}

// Take the count of printed lines before an operation and pass it here afterwards to get just what
// that operation printed.
QStringList paperSince(int first)
{
    return Control::printedLines().mid(first);
}

TDateTime day(QDate d) { return TDateTime::fromDate(d); }

Currency rub(double v) { return Currency::fromDouble(v); }

} // namespace

// The cases run on the "fm" profile with the tax inspector's password set on the driver. Shift,
// receipt and status commands are sent with password 30, and the tax commands need the
// inspector's, so the cases switch drv.Password back and forth; a command sent with the wrong one
// of the two changes what is being checked.
class TestEmuFiscalMemory : public DriverTest
{
    Q_OBJECT

    void prepareRegister() override { Control::setProfile(QStringLiteral("fm")); }
    void prepareDriver() override { m_drv->Password = TaxPassword; }

    int fiscalize(const QString &rnm = QStringLiteral("1234567890"), const QString &inn = QStringLiteral("771234567890"),
                  int newPassword = TaxPassword)
    {
        // The default keeps the tax password as it is. Given another one, the register expects it
        // from then on, while drv.Password still holds the old one and the caller has to change
        // it.
        TKestrel &drv = *m_drv;
        drv.NewPasswordTI = newPassword;
        drv.RNM = rnm;
        drv.INN = inn;
        return drv.Fiscalization();
    }

    // A Z report of a shift opened here (receipts added by the callback).
    void shift(const std::function<void()> &receipts = {})
    {
        // Puts the caller's password back at the end, so that a shift can be run in the middle of
        // tax commands.
        TKestrel &drv = *m_drv;
        const int password = drv.Password;
        drv.Password = 30;
        QCOMPARE(drv.OpenSession(), 0);
        // An empty callback gives a shift without receipts, which still gets its record from the Z
        // report.
        if (receipts)
            receipts();
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        drv.Password = password;
    }

    // One item of a receipt the operation opens (Sale, ReturnSale, Buy, ReturnBuy), closed
    // with the cash given; the first failing step's code.
    int sell(int (TKestrel::*op)(), double price, double cash, double quantity = 1)
    {
        // The last argument is the department, which the Z report later prints as "ОТДЕЛ 2". The
        // receipt is not closed when the item fails, and the item's code is returned.
        if (const int r = legacyItem(*m_drv, op, rub(price), quantity, 2))
            return r;
        return legacyClose(*m_drv, &TKestrel::CloseCheck, rub(cash));
    }

    // The EKLZ short report over the shifts, as Summ1..Summ4 (sales, purchases, sale returns,
    // purchase returns).
    QList<Currency> eklzSums(int first, int last)
    {
        TKestrel &drv = *m_drv;
        // The report needs the tax password while the receipts around it run under 30, so the
        // password is changed for this one call and put back even when the call is refused.
        const int password = drv.Password;
        drv.Password = TaxPassword;
        drv.FirstSessionNumber = first;
        drv.LastSessionNumber = last;
        const int r = drv.GetShortReportInSessionRange();
        drv.Password = password;
        // An empty list means a refusal and cannot be mistaken for a shift whose four sums are
        // zero.
        if (r != 0)
            return {};
        return {Currency(drv.Summ1), Currency(drv.Summ2), Currency(drv.Summ3), Currency(drv.Summ4)};
    }

private Q_SLOTS:
    void fiscalizationIsReadBackByItsNumber()
    {
        TKestrel &drv = *m_drv;
        // -1 means that no tax password has been accepted by this driver yet; 0 would not do,
        // being the factory password itself.
        QCOMPARE(drv.EnteredTaxPassword.value(), -1);
        // One shift is closed first so that the fiscalization has a shift number to record, 1,
        // which is read back below.
        shift();
        QCOMPARE(fiscalize(QStringLiteral("1234567890"), QStringLiteral("771234567890"), 1234), 0);
        QCOMPARE(drv.RegistrationNumber.value(), 1);
        QCOMPARE(drv.FreeRegistration.value(), 15);
        QCOMPARE(drv.SessionNumber.value(), 1);
        QCOMPARE(drv.EnteredTaxPassword.value(), TaxPassword);
        // Neither password reaches the status panel or the call log.
        QVERIFY2(!drv.ECRInput.value().contains(QStringLiteral("D2 04")), qPrintable(drv.ECRInput.value()));
        // The trailing space matters: the registration number and the INN used here both contain
        // 1234, but followed by 5, so the search can match the password alone.
        QVERIFY(!Control::calls(Op::Fiscalization).at(0).detail.contains(QStringLiteral("1234 ")));

        // The new password is the tax inspector's from now on.
        drv.RegistrationNumber = 1;
        // The driver still sends the old password, 0, which the fiscalization has just replaced.
        QCOMPARE(drv.GetFiscalizationParameters(), rc::WrongTaxPassword);
        drv.Password = 1234;
        QCOMPARE(drv.GetFiscalizationParameters(), 0);
        QCOMPARE(drv.NewPasswordTI.value(), 1234);
        QCOMPARE(drv.RNM.value(), QStringLiteral("1234567890"));
        QCOMPARE(drv.INN.value(), QStringLiteral("771234567890"));
        QCOMPARE(drv.SessionNumber.value(), 1);
        QCOMPARE(drv.Date.value().date(), Control::device()->now().date());
        // 1234 is 0x04D2, sent low byte first, so it would show in the exchange as "D2 04".
        QVERIFY(!drv.ECROutput.value().contains(QStringLiteral("D2 04")));
        drv.RegistrationNumber = 2;
        QCOMPARE(drv.GetFiscalizationParameters(), rc::FmNoRecord);
        // Fiscalizations are numbered from 1. With one made, both 2 and 0 fall outside and have no
        // record.
        drv.RegistrationNumber = 0;
        QCOMPARE(drv.GetFiscalizationParameters(), rc::FmNoRecord);

        drv.Password = 30;
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.RegistrationNumber.value(), 1);
        QCOMPARE(drv.FreeRegistration.value(), 15);
        QCOMPARE(drv.INN.value(), QStringLiteral("771234567890"));
        // A new driver (a restart) knows no accepted password.
        QCOMPARE(TKestrel().EnteredTaxPassword.value(), -1);
    }

    void fiscalizationRefusals_data()
    {
        // Where the profile or the open shift is the reason for the refusal, the numbers are
        // valid, so the code must come from the state of the register. In the other rows one of
        // the two numbers is malformed.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("openShift");
        QTest::addColumn<QString>("rnm");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<int>("code");
        QTest::newRow("open shift") << "fm" << true << "1234567890" << "7712345678" << rc::ShiftIsOpen;
        QTest::newRow("RNM zero") << "fm" << false << "0" << "7712345678" << rc::BadParams;
        QTest::newRow("RNM letters") << "fm" << false << "12AB" << "7712345678" << rc::BadParams;
        QTest::newRow("RNM 17 digits") << "fm" << false << "12345678901234567" << "7712345678" << rc::BadParams;
        QTest::newRow("INN 11 digits") << "fm" << false << "1234567890" << "77123456789" << rc::BadParams;
        QTest::newRow("INN empty") << "fm" << false << "1234567890" << "" << rc::BadParams;
        QTest::newRow("register with an FN") << "standard" << false << "1234567890" << "7712345678" << rc::Unsupported;
    }
    void fiscalizationRefusals()
    {
        QFETCH(QString, profile);
        QFETCH(bool, openShift);
        QFETCH(QString, rnm);
        QFETCH(QString, inn);
        QFETCH(int, code);
        // Replaces the profile set in prepareRegister(); the last row needs a register with an FN,
        // which does not know the command.
        Control::setProfile(profile);
        if (openShift) {
            m_drv->Password = 30;
            QCOMPARE(m_drv->OpenSession(), 0);
            m_drv->Password = TaxPassword;
        }
        QCOMPARE(fiscalize(rnm, inn), code);
        m_drv->RegistrationNumber = 1;
        // No record may remain after a refusal. Any non-zero code will do here, since the rows run
        // on different registers.
        QVERIFY(m_drv->GetFiscalizationParameters() != 0);
    }

    void fiscalizationsRunOut()
    {
        // The memory holds 16 fiscalizations: the first leaves 15, the sixteenth leaves 0 and the
        // one after that is refused. Repeating the same registration number and INN is allowed.
        for (int n = 1; n <= 16; ++n) {
            QCOMPARE(fiscalize(), 0);
            QCOMPARE(m_drv->FreeRegistration.value(), 16 - n);
        }
        QCOMPARE(fiscalize(), rc::FmFiscalizationsExhausted);
    }

    void zReportExtendsTheRange()
    {
        TKestrel &drv = *m_drv;
        // The range comes from the Z report records, so before the first of them there is nothing
        // to return.
        QCOMPARE(drv.GetRangeDatesAndSessions(), rc::FmNoRecord);
        shift();
        QCOMPARE(drv.GetRangeDatesAndSessions(), 0);
        QCOMPARE(drv.FirstSessionNumber.value(), 1);
        QCOMPARE(drv.LastSessionNumber.value(), 1);
        // A Z report in a closed shift records an empty shift of its own.
        Control::setClockOffset(86400);
        drv.Password = 30;
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        drv.Password = TaxPassword;
        QCOMPARE(drv.GetRangeDatesAndSessions(), 0);
        QCOMPARE(drv.FirstSessionNumber.value(), 1);
        QCOMPARE(drv.LastSessionNumber.value(), 2);
        // The clock was moved a day ahead between the two reports, so shift 1 is dated yesterday
        // by the register's clock and shift 2 today.
        QCOMPARE(drv.FirstSessionDate.value().date(), Control::device()->now().date().addDays(-1));
        QCOMPARE(drv.LastSessionDate.value().date(), Control::device()->now().date());
        QVERIFY(Control::printedLines().contains(QStringLiteral("ОТЧЕТ С ГАШЕНИЕМ")));
    }

    void rangeReportRefusals_data()
    {
        // Two shifts, 1 and 2, are closed today before a row runs. A range by shifts must lie
        // wholly inside the memory, so 0 and 3 are refused; a range by dates must be in order and
        // contain a shift, so ten to three days ago is refused although its dates are in order.
        QTest::addColumn<bool>("byDates");
        QTest::addColumn<int>("first"); // shift number, or days from today
        QTest::addColumn<int>("last");
        QTest::newRow("shifts reversed") << false << 2 << 1;
        QTest::newRow("shift before the memory") << false << 0 << 2;
        QTest::newRow("shift after the memory") << false << 1 << 3;
        QTest::newRow("dates reversed") << true << 0 << -1;
        QTest::newRow("dates with no shift") << true << -10 << -3;
    }
    void rangeReportRefusals()
    {
        QFETCH(bool, byDates);
        QFETCH(int, first);
        QFETCH(int, last);
        shift();
        shift();
        TKestrel &drv = *m_drv;
        const int lines = Control::printedLines().size();
        // false asks for the short report, true for the full one.
        drv.ReportType = false;
        int code = 0;
        if (byDates) {
            // Today is taken from the register's clock, because its records are dated by that
            // clock.
            const QDate today = Control::device()->now().date();
            drv.FirstSessionDate = day(today.addDays(first));
            drv.LastSessionDate = day(today.addDays(last));
            code = drv.FiscalReportForDatesRange();
        } else {
            drv.FirstSessionNumber = first;
            drv.LastSessionNumber = last;
            code = drv.FiscalReportForSessionRange();
        }
        QCOMPARE(code, rc::BadRange);
        // The range is checked before printing starts, so a refused report leaves the paper as it
        // was.
        QCOMPARE(Control::printedLines().size(), lines);
    }

    void shortReportPrintsTheSums()
    {
        shift([] { receipt(1, 12000); });
        shift([] { receipt(3, 4000); });
        TKestrel &drv = *m_drv;
        const int lines = Control::printedLines().size();
        drv.ReportType = false;
        const QDate today = Control::device()->now().date();
        // The range may begin before the first record: it starts five days early, and the report
        // still finds shifts 1 and 2 and returns their numbers.
        drv.FirstSessionDate = day(today.addDays(-5));
        drv.LastSessionDate = day(today);
        QCOMPARE(drv.FiscalReportForDatesRange(), 0);
        QCOMPARE(drv.FirstSessionNumber.value(), 1);
        QCOMPARE(drv.LastSessionNumber.value(), 2);
        const QStringList printed = paperSince(lines);
        QCOMPARE(printed.first(), QStringLiteral("СОКРАЩЕННЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ"));
        // 12000 kopecks of sales in shift 1 and 4000 of purchases in shift 2 appear as the sums of
        // the whole range.
        QVERIFY(printed.contains(QStringLiteral("ПРОДАЖА: 120.00")));
        QVERIFY(printed.contains(QStringLiteral("ПОКУПКА: 40.00")));
        // Read from the paper and not from the printed lines, as the cut is an element of its own
        // kind.
        QCOMPARE(Control::paper().last().kind, emu::PaperLine::Cut);
    }

    // A full report keeps the register printing, one line a second, until its end or its
    // interruption.
    void fullReportPrintsUntilItEndsOrIsInterrupted()
    {
        shift([] { receipt(1, 10000); });
        shift();
        TKestrel &drv = *m_drv;
        drv.ReportType = true;
        drv.FirstSessionNumber = 1;
        drv.LastSessionNumber = 2;
        QCOMPARE(drv.FiscalReportForSessionRange(), 0);
        drv.Password = 30;
        QCOMPARE(drv.GetShortECRStatus(), 0);
        // Mode 11 is reported for as long as the full report is printing; other printing is
        // answered with Busy meanwhile.
        QCOMPARE(drv.ECRMode.value(), 11);
        drv.StringForPrinting = QStringLiteral("строка");
        QCOMPARE(drv.PrintString(), rc::Busy);
        // Printing follows the register's clock, so moving it three seconds prints three more
        // lines without waiting. That is enough for the line of shift 1 but not for the whole
        // report.
        Control::setClockOffset(3);
        QCOMPARE(drv.PrintString(), rc::Busy);
        drv.Password = TaxPassword;
        QCOMPARE(drv.PrintOperationalTaxReport(), rc::Busy);
        QVERIFY(Control::printedLines().contains(QStringLiteral("СМЕНА 1 %1").arg(Control::device()->now().toString(QStringLiteral("dd.MM.yyyy")))));
        // The interruption prints its own closing line in place of the totals, which is why
        // "ИТОГО" must be missing. A second one finds nothing to interrupt and is refused.
        QCOMPARE(drv.InterruptFullReport(), 0);
        QCOMPARE(Control::printedLines().last(), QStringLiteral("ОТЧЕТ ПРЕРВАН"));
        QVERIFY(!Control::printedLines().contains(QStringLiteral("ИТОГО")));
        QCOMPARE(drv.InterruptFullReport(), rc::Unsupported);
        drv.Password = 30;
        QCOMPARE(drv.PrintString(), 0);

        drv.Password = TaxPassword;
        QCOMPARE(drv.FiscalReportForSessionRange(), 0);
        // The offset is counted from the real time and not from the last offset. The second report
        // began at 3, so 63 gives it 60 more seconds, enough to finish.
        Control::setClockOffset(3 + 60);
        drv.Password = 30;
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QVERIFY(drv.ECRMode.value() != 11);
        const QStringList printed = Control::printedLines();
        // A finished report ends with "ИТОГО" and four sums under it, so the heading is the fifth
        // line from the end and the sales are the fourth.
        QCOMPARE(printed.at(printed.size() - 5), QStringLiteral("ИТОГО"));
        QCOMPARE(printed.at(printed.size() - 4), QStringLiteral("ПРОДАЖА: 100.00"));
        drv.Password = TaxPassword;
        QCOMPARE(drv.PrintOperationalTaxReport(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("ОПЕРАТИВНЫЙ ОТЧЕТ НИ")));
    }

    void eklzShortReportSumsTheShifts()
    {
        TKestrel &drv = *m_drv;
        drv.FirstSessionNumber = 1;
        drv.LastSessionNumber = 1;
        // The fiscalization below activates the EKLZ; until then its reports are refused.
        QCOMPARE(drv.GetShortReportInSessionRange(), rc::EklzNotActivated);
        shift([] { receipt(1, 99900); }); // before the EKLZ: not in its reports
        QCOMPARE(fiscalize(), 0);
        shift([] {
            // Sales of 150.00 and 25.50 make the 175.50 of Summ1, and the return of 50.00 is kept
            // apart in Summ3 instead of lowering it.
            receipt(1, 15000);
            receipt(2, 5000);
            receipt(1, 2550);
        });
        shift([] { receipt(4, 700); });

        drv.RegistrationNumber = 1;
        QCOMPARE(drv.ReadEKLZActivizationParams(), 0);
        // The activation records the last shift closed before it, 1, so the EKLZ's reports begin
        // with shift 2.
        QCOMPARE(drv.SessionNumber.value(), 1);
        QCOMPARE(drv.EKLZNumber.value(), QStringLiteral("0006060601"));
        drv.RegistrationNumber = 2;
        QCOMPARE(drv.ReadEKLZActivizationParams(), rc::FmNoRecord);

        drv.FirstSessionNumber = 2;
        drv.LastSessionNumber = 3;
        QCOMPARE(drv.GetShortReportInSessionRange(), 0);
        // The order of the sums is not that of the operation numbers: purchases, operation 3, are
        // in Summ2 and sale returns, operation 2, in Summ3.
        QCOMPARE(drv.Summ1.value(), Currency::fromDouble(175.50));
        QCOMPARE(drv.Summ2.value(), Currency());
        QCOMPARE(drv.Summ3.value(), Currency::fromDouble(50));
        QCOMPARE(drv.Summ4.value(), Currency::fromDouble(7));
        QCOMPARE(Control::printedLines().last(), QStringLiteral("ВОЗВРАТ ПОКУПОК: 7.00"));

        // The dates take in the shift before the activation too; the report leaves it out.
        const QDate today = Control::device()->now().date();
        drv.FirstSessionDate = day(today);
        drv.LastSessionDate = day(today);
        QCOMPARE(drv.GetShortReportInDatesRange(), 0);
        // The numbers returned are those of the shifts actually summed, 2 and 3. With shift 1 the
        // sales would have been 999.00 higher.
        QCOMPARE(drv.FirstSessionNumber.value(), 2);
        QCOMPARE(drv.LastSessionNumber.value(), 3);
        QCOMPARE(drv.Summ1.value(), Currency::fromDouble(175.50));

        // Unlike the dates, a range by numbers is not narrowed: naming shift 1, closed before the
        // activation, is refused.
        drv.FirstSessionNumber = 1;
        drv.LastSessionNumber = 3;
        QCOMPARE(drv.GetShortReportInSessionRange(), rc::BadRange);
        drv.FirstSessionNumber = 3;
        drv.LastSessionNumber = 2;
        QCOMPARE(drv.GetShortReportInSessionRange(), rc::BadRange);
    }

    // Without an FN the older receipt commands sell on the register's own shift: a receipt opens
    // the shift, prints, numbers itself from the register's document counter and stores no FN
    // document; its sums reach the Z report's record, the fiscal reports and the EKLZ.
    void receiptsReachTheShiftRecordAndTheEklz()
    {
        TKestrel &drv = *m_drv;
        drv.Password = 30;
        // Before the fiscalization the register sells too; that shift is no EKLZ's.
        QCOMPARE(sell(&TKestrel::Sale, 999, 999), 0);
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        drv.Password = TaxPassword;
        QCOMPARE(fiscalize(), 0);
        drv.Password = 30;

        const int lines = Control::printedLines().size();
        // 1.5 at 100 comes to 150, so 200 in cash leaves 50 in change.
        QCOMPARE(sell(&TKestrel::Sale, 100, 200, 1.5), 0);
        QCOMPARE(Currency(drv.Change), rub(50));
        // The sale of 999 was document 1; neither the Z report nor the fiscalization between them
        // moved this counter.
        QCOMPARE(drv.DocumentNumber.value(), 2);
        const QStringList printed = paperSince(lines);
        QCOMPARE(printed.first(), QStringLiteral("ОТКРЫТИЕ СМЕНЫ"));
        QVERIFY(printed.contains(QStringLiteral("СМЕНА: 2")));
        QVERIFY(printed.contains(QStringLiteral("ИТОГ = 150.00")));
        QCOMPARE(printed.last(), QStringLiteral("ДОК: 2"));
        // "ФД:" is the line for an FN document number, which a receipt without an FN does not
        // have.
        QVERIFY(!printed.join(QLatin1Char('\n')).contains(QStringLiteral("ФД:")));
        QCOMPARE(emu::fiscal::state().lastDocNumber, 0u);
        QCOMPARE(sell(&TKestrel::ReturnSale, 30, 30), 0);
        QCOMPARE(sell(&TKestrel::Buy, 12.5, 12.5), 0);
        QCOMPARE(sell(&TKestrel::ReturnBuy, 7, 7), 0);
        QCOMPARE(drv.DocumentNumber.value(), 5);
        drv.RegisterNumber = 162; // the drawer: 999 + 150 - 30 - 12.50 + 7
        // The drawer still includes the 999 of the previous shift: the Z report clears the shift's
        // sums but not the cash in the drawer.
        QCOMPARE(drv.GetCashReg(), 0);
        QCOMPARE(Currency(drv.ContentsOfCashRegister), rub(1113.50));
        QCOMPARE(drv.PrintReportWithCleaning(), 0);

        // The next shift starts its sums from zero.
        QCOMPARE(sell(&TKestrel::Sale, 10, 10), 0);
        QCOMPARE(drv.PrintReportWithCleaning(), 0);

        QCOMPARE(eklzSums(2, 2), (QList<Currency>{rub(150), rub(12.5), rub(30), rub(7)}));
        QCOMPARE(eklzSums(3, 3), (QList<Currency>{rub(10), rub(0), rub(0), rub(0)}));
        // Sales add up over the range, 150 + 10, while the other sums come from shift 2 alone.
        QCOMPARE(eklzSums(2, 3), (QList<Currency>{rub(160), rub(12.5), rub(30), rub(7)}));
        // Shift 1 was closed before the activation, so the request is refused and the helper
        // returns an empty list.
        QVERIFY(eklzSums(1, 3).isEmpty());

        drv.Password = TaxPassword;
        drv.ReportType = false;
        // The fiscal memory, unlike the EKLZ, recorded shift 1 too, so its sales are 999 + 150 =
        // 1149.
        drv.FirstSessionNumber = 1;
        drv.LastSessionNumber = 2;
        const int before = Control::printedLines().size();
        QCOMPARE(drv.FiscalReportForSessionRange(), 0);
        const QStringList report = paperSince(before);
        for (const char *line : {"ПРОДАЖА: 1149.00", "ПОКУПКА: 12.50", "ВОЗВРАТ ПРОДАЖ: 30.00", "ВОЗВРАТ ПОКУПОК: 7.00"})
            QVERIFY2(report.contains(QString::fromUtf8(line)), line);
    }

    // The FN's own receipt commands are unknown to a register without one; an open receipt
    // stays open for the older commands.
    // The Z report's shift totals agree with its fiscal-memory record and the EKLZ: a discount
    // lowers the items it was taken from, and a return is counted apart from the sales.
    void zReportTotalsAgreeWithTheShiftRecord()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(fiscalize(), 0);
        drv.Password = 30;
        QCOMPARE(legacyItem(drv, &TKestrel::Sale, rub(100), 1, 2), 0);
        // 100 less 10 % is 90, so 90 in cash closes the receipt exactly.
        QCOMPARE(legacyClose(drv, &TKestrel::CloseCheck, rub(90), Currency(), 10), 0); // less 10 %
        QCOMPARE(sell(&TKestrel::ReturnSale, 30, 30), 0);
        // Clears the receipts' own lines, so that the searches below look at the Z report alone.
        Control::clearPaper();
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        const QStringList z = Control::printedLines();
        // The search compares whole lines, so "ПРИХОД" does not match the heading "ВОЗВРАТ
        // ПРИХОДА".
        const qsizetype sales = z.indexOf(QStringLiteral("ПРИХОД"));
        const qsizetype returns = z.indexOf(QStringLiteral("ВОЗВРАТ ПРИХОДА"));
        QVERIFY2(sales >= 0 && returns > sales, qPrintable(z.join(QLatin1Char('|'))));
        // A section has the count of receipts, the total and then the department's count and sum.
        // The discount has lowered the department's 100 to 90 along with the total, and the return
        // of 30 has not touched either.
        QCOMPARE(z.mid(sales + 1, 3), QStringList({QStringLiteral("ОПЕРАЦИЙ: 1"), QStringLiteral("ИТОГ: 90.00"),
                                                   QStringLiteral("ОТДЕЛ 2: 1 / 90.00")}));
        QCOMPARE(z.mid(returns + 1, 3), QStringList({QStringLiteral("ОПЕРАЦИЙ: 1"), QStringLiteral("ИТОГ: 30.00"),
                                                     QStringLiteral("ОТДЕЛ 2: 1 / 30.00")}));
        QCOMPARE(eklzSums(1, 1), (QList<Currency>{rub(90), rub(0), rub(30), rub(0)}));
    }

    void fnReceiptCommandsAreRefused_data()
    {
        // In the first two rows a sale is already open when the FN command arrives; the last two
        // commands would open a receipt themselves.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("saleOpen");
        QTest::newRow("FN item") << "FNOperation" << true;
        QTest::newRow("FN closing") << "FNCloseCheckEx" << true;
        QTest::newRow("correction receipt") << "FNOpenCheckCorrection" << false;
        QTest::newRow("20 % receipt") << "OpenCheckNDS20" << false;
    }
    void fnReceiptCommandsAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(bool, saleOpen);
        const QMap<QString, int (TKestrel::*)()> commands{{QStringLiteral("FNOperation"), &TKestrel::FNOperation},
                                                          {QStringLiteral("FNCloseCheckEx"), &TKestrel::FNCloseCheckEx},
                                                          {QStringLiteral("FNOpenCheckCorrection"), &TKestrel::FNOpenCheckCorrection},
                                                          {QStringLiteral("OpenCheckNDS20"), &TKestrel::OpenCheckNDS20}};
        TKestrel &drv = *m_drv;
        drv.Password = 30;
        drv.CheckType = 1;
        if (saleOpen)
            QCOMPARE(legacyItem(drv, &TKestrel::Sale, rub(5)), 0);
        QCOMPARE((drv.*commands.value(command))(), rc::Unsupported);
        // With a sale open, closing it succeeds, so the refused command did no harm to it. Without
        // one the closing is refused as well, which shows that the refused opening left no receipt
        // behind.
        QCOMPARE(legacyClose(drv, &TKestrel::CloseCheck, rub(5)), saleOpen ? 0 : rc::Unsupported);
        if (saleOpen)
            QCOMPARE(drv.DocumentNumber.value(), 1);
    }

    void wrongPassword_data()
    {
        // Both profiles refuse a wrong tax password; they differ in whether one wrong attempt also
        // blocks the ordinary commands.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("locks");
        QTest::newRow("without the lock") << "fm" << false;
        QTest::newRow("with the lock") << "fm-taxlock" << true;
    }
    void wrongPassword()
    {
        QFETCH(QString, profile);
        QFETCH(bool, locks);
        Control::setProfile(profile);
        TKestrel &drv = *m_drv;
        drv.Password = 30;
        // 30 serves for ordinary commands but is wrong for a tax one, and this single attempt sets
        // off the lock where the profile has it.
        QCOMPARE(drv.GetRangeDatesAndSessions(), rc::WrongTaxPassword);
        drv.StringForPrinting = QStringLiteral("строка");
        QCOMPARE(drv.PrintString(), locks ? rc::TaxPasswordLock : 0);
        QCOMPARE(drv.OpenSession(), locks ? rc::TaxPasswordLock : 0);
        // The status request is answered even under the lock, which is how a program can learn of
        // it.
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.IsBlockedByWrongTaxPassword.value(), locks);
        // Under the lock the same wrong password gets the lock's code and no longer the code for a
        // wrong password.
        QCOMPARE(drv.GetRangeDatesAndSessions(), locks ? rc::TaxPasswordLock : rc::WrongTaxPassword);
        QCOMPARE(drv.EnteredTaxPassword.value(), -1);

        // The right password lifts the lock, even on an operation that then fails.
        drv.Password = TaxPassword;
        // The password is accepted, but no Z report has been made in this case, so the command
        // ends with no record.
        QCOMPARE(drv.GetRangeDatesAndSessions(), rc::FmNoRecord);
        QCOMPARE(drv.EnteredTaxPassword.value(), TaxPassword);
        drv.Password = 30;
        // The ordinary password works again on both profiles, and the status no longer reports a
        // lock.
        QCOMPARE(drv.PrintString(), 0);
        QCOMPARE(drv.GetECRStatus(), 0);
        QVERIFY(!drv.IsBlockedByWrongTaxPassword.value());
    }
};

QTEST_GUILESS_MAIN(TestEmuFiscalMemory)
#include "tst_EmuFiscalMemory.moc"
