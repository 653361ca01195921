// The emulated register's stations, non-fiscal documents, titles, attributes, print buffer,
// test run, journal operations and the shift reports with their Z-report buffer.

#include "support/EmulatorFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuReports.h"
#include "kestrel/emulator/EmuTextPrint.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace textprint = kestrel::emu::textprint;
namespace reports = kestrel::emu::reports;

namespace {

// Copies the journal station's lines out of the device. They are kept apart from
// Control::printedLines(), where a string sent to the journal alone does not appear.
QStringList journal()
{
    QStringList lines;
    Control::withDevice(emu::MainDevice, [&](emu::Device &d) { lines = textprint::stationLines(d, textprint::Journal); });
    return lines;
}

// Sets the three flags together, because they stay on the driver object between calls and an old
// one would send the next string to a station too many.
void stations(TKestrel &drv, bool receipt, bool journal, bool slip)
{
    drv.UseReceiptRibbon = receipt;
    drv.UseJournalRibbon = journal;
    drv.UseSlipDocument = slip;
}

} // namespace

// One emulator environment lives as long as the test object, and each test starts from its reset
// state.
class TestEmuTextPrint : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

private Q_SLOTS:
    // QtTest calls this before each test function, so paper, journal and tables left by one test
    // do not reach the next.
    void init() { EmulatorFixture::reset(); }

    void stringsGoToTheChosenStations()
    {
        TKestrel drv;
        stations(drv, false, true, false);
        drv.StringForPrinting = QStringLiteral("only journal");
        QCOMPARE(drv.PrintString(), 0);
        QVERIFY(Control::printedLines().isEmpty());
        QCOMPARE(journal(), QStringList{QStringLiteral("only journal")});

        stations(drv, true, false, false);
        drv.StringForPrinting = QStringLiteral("receipt");
        QCOMPARE(drv.PrintString(), 0);
        QCOMPARE(Control::printedLines(), QStringList{QStringLiteral("receipt")});
        // Still one line: the receipt string did not go to the journal as well.
        QCOMPARE(journal().size(), 1);

        // JournalOperation prints the journal, then clears it.
        drv.OperationType = 0;
        // Type 0 prints the journal on the paper, type 1 empties it, and 2 is already out of
        // range.
        QCOMPARE(drv.JournalOperation(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("only journal")));
        drv.OperationType = 1;
        QCOMPARE(drv.JournalOperation(), 0);
        QVERIFY(journal().isEmpty());
        drv.OperationType = 2;
        QCOMPARE(drv.JournalOperation(), rc::BadParams);
    }

    void carryStringsWrapsAtTheFontsWidth()
    {
        TKestrel drv;
        stations(drv, true, false, false);
        drv.StringForPrinting = QString(60, QLatin1Char('x')); // font 1: 576 / 12 = 48 characters
        // Without carrying, the 60 characters are cut to 48 and the rest is lost. With carrying,
        // the same string gives a line of 48 and a line of 12, which makes three lines in all.
        drv.CarryStrings = false;
        QCOMPARE(drv.PrintString(), 0);
        drv.CarryStrings = true;
        QCOMPARE(drv.PrintString(), 0);
        QCOMPARE(Control::printedLines(),
                 (QStringList{QString(48, QLatin1Char('x')), QString(48, QLatin1Char('x')), QString(12, QLatin1Char('x'))}));
        drv.FontType = 10;
        QCOMPARE(drv.PrintStringWithFont(), rc::BadParams);
    }

    void nonfiscalDocumentsOpenOnce()
    {
        TKestrel drv;
        // Closing with nothing open and opening twice give the same answer, so the register holds
        // at most one such document, and a close makes room for the next.
        QCOMPARE(drv.CloseNonFiscalDocument(), rc::Unsupported);
        QCOMPARE(drv.OpenNonfiscalDocument(), 0);
        QCOMPARE(drv.OpenNonfiscalDocument(), rc::Unsupported);
        QCOMPARE(drv.CloseNonFiscalDocument(), 0);
        QCOMPARE(drv.CloseNonFiscalDocument(), rc::Unsupported);
    }

    void titlesCarryAThroughNumber()
    {
        TKestrel drv;
        drv.DocumentName = QStringLiteral("Накладная");
        // DocumentNumber is the caller's input and is printed as given. OpenDocumentNumber is the
        // answer, a counter that moves from 1 to 2 although the input stays 7.
        drv.DocumentNumber = 7;
        QCOMPARE(drv.PrintDocumentTitle(), 0);
        QCOMPARE(int(drv.OpenDocumentNumber), 1);
        QCOMPARE(drv.PrintDocumentTitle(), 0);
        QCOMPARE(int(drv.OpenDocumentNumber), 2);
        QVERIFY(Control::printedLines().contains(QStringLiteral("№ 7")));
    }

    void clicheTrailerAndFinishFollowTable4()
    {
        TKestrel drv;
        // Row 5 of table 4 becomes the trailer that FinishDocument() prints; the cliche comes from
        // text already in the register.
        Control::setTableValue(4, 5, 1, QStringLiteral("Спасибо за покупку"));
        QCOMPARE(drv.PrintCliche(), 0);
        QCOMPARE(Control::printedLines().first(), QStringLiteral("ООО \"ОРВЕЛЛА\""));
        // The cliche is taken off the paper first, so an empty paper after mode 0 means that
        // FinishDocument() printed nothing.
        Control::clearPaper();
        drv.FinishDocumentMode = 0;
        QCOMPARE(drv.FinishDocument(), 0);
        QVERIFY(Control::printedLines().isEmpty());
        drv.FinishDocumentMode = 1;
        QCOMPARE(drv.FinishDocument(), 0);
        QCOMPARE(Control::printedLines(), QStringList{QStringLiteral("Спасибо за покупку")});
        // The cut is a paper entry of its own kind and comes after the trailer; printedLines()
        // does not list it as text.
        QCOMPARE(Control::paper().last().kind, emu::PaperLine::Cut);
    }

    void unknownAttributesAreRefused()
    {
        TKestrel drv;
        int ok = 0;
        // The whole byte range is tried with a blank value. The test fixes just that some numbers
        // are known and some are not, and leaves the exact set open, apart from 0, which must be
        // refused.
        for (int n = 0; n <= 255; ++n) {
            drv.AttributeNumber = n;
            drv.AttributeValue = QStringLiteral(" ");
            ok += drv.PrintAttribute() == 0;
        }
        QVERIFY(ok > 0 && ok < 256);
        drv.AttributeNumber = 0;
        QCOMPARE(drv.PrintAttribute(), rc::BadParams);
    }

    void printBufferHoldsWhatWasPrintedSinceTheClear()
    {
        TKestrel drv;
        stations(drv, true, false, false);
        drv.StringForPrinting = QStringLiteral("before");
        drv.PrintString();
        QCOMPARE(drv.ClearPrintBuffer(), 0);
        QCOMPARE(drv.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(int(drv.PrintBufferLineNumber), 0);
        drv.FontType = 2;
        drv.StringForPrinting = QStringLiteral("wide");
        drv.PrintStringWithFont();
        // A cut takes a line in the buffer too, so one text and one cut give the count 2.
        drv.CutType = true;
        drv.CutCheck();
        QCOMPARE(drv.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(int(drv.PrintBufferLineNumber), 2);
        // LineNumber counts what was printed since the clear, while PrintBufferLineNumber counts
        // what is still held; they part once the buffer is full.
        QCOMPARE(int(drv.LineNumber), 2);

        // Line 0 the text in its font, line 1 the cut; "Только текст" (1) keeps only the text.
        const struct { int line, format; QString expected; } lines[] = {
            {0, 0, QStringLiteral("\x1b" "F2wide")}, {0, 1, QStringLiteral("wide")}, {0, 2, QStringLiteral("[1B]F2wide")},
            {1, 0, QStringLiteral("\x1b" "i")},      {1, 1, QString()},              {1, 2, QStringLiteral("[1B]i")},
        };
        // LineNumber and StringForPrinting also serve as outputs of the buffer methods, so the
        // inputs are set anew for each read. In the table above, "\x1b" and "F2wide" are separate
        // literals because F and 2 are hex digits and would otherwise be read as part of the
        // escape.
        for (const auto &[line, format, expected] : lines) {
            drv.LineNumber = line;
            drv.PrintBufferFormat = format;
            QCOMPARE(drv.ReadPrintBufferLine(), 0);
            QCOMPARE(drv.StringForPrinting.value(), expected);
        }
        // Lines are numbered from 0, so with two of them held, 2 is the first number out of range.
        drv.LineNumber = 2;
        QCOMPARE(drv.ReadPrintBufferLine(), rc::BadParams);
        drv.LineNumber = 0;
        drv.PrintBufferFormat = 3;
        QCOMPARE(drv.ReadPrintBufferLine(), rc::BadParams);
    }

    void printBufferIsBounded()
    {
        TKestrel drv;
        stations(drv, true, false, false);
        drv.StringForPrinting = QStringLiteral("line");
        // Goes five lines past the capacity: the held count stops at the limit, while the printed
        // count goes on to the limit plus 5.
        for (int i = 0; i < textprint::PrintBufferCapacity + 5; ++i)
            drv.PrintString();
        QCOMPARE(drv.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(int(drv.PrintBufferLineNumber), textprint::PrintBufferCapacity);
        QCOMPARE(int(drv.LineNumber), textprint::PrintBufferCapacity + 5);
        // The last valid index must still be readable after the overflow.
        drv.LineNumber = textprint::PrintBufferCapacity - 1;
        drv.PrintBufferFormat = 1;
        QCOMPARE(drv.ReadPrintBufferLine(), 0);
        QCOMPARE(drv.StringForPrinting.value(), QStringLiteral("line"));
    }

    void testRunKeepsThePrinterBusyUntilInterruptedOrOver()
    {
        TKestrel drv;
        // 100 is out of range and starts nothing, so the next call can begin a run of 2.
        drv.RunningPeriod = 100;
        QCOMPARE(drv.Test(), rc::BadParams);
        drv.RunningPeriod = 2;
        QCOMPARE(drv.Test(), 0);
        drv.StringForPrinting = QStringLiteral("x");
        // During the run both printing and waiting answer Busy at once and do not block until it
        // ends.
        QCOMPARE(drv.PrintString(), rc::Busy);
        QCOMPARE(drv.WaitForPrinting(), rc::Busy);
        QCOMPARE(drv.InterruptTest(), 0);
        QCOMPARE(drv.WaitForPrinting(), 0);
        // The run is already over, so there is nothing left to interrupt.
        QCOMPARE(drv.InterruptTest(), rc::Unsupported);

        // The register's clock ends the run.
        QCOMPARE(drv.Test(), 0);
        // Moving the clock 180 ahead puts it past the end of a run of 2 without any real waiting;
        // the next print finds the printer free.
        Control::setClockOffset(3 * 60);
        QCOMPARE(drv.PrintString(), 0);
        // The offset belongs to the emulator and not to this driver object, so it is put back.
        Control::setClockOffset(0);
    }

    void reportsPrintTheShiftsAccumulators()
    {
        TKestrel drv;
        Control::withDevice(emu::MainDevice, [](emu::Device &d) {
            // Amounts are in hundredths: 15050 + 50 = 15100, printed as 151.00, and the two calls
            // give the count 2.
            reports::addToShiftTotals(d, reports::Department, 1, 1, 15050);
            reports::addToShiftTotals(d, reports::Department, 1, 1, 50);
            reports::addToShiftTotals(d, reports::Cashier, 1, 30, 100);
        });
        QCOMPARE(drv.PrintDepartmentReport(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("ОТДЕЛ 1: 2 / 151.00")));
        QCOMPARE(drv.PrintCashierReport(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("КАССИР 30: 1 / 1.00")));
        QCOMPARE(drv.PrintReportWithoutCleaning(), 0);
        // The total stays at 151.00. The cashier's 1.00 is another view of the sales and is not
        // added to the departments' sum.
        QVERIFY(Control::printedLines().contains(QStringLiteral("ИТОГ: 151.00")));
        // Nothing was added to the hourly totals, so the report prints its "no data" line and
        // still succeeds.
        QCOMPARE(drv.PrintHourlyReport(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("НЕТ ДАННЫХ")));
    }

    // Z reports close the FN's shift and clear the totals; into the buffer they print nothing
    // until printed from it, and the buffer is bounded.
    void zReportsCloseTheShiftIntoAndFromTheBuffer()
    {
        TKestrel drv;
        // Writes an open shift straight into the FN's state, so a Z report can be tried again and
        // again without registering or selling.
        auto openShift = [] {
            kestrel::emu::fiscal::updateState([](kestrel::emu::fiscal::FnState &s) {
                s.life = kestrel::emu::fiscal::LifeConfigured | kestrel::emu::fiscal::LifeFiscalOpen;
                s.sessionState = 1;
            });
        };
        openShift();
        Control::withDevice(emu::MainDevice,
                            [](emu::Device &d) { reports::addToShiftTotals(d, reports::Department, 1, 2, 700); });
        QCOMPARE(drv.PrintZReportFromBuffer(), rc::Unsupported);
        QCOMPARE(drv.PrintZReportInBuffer(), 0);
        // The report went to the buffer, so the paper is empty, yet the shift is closed just as
        // after a printed one.
        QVERIFY(Control::printedLines().isEmpty());
        QCOMPARE(kestrel::emu::fiscal::state().sessionState, 0);
        QCOMPARE(drv.PrintZReportInBuffer(), kestrel::rc::FnWrongState); // the shift is closed already

        QCOMPARE(drv.PrintZReportFromBuffer(), 0);
        const QStringList printed = Control::printedLines();
        QVERIFY(printed.contains(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ")));
        QVERIFY(printed.contains(QStringLiteral("ИТОГ: 7.00")));
        // Printing takes the report out of the buffer, so a second attempt finds it empty, as
        // before the first report.
        QCOMPARE(drv.PrintZReportFromBuffer(), rc::Unsupported);

        // The totals were cleared by the Z report.
        Control::clearPaper();
        QCOMPARE(drv.PrintDepartmentReport(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("НЕТ ДАННЫХ")));

        // The buffer is empty at this point, so exactly its capacity of reports fits. Each one
        // closes the shift, hence the reopening in every pass.
        for (int i = 0; i < reports::ZBufferCapacity; ++i) {
            openShift();
            QCOMPARE(drv.PrintZReportInBuffer(), 0);
        }
        openShift();
        QCOMPARE(drv.PrintZReportInBuffer(), rc::PrintBufferFull);
        QCOMPARE(kestrel::emu::fiscal::state().sessionState, 1); // refused before the FN closed it
        // A full buffer stops just the buffered kind: a Z report printed directly needs no place
        // in it and can still close the shift.
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEmuTextPrint)
#include "tst_EmuTextPrint.moc"
