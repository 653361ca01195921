// The FN archive page against the emulated register: the archive read out and saved by the
// driver, and the notifications exported to their file and confirmed.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "common/Checksums.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFnNotify.h"
#include "pages/fiscal/core/FNArchiveUtils.h"
#include "pages/fiscal/fmuFNArchive.h"
#include "shell/core/untDriver.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using kestrel::emu::Control;
namespace notify = kestrel::emu::notify;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison of
// its contents fails in the test itself rather than here.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads four bytes as a little-endian number: 05 00 00 00 gives 5. There is no bounds check, so b
// must hold at least at + 4 bytes. The quint8 casts stop a byte from 0x80 up being sign-extended
// over the others, and the top byte is widened to quint32 so that shifting it by 24 stays within
// an unsigned type.
qint32 le32(const QByteArray &b, int at)
{
    return qint32(quint8(b[at]) | quint8(b[at + 1]) << 8 | quint8(b[at + 2]) << 16 | quint32(quint8(b[at + 3])) << 24);
}

} // namespace

// The tests replace the page's two save dialogs with lambdas, press the real buttons, and then
// judge the outcome from three sides: the call log of the emulated register, the message boxes
// recorded in m_env, and the files under m_env's path.
class tst_fmuFNArchive : public PageTest
{
    Q_OBJECT

    QStringList shownTexts() const
    {
        // The texts keep the order in which the boxes appeared. Tests compare the whole list, so
        // an additional box fails them as surely as a missing one.
        QStringList r;
        for (const auto &m : m_env->boxes->shown)
            r << m.text;
        return r;
    }

    // The two table values come back in the results: the first in the file names the page
    // proposes, the second inside the exported notification file. Changing one here means changing
    // those expectations too.
    void started() override
    {
        Control::clearCalls();
        Control::setTableValue(18, 1, 4, QStringLiteral("9999078900012345"));
        Control::setTableValue(18, 1, 3, QStringLiteral("0000000001"));
    }

    // Registered, with an open shift: documents 1 and 2, then `more` shift reports.
    void seedDocuments(int more)
    {
        // With more = 6 the archive ends at document 8. A QCOMPARE that fails in this helper
        // returns from the helper alone, so the calling test still runs on after the failure is
        // recorded.
        registerAndOpenShift(Driver());
        for (int i = 0; i < more; ++i)
            QCOMPARE(Driver().FNBuildCalculationStateReport(), 0);
    }

    // Confirms the oldest queued notification as a reader would.
    void confirmOldest()
    {
        // The checksum covers the notification without its bytes 2 and 3, so for 10 bytes of data
        // 8 are summed. The queue must not be empty, since first() needs an element.
        TDriver &drv = Driver();
        const quint32 n = notify::queued().first();
        const QByteArray d = notify::data(n);
        drv.NotificationNumber = int(n);
        drv.CheckSum = Crc16Msb(d.left(2) + d.mid(4));
        QCOMPARE(drv.FNConfirmNotificationRead(), 0);
    }

private Q_SLOTS:
    // The name column is the file expected on disk, extension included. The second row has the
    // user choose "b.txt", and the page still appends ".txt", giving "b.txt.txt".
    void archiveRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        QTest::newRow("one document") << 5 << 5 << 0 << "a.crpt";
        QTest::newRow("eight, text, name with .txt") << 1 << 8 << 1 << "b.txt.txt";
    }
    void archiveRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, filter);
        QFETCH(QString, name);
        // Two documents from the registration and shift opening plus six reports make eight, just
        // enough for the 1 to 8 row.
        seedDocuments(6);
        TfmFNArchive page;
        page.seFirstDocumentNumber->setValue(first);
        page.seLastDocumentNumber->setValue(last);
        QString proposed;
        // Answers for the user: it keeps the proposed name, reports the chosen filter through
        // index and returns the path without the extension. chopped() takes off ".txt" (4
        // characters) for filter 1 and ".crpt" (5) for filter 0, which leaves the page to add it
        // back.
        page.ArchiveSaveDialog = [&](QWidget *, const QString &def, int &index) {
            proposed = def;
            index = filter;
            return m_env->path() + QLatin1Char('/') + name.chopped(filter == 1 ? 4 : 5);
        };
        // Cleared after the seeding so that the count below covers the button's own reads.
        Control::clearCalls();
        clickButton(page, "btnReadFNArchive");
        QCOMPARE(proposed, GetDefaultFileName(QStringLiteral("9999078900012345"), first, last));
        // The range is inclusive and takes one read per document: 5 to 5 is one read, 1 to 8 is
        // eight.
        QCOMPARE(Control::calls(kestrel::Op::FNReadArchiveItem).size(), last - first + 1);
        QCOMPARE(page.lblPercent->text(), QStringLiteral("100%"));
        QVERIFY(QFile::exists(m_env->path() + QLatin1Char('/') + name));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Файл успешно сохранен")});
        QVERIFY(!page.btnStop->isEnabled());
    }

    // The dialog is still asked although the range 10 to 8 is refused; the refusal shows as one
    // message and no archive item is read.
    void lastBelowFirst()
    {
        TfmFNArchive page;
        page.seFirstDocumentNumber->setValue(10);
        page.seLastDocumentNumber->setValue(8);
        bool asked = false;
        page.ArchiveSaveDialog = [&](QWidget *, const QString &, int &) {
            asked = true;
            return m_env->path() + QStringLiteral("/x");
        };
        clickButton(page, "btnReadFNArchive");
        QVERIFY(asked);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Номер последнего документа не может быть меньше номера первого документа")});
        QVERIFY(Control::calls(kestrel::Op::FNReadArchiveItem).isEmpty());
    }

    // A stopped read leaves nothing behind: no save call, no file and no message, and the Stop
    // button is off again.
    void stopSavesNothing()
    {
        seedDocuments(6);
        TfmFNArchive page;
        page.seLastDocumentNumber->setValue(8);
        page.ArchiveSaveDialog = [&](QWidget *, const QString &, int &index) {
            index = 0;
            return m_env->path() + QStringLiteral("/stopped");
        };
        // The click is queued before the read starts because clickButton comes back when the read
        // is over. The zero timer fires once the page lets events through during the read, which
        // is after the first of the eight documents, hence the single read expected below.
        QTimer::singleShot(0, &page, [&] { page.btnStop->click(); });
        Control::clearCalls();
        clickButton(page, "btnReadFNArchive");
        QCOMPARE(Control::calls(kestrel::Op::FNReadArchiveItem).size(), 1);
        QVERIFY(Control::calls(kestrel::Op::FNSaveArchive).isEmpty());
        QVERIFY(!QFile::exists(m_env->path() + QStringLiteral("/stopped.crpt")));
        QVERIFY(shownTexts().isEmpty());
        QVERIFY(!page.btnStop->isEnabled());
    }

    // Two seeded documents plus two reports put the last number at 4, and the button writes it
    // into the range's upper edit.
    void readLastDocument()
    {
        seedDocuments(2);
        TfmFNArchive page;
        clickButton(page, "btnReadLastDoc");
        QCOMPARE(page.seLastDocumentNumber->value(), 4);
    }

    // With an empty queue the export ends before the dialog and without a message.
    void noNotifications()
    {
        TfmFNArchive page;
        bool asked = false;
        page.NotificationSaveDialog = [&](QWidget *, const QString &) {
            asked = true;
            return QString();
        };
        clickButton(page, "btnSaveNotifications");
        QVERIFY(!asked);
        QVERIFY(shownTexts().isEmpty());
    }

    // All notifications: the file, then each confirmed; the edits follow the check box.
    void exportAll()
    {
        // The three payloads are 6, 7 and 8 bytes long, so against a block size of 3 their lengths
        // leave the remainders 0, 1 and 2, covering full and partial last blocks.
        notify::setBlockSize(3);
        for (int i = 0; i < 3; ++i)
            notify::seedNotification(QByteArray::fromHex("DEADBEEF80FF") + QByteArray(i, 'x'));
        TfmFNArchive page;
        QVERIFY(!page.edtFirstNotification->isEnabled());
        // The count button fills both edits even while the check box keeps them disabled.
        clickButton(page, "btnGetNotificationCount");
        QCOMPARE(page.edtFirstNotification->text(), QStringLiteral("1"));
        QCOMPARE(page.edtNotificationCount->text(), QStringLiteral("3"));
        QString proposed;
        int queuedAtDialog = 0;
        const QString file = m_env->path() + QStringLiteral("/n.crpt2");
        page.NotificationSaveDialog = [&](QWidget *, const QString &def) {
            proposed = def;
            // The queue is measured inside the dialog because after the click it is already empty,
            // and the order of writing and confirming could no longer be told.
            queuedAtDialog = int(notify::queued().size());
            return file;
        };
        clickButton(page, "btnSaveNotifications");
        QCOMPARE(proposed, QStringLiteral("9999078900012345_1_3"));
        QCOMPARE(queuedAtDialog, 3); // nothing confirmed before the file is written
        const QByteArray bytes = readFile(file);
        QCOMPARE(bytes.mid(322, 10), QByteArray("0000000001"));
        // Three adjacent four-byte numbers. The one at 359 is the first notification saved and the
        // one at 367 is how many were saved; exportFromFirst tells them apart with 5 and 6.
        QCOMPARE(le32(bytes, 359), 1);
        QCOMPARE(le32(bytes, 363), 3);
        QCOMPARE(le32(bytes, 367), 3);
        QVERIFY(notify::queued().isEmpty());
        QCOMPARE(page.lblPercent->text(), QStringLiteral("100%"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Файл успешно сохранен")});
    }

    // Numbers 5 to 12 are available. Ten from 1 means 1 to 10, and dropping the four that are gone
    // leaves 10 - 4 = 6, that is 5 to 10. Three from 1 gives 3 - 4 = -1, and a negative result
    // exports all 8.
    void exportFromFirst_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("saved");
        QTest::newRow("count 10 from 1, first available 5") << "10" << 6;
        QTest::newRow("count 3: negative, everything") << "3" << 8;
    }
    void exportFromFirst()
    {
        QFETCH(QString, count);
        QFETCH(int, saved);
        for (int i = 0; i < 12; ++i)
            notify::seedNotification(QByteArray(1 + i, 'n'));
        // Confirming takes notifications 1 to 4 out of the queue, so the requested start of 1 lies
        // before the first available number, 5.
        for (int i = 0; i < 4; ++i)
            confirmOldest();
        TfmFNArchive page;
        page.chkDownloadAll->setChecked(false);
        page.UpdateForm();
        page.edtFirstNotification->setText(QStringLiteral("1"));
        page.edtNotificationCount->setText(count);
        const QString file = m_env->path() + QStringLiteral("/from.crpt2");
        page.NotificationSaveDialog = [&](QWidget *, const QString &) { return file; };
        clickButton(page, "btnSaveNotifications");
        const QByteArray bytes = readFile(file);
        QCOMPARE(le32(bytes, 359), 5);
        QCOMPARE(le32(bytes, 367), saved);
        // What was exported was also confirmed: 8 - 6 leaves two queued in the first row, 8 - 8
        // leaves none in the second.
        QCOMPARE(notify::queued().size(), 8 - saved);
    }

    // The range edits follow "Выгрузить все уведомления", also toggled without a click (a screen
    // reader's toggle).
    void downloadAllToggledWithoutAClick()
    {
        // The first toggle unticks the box and opens both edits, the second ticks it and closes
        // them. A page that reacted to clicks alone would leave the edits unchanged and fail at
        // the first step.
        TfmFNArchive page;
        QVERIFY(!page.edtFirstNotification->isEnabled());
        toggleAsAssistiveTechnology(page.chkDownloadAll);
        QVERIFY(page.edtFirstNotification->isEnabled());
        QVERIFY(page.edtNotificationCount->isEnabled());
        toggleAsAssistiveTechnology(page.chkDownloadAll);
        QVERIFY(!page.edtNotificationCount->isEnabled());
    }

    // One bad notification holds back the whole export. The first is valid, yet the file is not
    // asked for, the message names number 2, and both stay queued.
    void badChecksum()
    {
        notify::seedNotification(QByteArray::fromHex("0102"));
        notify::seedNotification(QByteArray::fromHex("0304"), true);
        TfmFNArchive page;
        bool asked = false;
        page.NotificationSaveDialog = [&](QWidget *, const QString &) {
            asked = true;
            return m_env->path() + QStringLiteral("/bad.crpt2");
        };
        clickButton(page, "btnSaveNotifications");
        QVERIFY(!asked);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Notification 2: Invalid CRC")});
        QCOMPARE(notify::queued().size(), 2);
    }

    // Stop while confirming: the file stays, what was confirmed stays confirmed.
    void stopDuringConfirmations()
    {
        for (int i = 0; i < 5; ++i)
            notify::seedNotification(QByteArray(4, char('a' + i)));
        TfmFNArchive page;
        const QString file = m_env->path() + QStringLiteral("/stop.crpt2");
        page.NotificationSaveDialog = [&](QWidget *, const QString &) {
            // The Stop click is queued from within the dialog, so it cannot hit the reading that
            // comes before it. Queued ahead of the button press, it would stop the export before
            // any file existed.
            QTimer::singleShot(0, &page, [&] { page.btnStop->click(); });
            return file;
        };
        clickButton(page, "btnSaveNotifications");
        QCOMPARE(le32(readFile(file), 367), 5);
        // Two of the five were confirmed before the stop took hold, while the file already holds
        // all five.
        QCOMPARE(notify::queued().size(), 3);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Прервано пользователем")});
        QVERIFY(!page.btnStop->isEnabled());
    }

    // A write that fails confirms nothing.
    void failedWriteConfirmsNothing()
    {
        notify::seedNotification(QByteArray(4, 'a'));
        TfmFNArchive page;
        page.NotificationSaveDialog = [&](QWidget *, const QString &) {
            // The folder does not exist, so the file cannot be created. The test counts the
            // message without comparing its text, and checks the call log as well as the queue: no
            // confirmation was even tried.
            return m_env->path() + QStringLiteral("/no/such/folder/x.crpt2");
        };
        clickButton(page, "btnSaveNotifications");
        QCOMPARE(shownTexts().size(), 1);
        QCOMPARE(notify::queued().size(), 1);
        QVERIFY(Control::calls(kestrel::Op::FNConfirmNotificationRead).isEmpty());
    }

    // All three table cells are filled in every row with values that lead to different answers, so
    // reading the wrong cell shows up. For the second row 0x105 is stored and 5 expected, which is
    // its low byte.
    void ffdVersion_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("version");
        QTest::newRow("model 19: table 10 field 4") << "legacy" << 3;
        QTest::newRow("type 2: table 10 field 29") << "type2" << 5;
        QTest::newRow("others: table 17 field 17") << "" << 4;
    }
    void ffdVersion()
    {
        QFETCH(QString, profile);
        QFETCH(int, version);
        // An empty profile name leaves the emulator on the profile it already has.
        if (!profile.isEmpty())
            Control::setProfile(profile);
        Control::setTableValue(10, 1, 4, 3);
        Control::setTableValue(10, 1, 29, 0x105);
        Control::setTableValue(17, 1, 17, 4);
        QCOMPARE(GetFFDVersion(Driver()), version);
    }
};

QTEST_MAIN(tst_fmuFNArchive)
#include "tst_fmuFNArchive.moc"
