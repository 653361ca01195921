// The reports page against the emulated register: the report buttons, opening the shift with
// the key-update text of model 254, and the settlement-state report (unsigned values, a date
// at midnight without its time).

#include "support/FnFixture.h"
#include "support/LegacyReceipt.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuReports.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/core/PrinterTypes.h"
#include "pages/printing/fmuReports.h"

#include <QPlainTextEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// Writes the storage state straight into the emulator: configured and fiscal-open, with the shift
// open for 1 and closed for 0. Only these two fields are assigned, so a test can set further
// fields through its own updateState call afterwards.
void fiscalMode(int sessionState)
{
    fiscal::updateState([sessionState](fiscal::FnState &s) {
        s.life = fiscal::LifeConfigured | fiscal::LifeFiscalOpen;
        s.sessionState = sessionState;
    });
}

// Builds a memo row as the page is expected to lay it out. leftJustified pads but does not
// truncate: "Фискальный признак" has 18 characters and gets 6 blanks before the colon, while a
// label longer than 24 stays whole and pushes the colon to the right.
QString line(const QString &label, const QString &value)
{
    return QStringLiteral(" ") + label.leftJustified(24) + QStringLiteral(": ") + value;
}

} // namespace

// Qt Test runs a slot once for each row its _data slot adds. The checks read the shared Driver()
// and Control state, so each test sets the shift state it needs before it clicks.
class tst_fmuReports : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    // Each report button calls its operation and shows nothing in the memo.
    void reportButtons_data()
    {
        // The button travels as an object name for clickButton, and the operation as an int that
        // the test converts back to Op.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("title");
        QTest::newRow("X") << "btnPrintReportWithoutCleaning" << int(Op::PrintReportWithoutCleaning)
                           << "ОТЧЕТ БЕЗ ГАШЕНИЯ";
        QTest::newRow("departments") << "btnPrintDepartmentReport" << int(Op::PrintDepartmentReport)
                                     << "ОТЧЕТ ПО ОТДЕЛАМ";
        QTest::newRow("taxes") << "btnPrintTaxReport" << int(Op::PrintTaxReport) << "ОТЧЕТ ПО НАЛОГАМ";
        QTest::newRow("cashiers") << "btnPrintCashierReport" << int(Op::PrintCashierReport) << "ОТЧЕТ ПО КАССИРАМ";
        QTest::newRow("hours") << "btnPrintHourlyReport" << int(Op::PrintHourlyReport) << "ПОЧАСОВОЙ ОТЧЕТ";
        QTest::newRow("wares") << "btnPrintWareReport" << int(Op::PrintWareReport) << "ОТЧЕТ ПО ТОВАРАМ";
        QTest::newRow("registers") << "btnPrintOperationReg" << int(Op::PrintOperationReg)
                                   << "ОПЕРАЦИОННЫЕ РЕГИСТРЫ";
        // This report closes the shift. The other rows don't depend on its place in the table,
        // since each row starts with fiscalMode(1).
        QTest::newRow("Z") << "btnPrintReportWithCleaning" << int(Op::PrintReportWithCleaning)
                           << "ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ";
    }
    void reportButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, op);
        QFETCH(QString, title);
        fiscalMode(1);
        TfmReports page;
        // Old text goes in first, so the empty memo at the end proves that the click cleared it.
        page.memResult->setPlainText(QStringLiteral("old"));
        // From here on only calls caused by the click are counted, which the exact count of one
        // below relies on.
        Control::clearCalls();
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid for the whole call.
        clickButton(page, button.toLatin1().constData());
        QCOMPARE(Control::calls(Op(op)).size(), 1);
        QCOMPARE(Driver().ResultCode.value(), 0);
        QVERIFY(Control::printedLines().contains(title));
        QVERIFY(page.memResult->toPlainText().isEmpty());
    }

    // The ware report lists what the shift sold by ware code, each ware with its count of
    // receipts and its sum; a sale without a ware code and a cancelled receipt stay out.
    void wareReportListsTheShiftsWares()
    {
        TDriver &drv = Driver();
        registerAndOpenShift(drv);
        // The explicit std::pair in the first element fixes the list's type; the second braces
        // convert to it.
        for (const auto &[code, price] : {std::pair{7, 12.5}, {9, 100.0}}) {
            drv.WareCode = code;
            drv.Department = 1;
            drv.Price = Currency::fromDouble(price);
            drv.Tax1 = 0;
            drv.Tax2 = 0;
            drv.Tax3 = 0;
            drv.Tax4 = 0;
            drv.StringForPrinting = QStringLiteral("Товар %1").arg(code);
            QCOMPARE(drv.UpdateWare(), 0);
        }
        // Sets no price: the amount comes from the ware record stored above, so two pieces of ware
        // 7 cost 2 × 12.50 = 25.00.
        auto sellWare = [&drv](int code, double quantity) {
            drv.UseWareCode = true;
            drv.WareCode = code;
            drv.Quantity = quantity;
            return drv.Sale();
        };
        QCOMPARE(sellWare(7, 2), 0);
        // A sale of 5.00 without a ware code in the same receipt. It raises the total to 25.00 +
        // 5.00 = 30.00, the sum paid on the next line, but must not reach the ware report.
        QCOMPARE(legacyItem(drv, &TKestrel::Sale, Currency::fromDouble(5)), 0);
        QCOMPARE(legacyClose(drv, &TKestrel::CloseCheck, Currency::fromDouble(30)), 0);
        QCOMPARE(sellWare(7, 1), 0);
        QCOMPARE(legacyClose(drv, &TKestrel::CloseCheck, Currency::fromDouble(12.5)), 0);
        // Ware 9 is sold only in this receipt, which is then cancelled, so the report must have no
        // line for it.
        QCOMPARE(sellWare(9, 1), 0);
        QCOMPARE(drv.CancelCheck(), 0);

        TfmReports page;
        // Drops what the receipts printed, because the comparison below is with the whole paper.
        Control::clearPaper();
        clickButton(page, "btnPrintWareReport");
        // The 2 counts receipts, not pieces: ware 7 sold two pieces in one receipt and one in
        // another, 25.00 + 12.50 = 37.50.
        QCOMPARE(Control::printedLines(), QStringList({QStringLiteral("ОТЧЕТ ПО ТОВАРАМ"), QStringLiteral("ПРИХОД"),
                                                       QStringLiteral("ТОВАР 7: 2 / 37.50")}));

        // The shift's closing starts the next shift's report empty.
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        // The closing report is on the paper too and has to go before the exact comparison.
        Control::clearPaper();
        clickButton(page, "btnPrintWareReport");
        QCOMPARE(Control::printedLines(), QStringList({QStringLiteral("ОТЧЕТ ПО ТОВАРАМ"), QStringLiteral("НЕТ ДАННЫХ")}));
    }

    // Z into the buffer, then from it; from an empty buffer the register refuses.
    void zReportBuffer()
    {
        fiscalMode(1);
        TfmReports page;
        page.btnPrintZReportFromBuffer->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);
        page.btnPrintZReportInBuffer->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // Storing the report succeeds without printing; the paper gets it only with the next
        // click.
        QVERIFY(Control::printedLines().isEmpty());
        page.btnPrintZReportFromBuffer->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // The buffered report carries a different title from the one btnPrintReportWithCleaning
        // prints in reportButtons.
        QVERIFY(Control::printedLines().contains(QStringLiteral("ОТЧЕТ С ГАШЕНИЕМ")));
    }

    // The key-update text after opening the shift on model 254.
    void keyUpdateText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        // Result codes 0 and 254 give two lines after the heading, the other two rows just one.
        QTest::newRow("3 keys, support") << 14 << 0
                                         << QStringList{QStringLiteral(" ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ"),
                                                        QStringLiteral("Обновление ключей проверки не выполнено. "
                                                                       "Обратитесь в службу технической поддержки")};
        QTest::newRow("not needed") << 1 << 254
                                    << QStringList{QStringLiteral(" Обновление не требуется"),
                                                   QStringLiteral("Обновление ключей проверки не выполнено.")};
        QTest::newRow("no link") << 0 << 255 << QStringList{QStringLiteral(" НЕТ СВЯЗИ")};
        // The expected text is taken from GetFNErrorDescription, so the row follows that
        // function's wording.
        QTest::newRow("FN error") << 0 << 2 << QStringList{QStringLiteral(" ") + GetFNErrorDescription(2)};
    }
    void keyUpdateText()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        Control::setProfile(QStringLiteral("model254"));
        // The shift has to be closed, or the register would refuse to open it and the memo would
        // stay empty.
        fiscalMode(0);
        // Sets the outcome of the key update on top of the closed shift that fiscalMode has just
        // written.
        fiscal::updateState([&](fiscal::FnState &s) {
            s.updateKeysResultCode = code;
            s.updateKeysStatus = status;
        });
        TfmReports page;
        page.btnOpenSession->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // Compares the whole memo, so an additional or missing line fails as well as a wrong one.
        QCOMPARE(memoLines(page.memResult), QStringList{QStringLiteral(" Состояние обновления ключей:")} + expected);
    }

    // Three cases in sequence on one page: a model without the key-update text, model 254 with a
    // failing status request, and a shift that is already open. The order matters, as the last
    // case needs the shift opened by the second.
    void openSessionOnOtherModelsAndFailures()
    {
        fiscalMode(0);
        TfmReports page;
        page.btnOpenSession->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QVERIFY(page.memResult->toPlainText().isEmpty());
        QCOMPARE(fiscal::state().sessionState, 1);

        // Model 254 with a failing status request: no key-update line.
        Control::setProfile(QStringLiteral("model254"));
        // The first click left the shift open, so it is closed again for the next opening.
        fiscalMode(0);
        // The opening itself succeeds and only the status request after it fails, which is why
        // Busy is the result code left in the driver.
        Control::injectResult(Op::GetShortECRStatus, rc::Busy);
        page.btnOpenSession->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Busy);
        QVERIFY(page.memResult->toPlainText().isEmpty());
        // The shift is open already: the register refuses, the memo stays empty.
        page.btnOpenSession->click();
        QVERIFY(Driver().ResultCode.value() != 0);
        QVERIFY(page.memResult->toPlainText().isEmpty());
    }

    void settlementStateReport()
    {
        // The report is built with the shift open and one unconfirmed document, which the next
        // lines add and date.
        fiscalMode(1);
        fiscal::Document d;
        d.type = 3;
        // The returned copy carries the number given to the document, and the UPDATE below finds
        // the row by it.
        d = fiscal::seedDocument(d);
        // The unconfirmed document dates from midnight.
        Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &dev) {
            dev.sql("UPDATE fn_documents SET at = ?1 WHERE number = ?2")
                .bind(1, TDateTime::fromDate(QDate(2026, 3, 1)).value())
                .bind(2, qint64(d.number))
                .exec();
        });
        // The largest unsigned 32-bit value, 2^32 − 1: read as a signed 32-bit number it would
        // show as -1.
        fiscal::updateState([](fiscal::FnState &s) { s.nextFiscalSign = 4294967295LL; });
        TfmReports page;
        page.btnFNBuildCalculationStateReport->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        const QStringList lines = memoLines(page.memResult);
        // Checked before the rows are read, since QCOMPARE leaves the test on failure and at()
        // needs a valid index.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1), line(QStringLiteral("Фискальный признак"), QStringLiteral("4294967295")));
        QCOMPARE(lines.at(2), line(QStringLiteral("Кол-во неподтвержденных документов"), QStringLiteral("1")));
        // The midnight date shows without a time; the long caption is not cut.
        QCOMPARE(lines.at(3), line(QStringLiteral("Дата первого неподтвержденного документа"),
                                   fnreport::DateText(TDateTime::fromDate(QDate(2026, 3, 1)))));

        // The memo still holds the four lines of the successful report, so finding it empty shows
        // that a failed request doesn't leave old figures on screen.
        Control::injectResult(Op::FNBuildCalculationStateReport, rc::FnWrongState);
        page.btnFNBuildCalculationStateReport->click();
        QVERIFY(page.memResult->toPlainText().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(tst_fmuReports)
#include "tst_fmuReports.moc"
