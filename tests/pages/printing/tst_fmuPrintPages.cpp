// The title, attribute, buffer and operations pages against the emulated register.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuTextPrint.h"
#include "pages/printing/fmuPrintAttribute.h"
#include "pages/printing/fmuPrintBuffer.h"
#include "pages/printing/fmuPrintHeader.h"
#include "pages/printing/fmuPrintOperations.h"
#include "shell/core/LongLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

// Prints count receipt lines "line 0".. after clearing the print buffer.
void fillBuffer(int count, bool cut = false)
{
    TKestrel drv;
    drv.ClearPrintBuffer();
    drv.UseReceiptRibbon = true;
    for (int i = 0; i < count; ++i) {
        drv.StringForPrinting = QStringLiteral("line %1").arg(i);
        drv.PrintString();
    }
    // The cut takes a place of its own in the buffer after the printed lines, so two lines and a
    // cut are read back as three entries.
    if (cut)
        drv.CutCheck();
}

} // namespace

class tst_fmuPrintPages : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void titleShowsTheThroughNumberOrNothing()
    {
        TfmPrintHeader page;
        QCOMPARE(page.edtDocumentName->text(), QStringLiteral("Заголовок документа"));
        page.seDocumentNumber->setValue(12);
        page.btnPrintDocumentTitle->click();
        // The number shown is the register's answer and not the 12 typed in; the typed number goes
        // onto the paper.
        QCOMPARE(page.edtOpenDocumentNumber->text(), QStringLiteral("1"));
        QVERIFY(Control::printedLines().contains(QStringLiteral("№ 12")));
        // The edit still holds "1" from the good call. After the failure it must be empty, so that
        // an old number is not taken for the answer to this call.
        Control::injectResult(Op::PrintDocumentTitle, rc::Busy);
        page.btnPrintDocumentTitle->click();
        QVERIFY(page.edtOpenDocumentNumber->text().isEmpty());

        // With the paper cleared, the last paper line below can come from finishing the document
        // alone.
        Control::clearPaper();
        page.chkFinishDocumentMode->setChecked(false);
        page.btnFinishDocument->click();
        QCOMPARE(int(Driver().FinishDocumentMode), 0);
        QCOMPARE(Control::paper().last().kind, kestrel::emu::PaperLine::Cut);
        page.btnPrintCliche->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
    }

    // Exactly 256 calls, numbers 0..255 with the value " ", even when every one fails.
    void printAttributesMakes256Calls_data()
    {
        QTest::addColumn<bool>("allFail");
        QTest::newRow("register answers") << false;
        QTest::newRow("every call fails") << true;
    }
    void printAttributesMakes256Calls()
    {
        QFETCH(bool, allFail);
        TfmPrintAttribute page;
        // Exactly as many failures as expected calls. One call fewer would leave an injection
        // behind, which the takeInjected() check below would find.
        if (allFail)
            Control::injectResult(Op::PrintAttribute, rc::Busy, 256);
        Control::clearCalls();
        page.btnPrintAttributes->click();
        const auto calls = Control::calls(Op::PrintAttribute);
        QCOMPARE(calls.size(), 256);
        int refused = 0;
        for (const auto &call : calls)
            refused += call.code != 0;
        // The register knows a few numbers only; injected failures refuse them all.
        if (allFail)
            QCOMPARE(refused, 256);
        else
            QVERIFY(refused > 0 && refused < 256);
        QVERIFY(!Control::takeInjected(Op::PrintAttribute));
        // The driver keeps the properties of the last call, so 255 shows that the loop ran to the
        // end of its range and did not stop at a refusal.
        QCOMPARE(int(Driver().AttributeNumber), 255);
        QCOMPARE(Driver().AttributeValue.value(), QStringLiteral(" "));

        // The injected failures are used up by now, so this single call reaches the register in
        // both data rows.
        page.seAttributeNumber->setValue(3);
        page.memAttribute->setPlainText(QStringLiteral("7701234567"));
        page.btnPrintAttribute->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("ИНН: 7701234567")));
    }

    void bufferCounts()
    {
        // The buffer is filled before the page is made, and the page reads it on request: two
        // lines stored, both already printed.
        fillBuffer(2);
        TfmPrintBuffer page;
        page.btnReadPrintBufferLineNumber->click();
        // The expected strings are written with a leading space that the replacement strips again;
        // the lines in the memo have none.
        QCOMPARE(memoLines(page.Memo), (QStringList{QStringLiteral(" Количество строк в буфере печати : 2"),
                                                     QStringLiteral(" Количество напечатаных строк : 2")})
                                            .replaceInStrings(QRegularExpression(QStringLiteral("^ ")), QString()));
        // Buffer numbers start at 0, so 1 is the second line.
        page.seLineNumber->setValue(1);
        page.cbPrintBufferFormat->setCurrentIndex(1);
        page.btnReadPrintBufferLine->click();
        QCOMPARE(memoLines(page.Memo), QStringList{QStringLiteral("line 1")});
        page.seLineNumber->setValue(5);
        page.btnReadPrintBufferLine->click();
        QVERIFY(page.Memo->toPlainText().isEmpty());
        page.btnClearPrintBuffer->click();
        page.btnReadPrintBufferLineNumber->click();
        QVERIFY(memoLines(page.Memo).first().endsWith(QStringLiteral(": 0")));
    }

    void bufferLoop_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("stopAfter"); // lines read before "Прервать"; -1: never
        QTest::addColumn<bool>("failSecond");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << 0 << -1 << false << false << QStringList();
        QTest::newRow("three lines") << 3 << -1 << false << false
                                     << QStringList{"000: line 0", "001: line 1", "002: line 2"};
        // "Только текст": the cut's printer code is no text.
        QTest::newRow("a cut") << 2 << -1 << false << true << QStringList{"000: line 0", "001: line 1", "002: "};
        // The stop is pressed once one line is in the memo, and the loop ends before it reads
        // another.
        QTest::newRow("stopped") << 3 << 1 << false << false << QStringList{"000: line 0"};
        QTest::newRow("failure") << 3 << -1 << true << false << QStringList{"000: line 0"};
    }
    void bufferLoop()
    {
        QFETCH(int, lines);
        QFETCH(int, stopAfter);
        QFETCH(bool, failSecond);
        QFETCH(bool, cut);
        QFETCH(QStringList, expected);
        fillBuffer(lines, cut);
        TfmPrintBuffer page;
        page.cbPrintBufferFormat->setCurrentIndex(1);
        // The click below returns when the whole loop has ended, so the test can step in just
        // through events handled while the loop runs. An interval of 0 makes the timer fire at
        // each such chance.
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, &page, [&] {
            const int read = memoLines(page.Memo).size();
            // The number of memo lines serves as the count of finished reads. -1 turns the stop
            // off, so an empty memo does not trigger it.
            if (stopAfter >= 0 && read == stopAfter)
                page.btnStop->click();
            // One line is in, so the next read is the second. The timer may fire more than once at
            // this count and inject again; clearInjections() at the end removes what is left over.
            if (failSecond && read == 1)
                Control::injectResult(Op::ReadPrintBufferLine, rc::BadParams);
        });
        timer.start();
        page.btnReadPrintBuffer->click();
        timer.stop();
        // Lines read before a stop or a failure stay in the memo.
        QCOMPARE(memoLines(page.Memo), expected);
        // The buttons and the loop flag must be back at rest however the loop ended: finished,
        // stopped, failed or with nothing to read.
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnReadPrintBuffer->isEnabled());
        QVERIFY(!TLongLoop::Running());
        Control::clearInjections();
    }

    // A long buffer opens at its first line, also when a read fails part-way.
    void wholeBufferOpensAtItsStart_data()
    {
        QTest::addColumn<bool>("failLate");
        QTest::newRow("every line") << false;
        QTest::newRow("failed part-way") << true;
    }
    void wholeBufferOpensAtItsStart()
    {
        QFETCH(bool, failLate);
        fillBuffer(40);
        TfmPrintBuffer page;
        // The window is small and really shown, because the memo's scroll range depends on its
        // laid-out size.
        page.resize(500, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, &page, [&] {
            // After 30 lines, numbers 0 to 29, the next read fails and the memo keeps those 30.
            if (failLate && memoLines(page.Memo).size() == 30)
                Control::injectResult(Op::ReadPrintBufferLine, rc::BadParams);
        });
        timer.start();
        page.btnReadPrintBuffer->click();
        timer.stop();
        QCOMPARE(memoLines(page.Memo).size(), failLate ? 30 : 40);
        // Lets pending layout and scroll events run, so that the bar is read in its final state.
        QApplication::processEvents();
        // Without a scroll range the value 0 below would hold by itself and prove nothing.
        QVERIFY(page.Memo->verticalScrollBar()->maximum() > 0);
        QCOMPARE(page.Memo->verticalScrollBar()->value(), 0);
        // The cursor must be at the start as well: one left at the end could pull the view down
        // again.
        QCOMPARE(page.Memo->textCursor().position(), 0);
        Control::clearInjections();
    }

    void operations()
    {
        TfmPrintOperations page;
        QCOMPARE(page.seStringQuantity->value(), 15);
        page.seStringQuantity->setValue(3);
        page.chbUseJournalRibbon2->setChecked(false);
        page.btnFeedDocument->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(Control::paper().last().kind, kestrel::emu::PaperLine::Feed);

        // The list index maps straight to the driver's flag: 1 gives true, 0 gives false. Both are
        // tried, so a value left from the first cut cannot pass for the second.
        page.cbCutType->setCurrentIndex(1);
        page.btnCutCheck->click();
        QVERIFY(Driver().CutType.value());
        page.cbCutType->setCurrentIndex(0);
        page.btnCutCheck->click();
        QVERIFY(!Driver().CutType.value());

        page.sePeriod->setValue(5);
        page.btnTest->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        // The order matters here: while the test started above runs, continuing the print is
        // answered with Busy, and after btnInterruptTest the same button succeeds.
        page.btnContinuePrint->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Busy);
        page.btnInterruptTest->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        page.btnContinuePrint->click();
        QCOMPARE(Driver().ResultCode.value(), 0);

        page.cbJrnOperationType->setCurrentIndex(1);
        page.btnJournalOperation->click();
        // The operation type is the list index itself, so the order of the entries in the combo
        // box must match the register's numbers.
        QCOMPARE(int(Driver().OperationType), 1);
        QCOMPARE(Driver().ResultCode.value(), 0);
    }
};

// The pages are widgets, so the generated main has to create a QApplication, which QTEST_MAIN does
// when Qt Widgets is in use.
QTEST_MAIN(tst_fmuPrintPages)
#include "tst_fmuPrintPages.moc"
