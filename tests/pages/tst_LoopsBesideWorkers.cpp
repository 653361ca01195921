// A page's long loop on the GUI thread and another page's driver worker at the same time: the
// loop lets the driver go while it processes messages, so both go on, and a worker page can be
// stopped and started again from within the loop.

#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDumps.h"
#include "pages/printing/fmuPrintText.h"
#include "pages/service/fmuConnectionTest.h"
#include "pages/service/fmuReadDump.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalSpy>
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

} // namespace

class tst_LoopsBesideWorkers : public PageTest
{
    Q_OBJECT

    void finishing() override { Control::setLatency(0); }

private Q_SLOTS:
    // "Проверка связи" repeats its status query on its worker while "Текст" prints line by line.
    void guiLoopAndWorkerBothAdvance()
    {
        TfmConnectionTest link;
        TfmPrintText text;
        fillText(text);
        link.btnStart->click();
        QTRY_VERIFY(!Control::calls(Op::GetDeviceMetrics).isEmpty());
        int queriesAtStart = -1;
        int queries = 0;
        int printed = 0;
        const bool both = duringLoop(text.findChild<QPushButton *>(QStringLiteral("btnPrint")), text.btnStop, [&] {
            queries = int(Control::calls(Op::GetDeviceMetrics).size());
            if (queriesAtStart < 0)
                queriesAtStart = queries;
            printed = int(Control::printedLines().size());
            return queries >= queriesAtStart + 10 && printed >= 10;
        });
        link.btnStop->click();
        QTRY_VERIFY(link.btnStart->isEnabled());
        QVERIFY2(both, qPrintable(QStringLiteral("%1 queries, %2 lines while printing").arg(queries - queriesAtStart).arg(printed)));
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
