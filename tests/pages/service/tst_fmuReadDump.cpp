// The dump page and its viewer against the emulated register: block by block, the download
// on the worker (whole, failing at a block, stopped, restarted at once), saving, the viewer's
// table and its compare, and an updated firmware dumped back.

#include "support/FirmwareFiles.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDumps.h"
#include "pages/service/core/ServiceTools.h"
#include "pages/service/fmuDump.h"
#include "pages/service/fmuReadDump.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;
namespace dumps = kestrel::emu::dumps;

namespace {

// The emulator's own image of the main device, used as the expected bytes throughout.
QByteArray imageOf(int code) { return dumps::image(code, kestrel::emu::MainDevice); }

// Goes by the device code stored with the entry, not by its row. A code missing from the list
// gives row -1, which clears the selection.
void selectDevice(TfmReadDump &page, int code) { page.cbDeviceCode->setCurrentIndex(page.cbDeviceCode->findData(code)); }

// Returns a marker instead of an empty array when the file cannot be opened. Otherwise a file that
// was never written would pass as the saved copy of an empty dump.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
}

} // namespace

// The temporary directory is shared by all tests of the class, so file names carry the device code
// or the size to keep them apart.
class tst_fmuReadDump : public PageTest
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Starts a download and waits for its completion.
    static bool download(TfmReadDump &page)
    {
        // The spy is connected before the click, so it listens when the worker starts. The wait
        // runs the event loop in which the completion arrives, and gives false if 20 seconds pass
        // without it.
        QSignalSpy done(&page, &TfmReadDump::completed);
        page.btnStart->click();
        return done.wait(20000);
    }

    // A planted failure lives in the emulator and not in the page. Clearing it here keeps it from
    // reaching the next test, even when the test that set it stopped at a failed check.
    void finishing() override { dumps::setFailure(0, 0, kestrel::emu::MainDevice); }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(8));
        auto *page = fm.Pages()->PageByClass<TfmReadDump>();
        QVERIFY(group && page);
        QVERIFY(group->isAncestorOf(page));
        QCOMPARE(page->windowTitle(), QStringLiteral("Дамп"));
        QCOMPARE(page->cbDeviceCode->count(), 12);
        QCOMPARE(page->cbDeviceCode->currentData().toInt(), 0);
        // Row 11 is the last of the 12 entries, so this fixes the end of the list, as the line
        // above fixes its beginning.
        QCOMPARE(page->cbDeviceCode->itemData(11).toInt(), 134);
        QVERIFY(!page->btnStop->isEnabled());
        // The page is never shown, and isVisible would be false for any of its children. isHidden
        // tells whether the bar was hidden on purpose.
        QVERIFY(page->ProgressBar->isHidden());
    }

    void blockByBlock()
    {
        TfmReadDump page;
        selectDevice(page, 134); // 1044 bytes: the last block holds 20
        clickButton(page, "btnDampRequest");
        // 1044 bytes in blocks of 64 make 16 full blocks, 1024 bytes, and a last one of 20, so 17.
        QCOMPARE(page.edtBlockCount->text(), QStringLiteral("17"));
        const QByteArray image = imageOf(134);
        // Each click moves on to the next block by itself: the first reads block 0 and the
        // seventeenth block 16.
        for (int i = 0; i < 17; ++i)
            clickButton(page, "btnGetData");
        QCOMPARE(page.edtBlockNumber->text(), QStringLiteral("16"));
        // The memo holds the latest block alone. Its 20 bytes take two lines, 16 bytes and 4, and
        // each byte takes three characters, so the last line is 12 long.
        QCOMPARE(memoLines(page.Memo), DumpBlockLines(image.mid(16 * 64)));
        QCOMPARE(memoLines(page.Memo).size(), 2);
        QCOMPARE(memoLines(page.Memo).last().size(), 4 * 3);
        // Past the end: the number is cleared, the memo is empty.
        clickButton(page, "btnGetData");
        QCOMPARE(page.edtBlockNumber->text(), QString());
        QVERIFY(page.Memo->toPlainText().isEmpty());
        clickButton(page, "btnInterruptDataStream");
        // The button sends the command once, also after the last block was read.
        QCOMPARE(Control::calls(Op::InterruptDataStream).size(), 1);
        // A device the register lacks clears the count.
        selectDevice(page, 0);
        // The count still shows 17 from the device before, so an empty field proves that the
        // refusal cleared it.
        clickButton(page, "btnDampRequest");
        QCOMPARE(page.edtBlockCount->text(), QString());
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void fullDownloadIsByteExact_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("RAM") << 7;
        QTest::newRow("program memory") << 6;
        QTest::newRow("non-volatile memory") << 4;
    }
    void fullDownloadIsByteExact()
    {
        QFETCH(int, code);
        TfmReadDump page;
        selectDevice(page, code);
        QVERIFY(download(page));
        const QByteArray image = imageOf(code);
        // The sizes are compared first because a wrong length then shows as two numbers. The
        // contents go through QVERIFY, which does not print the bytes.
        QCOMPARE(page.Dump().size(), image.size());
        QVERIFY(page.Dump() == image);
        // Makes sure the image holds bytes above 0x7F, which a detour through text would damage;
        // without them the exact comparison would prove less. Device 4 is exempt from this.
        QVERIFY(code == 4 || (page.Dump().contains('\x98') && page.Dump().contains('\xFF') && page.Dump().contains('\x80')));
        // A whole download closes the stream once. A download that fails at a block sends no such
        // command, as a later test checks.
        QCOMPARE(Control::calls(Op::InterruptDataStream).size(), 1);
        QVERIFY(m_env->boxes->shown.isEmpty());
        QVERIFY(page.btnStart->isEnabled());
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.ProgressBar->isHidden());
        QVERIFY(page.lblCount->isHidden());

        // Saved exactly, replacing what the file held.
        const QString path = m_dir.filePath(QStringLiteral("dump%1.bin").arg(code));
        QFile old(path);
        // The file starts with 100000 other bytes. Where the dump is shorter, a save that did not
        // truncate would leave a tail of them and fail the comparison.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(100000, 'x')) == 100000);
        old.close();
        page.SaveDialog = [path](QWidget *) { return path; };
        clickButton(page, "btnSaveDump");
        QCOMPARE(readFile(path), image);
    }

    void viewShowsTheDumpModally()
    {
        TfmReadDump page;
        selectDevice(page, 134);
        QVERIFY(download(page));
        // Stays -1 if no viewer appears, and then the row check after the click fails.
        int rows = -1;
        QString lastOffset;
        // The click does not return while the modal viewer is open, so its contents have to be
        // read from inside its event loop. The timer is set before the click and fires there;
        // reject closes the viewer and lets the click return.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TfmDump *>(QApplication::activeModalWidget());
            if (dlg) {
                rows = dlg->Grid->model()->rowCount();
                lastOffset = dlg->Grid->model()->index(rows - 1, 0).data().toString();
                dlg->reject();
            }
        });
        clickButton(page, "btnViewData");
        QCOMPARE(rows, 66); // 1044 bytes
        // Row 65 starts at byte 65 * 16 = 1040, which is 410 in hexadecimal, padded to six digits.
        QCOMPARE(lastOffset, QStringLiteral("000410"));
    }

    void failedBlockKeepsThePartialDump()
    {
        // The failure is set for block 3, so blocks 0, 1 and 2 arrive and are kept as the partial
        // dump.
        dumps::setFailure(3, rc::BadParams, kestrel::emu::MainDevice);
        TfmReadDump page;
        selectDevice(page, 7);
        // The completion is signalled for a failed download too, so waiting for it does not tell
        // success from failure.
        QVERIFY(download(page));
        QCOMPARE(page.Dump(), imageOf(7).left(3 * dumps::BlockSize));
        QCOMPARE(m_env->boxes->shown.size(), 1);
        const MessageRequest box = m_env->boxes->shown.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        // The code 51 is rc::BadParams. The text ends with LF and then CR, in this order, and is
        // compared exactly.
        QCOMPARE(box.text, QStringLiteral("Ошибка 51: ") + rc::text(51) + QStringLiteral("\n\r"));
        // The stream is left as it is.
        QVERIFY(Control::calls(Op::InterruptDataStream).isEmpty());
        QVERIFY(page.btnStart->isEnabled());
    }

    void stopInterruptsWithoutABox()
    {
        // Slows the register's answers, so the download is still under way when the stop is
        // pressed.
        Control::setLatency(2);
        TfmReadDump page;
        selectDevice(page, 8);
        QSignalSpy done(&page, &TfmReadDump::completed);
        page.btnStart->click();
        QVERIFY(page.btnStop->isEnabled());
        QVERIFY(!page.btnStart->isEnabled());
        page.btnStop->click();
        // The buttons change over at once, before the worker has ended; the completion is waited
        // for only afterwards. Start is therefore usable while the old run is still finishing.
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnStart->isEnabled());
        QVERIFY(done.wait(20000));
        Control::setLatency(0);
        const QByteArray dump = page.Dump();
        QVERIFY(dump.size() < imageOf(8).size());
        // Where the stop takes hold depends on timing, so no size is fixed: whatever arrived must
        // be an unbroken beginning of the image and shorter than the whole.
        QCOMPARE(dump, imageOf(8).left(dump.size()));
        QCOMPARE(Control::calls(Op::InterruptDataStream).size(), 1);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void restartRightAfterStopGivesACorrectDump()
    {
        Control::setLatency(2);
        TfmReadDump page;
        selectDevice(page, 8);
        QSignalSpy done(&page, &TfmReadDump::completed);
        page.btnStart->click();
        page.btnStop->click();
        // Pressed with no event loop in between, so the first run's end has not been handled yet
        // when the second run begins.
        page.btnStart->click();
        Control::setLatency(0);
        QVERIFY(done.wait(20000));
        // Only the second run completes; the first one's end is ignored.
        QTRY_COMPARE_WITH_TIMEOUT(page.Dump().size(), imageOf(8).size(), 20000);
        // Blocks of the first run mixed into the second would show here, even if the size came out
        // right.
        QVERIFY(page.Dump() == imageOf(8));
        // The first run's end was queued before the second one's: nothing more is pending.
        QCoreApplication::processEvents();
        // Two starts but one completion: the signal belongs to the current run and not to each
        // worker.
        QCOMPARE(done.size(), 1);
        QVERIFY(page.btnStart->isEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // Stopped, then started again with a dump request the register refuses: the page is idle,
    // without the stopped download's count or progress.
    void failedRestartLeavesNoStaleProgress()
    {
        Control::setLatency(2);
        TfmReadDump page;
        selectDevice(page, 8);
        QSignalSpy done(&page, &TfmReadDump::completed);
        page.btnStart->click();
        // Shows that the label was really visible during the first run, so finding it hidden later
        // means it was taken down.
        QVERIFY(!page.lblCount->isHidden());
        page.btnStop->click();
        // Injected between the two starts: the first request had been accepted, and the refusal is
        // for the second.
        Control::injectResult(Op::DampRequest, rc::BadParams);
        page.btnStart->click();
        Control::setLatency(0);
        QCOMPARE(EmulatorFixture::lastCallCode(), int(rc::BadParams));
        // The stopped run's end, queued meanwhile, is not the page's to show.
        QCoreApplication::processEvents();
        QVERIFY(page.lblCount->isHidden());
        QVERIFY(page.ProgressBar->isHidden());
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnStart->isEnabled());
        // Neither run reports a completion. The stopped one has been replaced, and the refused one
        // never got as far as a download.
        QVERIFY(done.isEmpty());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void destroyingThePageStopsTheWorker()
    {
        Control::setLatency(2);
        {
            // The inner scope destroys the page with the download still running, so its destructor
            // has to end the worker.
            TfmReadDump page;
            selectDevice(page, 8);
            page.btnStart->click();
        }
        Control::setLatency(0);
        // The worker ended with the page: the driver is free for the next call.
        QCOMPARE(Driver().GetECRStatus(), 0);
    }

    void viewer_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        // Rows are the size divided by 16 and rounded up, but at least one: 16 bytes fill one row,
        // 17 need a second, and an empty dump still shows a row.
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("16 bytes") << 16 << 1;
        QTest::newRow("17 bytes") << 17 << 2;
    }
    void viewer()
    {
        QFETCH(int, size);
        QFETCH(int, rows);
        const QByteArray dump = imageOf(7).left(size);
        TfmDump dlg;
        dlg.SetDump(dump);
        QCOMPARE(dlg.Grid->model()->rowCount(), rows);
        // One column for the offset and 16 for the bytes of the row.
        QCOMPARE(dlg.Grid->model()->columnCount(), 17);
        // The offset of the last row, in hexadecimal with six digits: for 17 bytes it is row 1 and
        // reads 000010.
        QCOMPARE(dlg.Grid->model()->index(rows - 1, 0).data().toString(), QStringLiteral("%1").arg((rows - 1) * 16, 6, 16, QLatin1Char('0')));
        QCOMPARE(dlg.Grid->columnWidth(0), 60);

        // Saved and compared as the same bytes.
        const QString path = m_dir.filePath(QStringLiteral("viewer%1.bin").arg(size));
        dlg.SaveDialog = [path](QWidget *) { return path; };
        dlg.btnSave->click();
        QCOMPARE(readFile(path), dump);
        dlg.OpenDialog = [path](QWidget *) { return path; };
        dlg.btnCompare->click();
        // The box list grows during the test, so the latest box is the one to look at.
        QCOMPARE(m_env->boxes->shown.last().text, QStringLiteral("Прошивка совпадает с эталонной."));
        QFile f(path);
        // One byte more makes the file begin with the whole dump and yet differ. A compare that
        // stopped at the dump's end would call them equal, above all for the empty dump.
        QVERIFY(f.open(QIODevice::Append) && f.write("\x98") == 1);
        f.close();
        dlg.btnCompare->click();
        QCOMPARE(m_env->boxes->shown.last().text, QStringLiteral("Прошивка не совпадает с эталонной."));
        QCOMPARE(m_env->boxes->shown.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void updatedFirmwareDumpsBack()
    {
        QByteArray payload(3000, '\0');
        // The values run downwards in steps of 7: 0xFF, 0xF8, 0xF1 and so on. As 7 and 256 share
        // no factor, every byte value occurs within the first 256 positions.
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = char(0xFF - (i * 7) % 256);
        // Program memory keeps the firmware file whole.
        const QByteArray image = firmwareFileOf(payload);
        const QString fw = m_dir.filePath(QStringLiteral("firmware.bin"));
        QFile f(fw);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(image) == image.size());
        // Closed before the driver reads the file, so no byte is still waiting in the buffer.
        f.close();
        Control::setProfile(QStringLiteral("usb"));
        {
            TDriver &drv = Driver();
            drv.UpdateFirmwareMethod = 0;
            drv.FileName = fw;
            QCOMPARE(drv.UpdateFirmware(), 0);
            // The emulator's clock is put an hour ahead, so the update is found finished without
            // real waiting. The status must be read after this.
            Control::setClockOffset(3600);
            QCOMPARE(int(drv.UpdateFirmwareStatus), 2);
        }
        TfmReadDump page;
        selectDevice(page, 6);
        QVERIFY(download(page));
        // The dump equals the file as a whole, so the comparison is with the image and not with
        // the bare payload.
        QVERIFY(page.Dump() == image);
        TfmDump dlg;
        dlg.SetDump(page.Dump());
        dlg.OpenDialog = [fw](QWidget *) { return fw; };
        dlg.btnCompare->click();
        QCOMPARE(m_env->boxes->shown.last().text, QStringLiteral("Прошивка совпадает с эталонной."));
    }
};

QTEST_MAIN(tst_fmuReadDump)
#include "tst_fmuReadDump.moc"
