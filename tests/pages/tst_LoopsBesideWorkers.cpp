// A page's long loop on the GUI thread and another page's driver worker at the same time: the
// loop lets the driver go while it processes messages, so both go on, and a worker page can be
// stopped and started again from within the loop.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/DriverDialogs.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDumps.h"
#include "pages/fiscal/fmuTestMultiReceipt.h"
#include "pages/printing/fmuPrintText.h"
#include "pages/service/fmuCashTotalizer.h"
#include "pages/service/fmuCommand.h"
#include "pages/service/fmuConnectionTest.h"
#include "pages/service/fmuDeviceStatus.h"
#include "pages/service/fmuFullStatus.h"
#include "pages/service/fmuReadDump.h"
#include "pages/service/fmuTable.h"
#include "shell/main/fmuMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

namespace {

// The text page with a long text: its print loop runs until stopped.
void fillText(TfmPrintText &page)
{
    QStringList text;
    for (int i = 1; i <= 20000; ++i)
        text << QStringLiteral("line %1").arg(i);
    page.Memo->setPlainText(text.join(QLatin1Char('\n')));
}

// A page whose button starts a GUI loop that processes messages between its steps.
std::unique_ptr<TPage> newLoopPage(const QString &caption)
{
    if (caption == QStringLiteral("Текст")) {
        auto page = std::make_unique<TfmPrintText>();
        fillText(*page);
        return page;
    }
    if (caption == QStringLiteral("Полное состояние"))
        return std::make_unique<TfmFullStatus>();
    if (caption == QStringLiteral("Денежные регистры"))
        return std::make_unique<TfmCashTotalizer>();
    if (caption == QStringLiteral("Команда"))
        return std::make_unique<TfmCommand>();
    if (caption == QStringLiteral("Тестовые чеки")) {
        auto page = std::make_unique<TfmTestMultiReceipt>();
        page->seReceiptCount->setValue(3);
        page->seOperationCount->setValue(3);
        return page;
    }
    return nullptr;
}

// Runs Pass at every message pass of the loop Start begins until Pass returns true or 20 s
// have gone, then presses Stop. True when Pass ended it.
bool duringLoop(QPushButton *Start, QPushButton *Stop, const std::function<bool()> &Pass)
{
    bool done = false;
    QElapsedTimer clock;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, Stop, [&] {
        if (!done)
            done = Pass();
        if (done || clock.elapsed() > 20000) {
            timer.stop();
            Stop->click();
        }
    });
    clock.start();
    timer.start();
    Start->click();
    return done;
}

// Waits on the GUI thread, without processing messages, until the link test's worker has made
// Wanted more status queries or 10 s have gone; how many it made.
int linkTestSteps(int Wanted)
{
    const int before = int(Control::calls(Op::GetDeviceMetrics).size());
    QElapsedTimer clock;
    clock.start();
    while (int(Control::calls(Op::GetDeviceMetrics).size()) < before + Wanted && clock.elapsed() < 10000)
        QThread::yieldCurrentThread();
    return int(Control::calls(Op::GetDeviceMetrics).size()) - before;
}

} // namespace

class tst_LoopsBesideWorkers : public PageTest
{
    Q_OBJECT

    void finishing() override { Control::setLatency(0); }

private Q_SLOTS:
    // "Проверка связи" repeats its status query on its worker while a page's GUI loop runs: at the
    // loop's first message pass the worker goes on, and the loop goes on after it.
    void guiLoopAndWorkerBothAdvance_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop"); // empty: the loop runs to its end
        QTest::addColumn<int>("loopOp");
        QTest::newRow("Текст") << QStringLiteral("Текст") << QStringLiteral("btnPrint") << QStringLiteral("btnStop")
                               << int(Op::PrintStringWithFont);
        QTest::newRow("Полное состояние") << QStringLiteral("Полное состояние") << QStringLiteral("btnFullEcrStatus")
                                          << QStringLiteral("btnInterrupt") << int(Op::GetECRStatus);
        QTest::newRow("Денежные регистры") << QStringLiteral("Денежные регистры") << QStringLiteral("btnReadCashRegs")
                                           << QStringLiteral("btnStop") << int(Op::GetCashReg);
        QTest::newRow("Команда") << QStringLiteral("Команда") << QStringLiteral("btnUnsupportedCommands") << QString()
                                 << int(Op::ExchangeBytes);
        QTest::newRow("Тестовые чеки") << QStringLiteral("Тестовые чеки") << QStringLiteral("btnStart")
                                       << QStringLiteral("btnStop") << int(Op::FNOperation);
    }

    void guiLoopAndWorkerBothAdvance()
    {
        QFETCH(QString, caption);
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(int, loopOp);
        registerAndOpenShift(Driver());
        std::unique_ptr<TPage> page = newLoopPage(caption);
        QVERIFY(page);
        TfmConnectionTest link;
        link.btnStart->click();
        QTRY_VERIFY(!Control::calls(Op::GetDeviceMetrics).isEmpty());
        int workerSteps = -1;
        int loopCallsAtPass = -1;
        QTimer::singleShot(0, page.get(), [&] {
            // Inside the loop's message pass: the worker is free to go on.
            workerSteps = linkTestSteps(3);
            loopCallsAtPass = int(Control::calls(Op(loopOp)).size());
            // And the loop goes on after it, until stopped.
            if (!stop.isEmpty()) {
                QPushButton *stopButton = page->findChild<QPushButton *>(stop);
                QTimer::singleShot(0, stopButton, &QPushButton::click);
            }
        });
        page->findChild<QPushButton *>(start)->click();
        link.btnStop->click();
        QTRY_VERIFY(link.btnStart->isEnabled());
        QVERIFY2(workerSteps >= 3, qPrintable(QStringLiteral("%1 worker steps").arg(workerSteps)));
        QVERIFY(loopCallsAtPass >= 0);
        QVERIFY(int(Control::calls(Op(loopOp)).size()) > loopCallsAtPass);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // The driver's own dialogs, opened from a page or the main window while "Проверка связи"
    // runs: the link test's worker goes on while the dialog waits for the operator.
    void workerGoesOnWhileDriverDialogIsUp_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Таблицы...") << QStringLiteral("btnTables");
        QTest::newRow("Редактирование таблиц...") << QStringLiteral("btnShowTablesDlg");
        QTest::newRow("Настройка свойств") << QStringLiteral("btnProperties");
    }
    void workerGoesOnWhileDriverDialogIsUp()
    {
        QFETCH(QString, button);
        kestrel::installDialogs();
        std::unique_ptr<QWidget> owner;
        if (button == QLatin1String("btnTables"))
            owner = std::make_unique<TfmDeviceStatus>();
        else if (button == QLatin1String("btnShowTablesDlg"))
            owner = std::make_unique<TfmTable>();
        else
            owner = std::make_unique<TfmMain>();
        TfmConnectionTest link;
        link.btnStart->click();
        QTRY_VERIFY(!Control::calls(Op::GetDeviceMetrics).isEmpty());
        int workerSteps = -1;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, owner.get(), [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer.stop();
            workerSteps = linkTestSteps(3);
            dialog->reject();
        });
        timer.start();
        owner->findChild<QPushButton *>(button)->click();
        timer.stop();
        link.btnStop->click();
        QTRY_VERIFY(link.btnStart->isEnabled());
        kestrel::setTablesDialog({});
        kestrel::setPropertiesDialog({});
        QVERIFY2(workerSteps >= 3, qPrintable(QStringLiteral("%1 worker steps").arg(workerSteps)));
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // Stopped and started again while another page's loop runs, the download completes whole.
    void dumpRestartedDuringAnotherPagesLoopCompletes()
    {
        Control::setLatency(1);
        TfmReadDump dump;
        dump.cbDeviceCode->setCurrentIndex(dump.cbDeviceCode->findData(8));
        QSignalSpy completed(&dump, &TfmReadDump::completed);
        TfmPrintText text;
        fillText(text);
        dump.btnStart->click();
        bool restarted = false;
        const bool done = duringLoop(text.findChild<QPushButton *>(QStringLiteral("btnPrint")), text.btnStop, [&] {
            if (!restarted) {
                restarted = true;
                dump.btnStop->click();
                dump.btnStart->click();
            }
            return !completed.isEmpty();
        });
        Control::setLatency(0);
        QVERIFY(restarted);
        QVERIFY(m_env->boxes->shown.isEmpty());
        QVERIFY(done);
        QCOMPARE(completed.size(), 1);
        QVERIFY(dump.Dump() == kestrel::emu::dumps::image(8, kestrel::emu::MainDevice));
        QVERIFY(dump.btnStart->isEnabled());
        QVERIFY(!Control::printedLines().isEmpty());
    }
};

QTEST_MAIN(tst_LoopsBesideWorkers)
#include "tst_LoopsBesideWorkers.moc"
