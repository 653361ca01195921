// The stop buttons ("Прервать") of every page with a loop: on only while their loop runs, so
// off after any other button of the page, and on while the loop they stop goes on.

#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuFNArchive.h"
#include "pages/fiscal/fmuTestMultiReceipt.h"
#include "pages/printing/fmuPrintBuffer.h"
#include "pages/printing/fmuPrintTest.h"
#include "pages/printing/fmuPrintText.h"
#include "pages/printing/fmuTestEncoding.h"
#include "pages/service/fmuCashTotalizer.h"
#include "pages/service/fmuConnectionTest.h"
#include "pages/service/fmuDBSession.h"
#include "pages/service/fmuFullStatus.h"
#include "pages/service/fmuReadDump.h"
#include "pages/service/fmuSDCard.h"
#include "pages/service/fmuWorkTotalizer.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Checks on each page that the stop button is enabled exactly when there is something to stop.
// newPage() builds a page from its caption with little work to do, and button() finds its buttons
// by object name, so the rows of both tests are plain strings that must follow any renaming of a
// tab or widget. One test lets the clicked action finish and looks at the button before and after;
// the other looks at it and presses it from inside the running loop. The numbered text made here
// sets how long the text loops run: 3 lines to finish quickly, 50 to be interrupted.
QString lines(int count)
{
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text << QStringLiteral("line %1").arg(i);
    return text.join(QLatin1Char('\n'));
}

// A page by its tab caption, its file dialogs answered with "cancelled".
std::unique_ptr<TPage> newPage(const QString &caption)
{
    // An empty path means the operator cancelled. A real dialog would block the click until
    // somebody closed it.
    const auto none = [](QWidget *) { return QString(); };
    if (caption == QStringLiteral("Текст")) {
        auto page = std::make_unique<TfmPrintText>();
        page->OpenDialog = none;
        page->Memo->setPlainText(lines(3));
        return page;
    }
    if (caption == QStringLiteral("Буфер"))
        return std::make_unique<TfmPrintBuffer>();
    if (caption == QStringLiteral("Кодировки")) {
        auto page = std::make_unique<TfmTestEncoding>();
        page->Memo->setPlainText(lines(3));
        return page;
    }
    if (caption == QStringLiteral("Тесты")) {
        auto page = std::make_unique<TfmPrintTest>();
        // Three prints let the loop end by itself within the click; onWhileItsLoopRuns() raises
        // the count.
        page->sePrintCount->setValue(3);
        return page;
    }
    if (caption == QStringLiteral("Денежные регистры"))
        return std::make_unique<TfmCashTotalizer>();
    if (caption == QStringLiteral("Операционные регистры"))
        return std::make_unique<TfmWorkTotalizer>();
    if (caption == QStringLiteral("Полное состояние"))
        return std::make_unique<TfmFullStatus>();
    if (caption == QStringLiteral("Контрольная лента"))
        return std::make_unique<TfmDBSession>();
    if (caption == QStringLiteral("SD-карта")) {
        auto page = std::make_unique<TfmSDCard>();
        page->OpenDialog = none;
        return page;
    }
    if (caption == QStringLiteral("Дамп")) {
        auto page = std::make_unique<TfmReadDump>();
        // Picks the entry by the device code stored as its data, so the order of the list does not
        // matter.
        page->cbDeviceCode->setCurrentIndex(page->cbDeviceCode->findData(7));
        return page;
    }
    if (caption == QStringLiteral("Архив ФН")) {
        auto page = std::make_unique<TfmFNArchive>();
        // This dialog also takes an int by reference, which is left as it came because the empty
        // path already cancels.
        page->ArchiveSaveDialog = [](QWidget *, const QString &, int &) { return QString(); };
        page->NotificationSaveDialog = [](QWidget *, const QString &) { return QString(); };
        return page;
    }
    if (caption == QStringLiteral("Тестовые чеки")) {
        auto page = std::make_unique<TfmTestMultiReceipt>();
        // One receipt with one operation is the shortest run the loop can make and still do its
        // work.
        page->seReceiptCount->setValue(1);
        page->seOperationCount->setValue(1);
        return page;
    }
    if (caption == QStringLiteral("Проверка связи"))
        return std::make_unique<TfmConnectionTest>();
    // A caption without a branch above gives null, and both tests check for it before using the
    // page.
    return nullptr;
}

QPushButton *button(TPage &page, const QString &name)
{
    // Searches all descendants by object name and returns null when no push button has that name.
    return page.findChild<QPushButton *>(name);
}

} // namespace

// The first test lets each action run to its end, the second breaks the loop off. Both expect the
// same final state: stop button off, starting button on.
class tst_StopButtons : public PageTest
{
    Q_OBJECT

    void finishing() override { kestrel::emu::Control::setLatency(0); }

private Q_SLOTS:
    void offAfterEveryOtherButton_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("other");
        // A page with two stop buttons has two entries with the same list of others, so "Тесты"
        // gives 2 x 2 = 4 rows: each of its stop buttons must be off after either print test, not
        // only after its own.
        const struct
        {
            const char *Caption;
            const char *Stop;
            QStringList Others;
        } pages[] = {
            {"Текст", "btnStop",
             {"btnPrintString", "btnPrintStringWithWrap", "btnPrintWideString", "btnPrintStringWithFont",
              "btnOpenNonfiscalDocument", "btnCloseNonFiscalDocument", "btnPrint"}},
            {"Буфер", "btnStop",
             {"btnReadPrintBufferLineNumber", "btnReadPrintBufferLine", "btnReadPrintBuffer", "btnClearPrintBuffer"}},
            {"Кодировки", "btnStop", {"btnPrint"}},
            {"Тесты", "btnStopSpeedPrintTest", {"btnSpeedPrintTest", "btnFontPrintTest"}},
            {"Тесты", "btnStopPrintWithLock", {"btnSpeedPrintTest", "btnFontPrintTest"}},
            {"Денежные регистры", "btnStop", {"btnReadCashRegs", "btnReadCashRegsEx", "btnFNCountersSync"}},
            {"Операционные регистры", "btnStop", {"btnReadAll"}},
            {"Полное состояние", "btnInterrupt", {"btnFullEcrStatus"}},
            {"Контрольная лента", "btnStopPrintKL", {"btnDBPrintKL", "btn1"}},
            {"SD-карта", "btnStop", {"btnFormatSDCard", "btnWriteLoader", "btnWriteFirmware"}},
            {"Дамп", "btnStop", {"btnDampRequest", "btnGetData", "btnInterruptDataStream", "btnStart"}},
            {"Архив ФН", "btnStop", {"btnReadLastDoc", "btnGetNotificationCount", "btnReadFNArchive", "btnSaveNotifications"}},
            {"Тестовые чеки", "btnStop", {"btnStart"}},
            {"Проверка связи", "btnStop", {"btnConnectionTest"}},
        };
        // Makes one row for each pair of stop button and other button. The row's name carries all
        // three parts, so a failure names the page and both buttons.
        for (const auto &p : pages)
            for (const QString &other : p.Others)
                QTest::addRow("%s/%s/%s", p.Caption, p.Stop, qPrintable(other))
                    << QString::fromUtf8(p.Caption) << QString::fromLatin1(p.Stop) << other;
    }

    void offAfterEveryOtherButton()
    {
        QFETCH(QString, caption);
        QFETCH(QString, stop);
        QFETCH(QString, other);
        std::unique_ptr<TPage> page = newPage(caption);
        QVERIFY(page);
        QPushButton *stopButton = button(*page, stop);
        QPushButton *otherButton = button(*page, other);
        QVERIFY(stopButton && otherButton);
        // Off on a fresh page as well; otherwise the check after the click could not tell a button
        // left on from one that was never off.
        QVERIFY(!stopButton->isEnabled());
        // A click on a disabled button does nothing, and the test would then pass without having
        // run the action.
        QVERIFY(otherButton->isEnabled());
        // Null for every page but the dump page, the one whose download goes on after the click
        // has returned.
        auto *dump = qobject_cast<TfmReadDump *>(page.get());
        std::unique_ptr<QSignalSpy> downloaded;
        // Created before the click, since a spy records only the signals emitted after it is
        // connected.
        if (dump)
            downloaded = std::make_unique<QSignalSpy>(dump, &TfmReadDump::completed);
        // For a loop on the GUI thread the click returns when the loop has ended, so the state can
        // be checked at once.
        otherButton->click();
        // A download on the worker ends later than its click.
        if (dump && other == QLatin1String("btnStart"))
            QVERIFY(downloaded->wait(20000));
        QVERIFY(!stopButton->isEnabled());
        // The clicked button must be on again too, or the action could not be repeated.
        QVERIFY(otherButton->isEnabled());
    }

    // While its loop runs the stop button is on, and stops it.
    void onWhileItsLoopRuns_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::newRow("Текст") << QStringLiteral("Текст") << QStringLiteral("btnPrint") << QStringLiteral("btnStop");
        QTest::newRow("Кодировки") << QStringLiteral("Кодировки") << QStringLiteral("btnPrint") << QStringLiteral("btnStop");
        // Only the speed test is interrupted here; the stop button of the other test on this page
        // is covered by the rows above for its off state.
        QTest::newRow("Тесты") << QStringLiteral("Тесты") << QStringLiteral("btnSpeedPrintTest")
                               << QStringLiteral("btnStopSpeedPrintTest");
        QTest::newRow("Денежные регистры") << QStringLiteral("Денежные регистры") << QStringLiteral("btnReadCashRegs")
                                           << QStringLiteral("btnStop");
        QTest::newRow("Операционные регистры") << QStringLiteral("Операционные регистры")
                                               << QStringLiteral("btnReadAll") << QStringLiteral("btnStop");
        QTest::newRow("Полное состояние") << QStringLiteral("Полное состояние") << QStringLiteral("btnFullEcrStatus")
                                          << QStringLiteral("btnInterrupt");
    }

    void onWhileItsLoopRuns()
    {
        QFETCH(QString, caption);
        QFETCH(QString, start);
        QFETCH(QString, stop);
        std::unique_ptr<TPage> page = newPage(caption);
        QVERIFY(page);
        // newPage() gives three lines, which might be printed before the stop takes effect; fifty
        // leave the loop work to break off. The encoding page and the print test are lengthened
        // likewise.
        if (auto *text = qobject_cast<TfmPrintText *>(page.get()))
            text->Memo->setPlainText(lines(50));
        if (auto *encoding = qobject_cast<TfmTestEncoding *>(page.get()))
            encoding->Memo->setPlainText(lines(50));
        if (auto *test = qobject_cast<TfmPrintTest *>(page.get()))
            test->sePrintCount->setValue(50);
        QPushButton *stopButton = button(*page, stop);
        // The first messages the loop lets run: the button is on, and is pressed.
        bool onInLoop = false;
        // Posted before the start click, a zero timer can fire only when messages are processed,
        // which first happens inside the loop. The page is its context object, so if the loop
        // never processed messages the pending call would go away with the page and not touch the
        // locals it refers to.
        QTimer::singleShot(0, page.get(), [&] {
            // Read before the press, because pressing may already turn the button off.
            onInLoop = stopButton->isEnabled();
            stopButton->click();
        });
        // Returns once the loop has ended, stopped by the timer's press or run out.
        button(*page, start)->click();
        // Stays false in two cases: the stop button was off during the loop, or the loop processed
        // no messages and the timer never fired.
        QVERIFY(onInLoop);
        QVERIFY(!stopButton->isEnabled());
        QVERIFY(button(*page, start)->isEnabled());
    }
};

QTEST_MAIN(tst_StopButtons)
#include "tst_StopButtons.moc"
