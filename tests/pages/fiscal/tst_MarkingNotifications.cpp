// The marking status and notification-reading buttons on a host page against the emulated
// register: the status lines, one block, one whole notification with its checksum, and the
// confirmation.

#include "support/CrcOracle.h"
#include "support/PageFixture.h"

#include "common/BinUtils.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFnNotify.h"
#include "pages/fiscal/core/MarkingStatusTexts.h"
#include "pages/fiscal/fmuFNKTN2.h"
#include "pages/fiscal/MarkingNotifications.h"
#include "shell/core/untDriver.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/untPages.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace notify = kestrel::emu::notify;

namespace {

// The checksum computed here on its own: over bytes 0-1 and 4 on.
quint16 expectedCrc(const QByteArray &data) { return Crc16CcittFalse(data.left(2) + data.mid(4)); }

// The page a register operator would see, cut down to the unit under test and the memo it writes
// to. page is a member, so it is fully built before the constructor body runs and can serve as
// parent there. memo and unit are plain pointers that Host never deletes itself.
struct Host
{
    Host()
    {
        // The memo has to exist before the unit, which takes it as the place for its output.
        memo = new QPlainTextEdit(&page);
        unit = new TMarkingNotifications(&page, memo);
        // Made with the page as parent, the layout becomes the page's own and takes the panel and
        // the memo in as child widgets. clickButton searches from the page, so a panel left out of
        // it would not be found.
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(unit->Panel());
        layout->addWidget(memo);
    }
    // Reads the memo anew at each call, so a test takes the lines after the click it wants to
    // check.
    QStringList lines() const { return memoLines(memo); }
    TPage page;
    QPlainTextEdit *memo;
    TMarkingNotifications *unit;
};

} // namespace

// The tests click the unit's buttons by object name and then compare three things: the memo's
// lines, the two edits that carry number and checksum over to the confirmation, and the emulator's
// log of calls. What the register holds is set up through notify, or its answers are forced with
// Control::injectResult.
class tst_MarkingNotifications : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    // With nothing seeded each of the three steps still has to write its full report, with zeros
    // in place of values.
    void emptyQueue()
    {
        Host h;
        clickButton(h.page, "btnFNBeginReadNotifications");
        QCOMPARE(h.lines(), (QStringList{"Количество уведомлений    : 0", "Номер первого уведомления : 0",
                                         "Размер первого уведомления: 0"}));
        // Marks the memo, so that the comparison after the next click fails if the new report is
        // appended to old text instead of replacing it.
        h.memo->setPlainText(QStringLiteral("old"));
        clickButton(h.page, "btnReadNotification");
        // The data heading is followed by an empty line even without data, hence four entries and
        // not three.
        QCOMPARE(h.lines(), (QStringList{"Уведомление: 0", "CRC: 0", "Данные:", ""}));
        QCOMPARE(h.unit->edtNotificationNumber->text(), QStringLiteral("0"));
        QCOMPARE(h.unit->edtCheckSum->text(), QStringLiteral("0"));
        clickButton(h.page, "btnFNGetKMServerExchangeStatus");
        QCOMPARE(h.lines(), (QStringList{"Состояние передачи уведомлений   : 0, нет активного обмена",
                                         "Количество уведомлений в очереди : 0",
                                         "Номер текущего уведомления       : 0",
                                         "Дата и время текущего уведомления: на все уведомления получена квитанция",
                                         "Заполн. обл. хранения уведомлений  : 0%"}));
    }

    // Three blocks joined in order, bytes 0x80 and above kept, the checksum leaving out 2-3 only;
    // then confirmed with the edits' values.
    void wholeNotificationAndConfirm()
    {
        // Must be small enough to split the notification: the 6 seeded bytes are stored as 10,
        // which at 4 bytes a block arrive as 4 + 4 + 2.
        notify::setBlockSize(4);
        notify::seedNotification(QByteArray::fromHex("80FFE7C1A0AB"));
        // Taken while the notification is still queued, as the confirmation at the end empties the
        // queue.
        const QByteArray data = notify::data(1);
        Host h;
        clickButton(h.page, "btnFNBeginReadNotifications");
        clickButton(h.page, "btnReadNotification");
        // The checksum is shown in decimal, while the data is shown in hex. For these 10 bytes it
        // covers 8: bytes 0-1 and 4-9.
        const QString crc = QString::number(expectedCrc(data));
        QCOMPARE(h.lines(), (QStringList{"Уведомление: 1", "CRC: " + crc, "Данные:", StrToHex(data)}));
        // Exactly three calls: the reading stops once the announced size is reached and does not
        // ask for a fourth block to find the end.
        QCOMPARE(Control::calls(Op::FNReadNotificationBlock).size(), 3);
        // The reading itself fills the edit. Nothing is typed before the confirmation, so what is
        // shown here is what gets confirmed.
        QCOMPARE(h.unit->edtCheckSum->text(), crc);
        clickButton(h.page, "btnFNConfirmNotificationRead");
        QVERIFY(notify::queued().isEmpty());
    }

    // A whole reading begun after a single block has already been taken: it neither starts over
    // nor delivers the rest as if it were the whole, but reports zeros and no data.
    void startMidNotification()
    {
        notify::setBlockSize(4);
        notify::seedNotification(QByteArray::fromHex("0102030405"));
        Host h;
        clickButton(h.page, "btnFNBeginReadNotifications");
        clickButton(h.page, "btnFNReadNotificationBlock");
        const QByteArray data = notify::data(1);
        // The 5 seeded bytes are announced as 9. The block starts at offset 0 and holds the first
        // 4 of them, written on a line of its own under the heading.
        QCOMPARE(h.lines(), (QStringList{"Номер текущего уведомления   : 1", "Смещение текущего уведомления: 0",
                                         "Размер текущего уведомления  : 9", "Блок данных                  : ",
                                         StrToHex(data.left(4))}));
        clickButton(h.page, "btnReadNotification");
        QCOMPARE(h.lines(), (QStringList{"Уведомление: 0", "CRC: 0", "Данные:", ""}));
        // One call from the block button and one from the whole reading. The 5 bytes left would
        // have taken two more calls, so the reading gave up after its first.
        QCOMPARE(Control::calls(Op::FNReadNotificationBlock).size(), 2);
    }

    // The data ends (8) before the announced size: number and partial data, checksum 0.
    void cutShortBy8()
    {
        Host h;
        TDriver &drv = Driver();
        // 10 bytes are announced and the block brings 4, so the reading has to ask again and runs
        // into the second injected result.
        drv.DataOffset = 0;
        drv.NotificationSize = 10;
        drv.NotificationNumber = 4;
        drv.DataBlock = QByteArray::fromHex("01020304");
        Control::injectResult(Op::FNReadNotificationBlock, 0); // answers with the values above
        // Injected results are used up in order: the first call succeeds, the second ends the
        // data.
        Control::injectResult(Op::FNReadNotificationBlock, 8);
        clickButton(h.page, "btnReadNotification");
        QCOMPARE(h.lines(), (QStringList{"Уведомление: 4", "CRC: 0", "Данные:", "01 02 03 04"}));
    }

    // A register that answers empty blocks: the reading ends instead of looping.
    void emptyBlockEnds()
    {
        Host h;
        TDriver &drv = Driver();
        drv.DataOffset = 0;
        drv.NotificationSize = 10;
        drv.NotificationNumber = 2;
        drv.DataBlock = QByteArray();
        // Enough successes to show a loop: a reading that waited for all 10 bytes would go on
        // calling, and the count below would be far above 1.
        Control::injectResult(Op::FNReadNotificationBlock, 0, 1000);
        clickButton(h.page, "btnReadNotification");
        // Takes back the 999 or so answers that were not used. The log of calls is still there for
        // the check that follows.
        Control::clearInjections();
        QCOMPARE(Control::calls(Op::FNReadNotificationBlock).size(), 1);
        QCOMPARE(h.lines().mid(0, 2), (QStringList{"Уведомление: 2", "CRC: 0"}));
    }

    // The same fill level seen through both status reports: 85 of 100 bytes is band 2, "80 to
    // 90%", in the work status and a plain 85% in the exchange status.
    void workStatus()
    {
        notify::setStorageCapacity(100);
        notify::seedNotification(QByteArray(81, 'a')); // 85 bytes
        Host h;
        clickButton(h.page, "btnFNGetMarkingCodeWorkStatus");
        const QStringList lines = h.lines();
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith(QStringLiteral("Состояние проверки КМ               : ")));
        QCOMPARE(lines[5], QStringLiteral("Заполнение области хранения уведомлений   : 2, от 80 до 90%"));
        QCOMPARE(lines[6], QStringLiteral("Количество уведомлений в очереди: 1"));
        clickButton(h.page, "btnFNGetKMServerExchangeStatus");
        QCOMPARE(h.lines()[2], QStringLiteral("Номер текущего уведомления       : 1"));
        // With a notification waiting, the date line must not carry the text of the empty queue,
        // which says that all are acknowledged.
        QVERIFY(!h.lines()[3].contains(QStringLiteral("квитанция")));
        QCOMPARE(h.lines()[4], QStringLiteral("Заполн. обл. хранения уведомлений  : 85%"));
    }

    // Text that is no number is stopped on the page: one message box, and the confirmation never
    // reaches the register.
    void badEditValue()
    {
        Host h;
        h.unit->edtCheckSum->setText(QStringLiteral("x1"));
        clickButton(h.page, "btnFNConfirmNotificationRead");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(Control::calls(Op::FNConfirmNotificationRead).isEmpty());
    }

    // Each step's output opens at its first line and column, though the memo shows fewer lines
    // than it writes (a long notification's data line among them).
    void outputOpensAtItsStart_data()
    {
        // One row per button with the number of lines its report has. The smallest is 3, which
        // still exceeds the two lines the memo is made to show.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("lines");
        QTest::newRow("work status") << "btnFNGetMarkingCodeWorkStatus" << 7;
        QTest::newRow("exchange status") << "btnFNGetKMServerExchangeStatus" << 5;
        QTest::newRow("begin") << "btnFNBeginReadNotifications" << 3;
        QTest::newRow("block") << "btnFNReadNotificationBlock" << 5;
        QTest::newRow("whole") << "btnReadNotification" << 4;
    }
    void outputOpensAtItsStart()
    {
        QFETCH(QString, button);
        QFETCH(int, lines);
        // Stored as 304 bytes, which as spaced hex make a data line of 304 * 3 - 1 = 911
        // characters, far wider than the memo.
        notify::seedNotification(QByteArray(300, '\x41'));
        Host h;
        // Without wrapping the long line runs out to the right, so the horizontal position can be
        // wrong as well and is worth checking.
        h.memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        h.memo->setFixedHeight(2 * h.memo->fontMetrics().lineSpacing() + 8);
        h.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.page));
        // The block and whole readings need a begun reading. For the "begin" row the button is
        // simply clicked twice.
        clickButton(h.page, "btnFNBeginReadNotifications");
        clickButton(h.page, qPrintable(button));
        QCOMPARE(h.lines().size(), lines);
        // Lets pending layout and scrolling finish first, so a late jump to the end would be
        // caught.
        QApplication::processEvents();
        // Without a range to scroll, the value below would be 0 whatever the code did.
        QVERIFY(h.memo->verticalScrollBar()->maximum() > 0);
        QCOMPARE(h.memo->textCursor().position(), 0);
        QCOMPARE(h.memo->verticalScrollBar()->value(), 0);
        QCOMPARE(h.memo->horizontalScrollBar()->value(), 0);
    }

    // On "КТ 2" the notification steps keep their tab in front: the buttons, the number and CRC
    // edits and the result they write are in view together.
    void onTheMarkingPage()
    {
        notify::seedNotification(QByteArray::fromHex("0102"));
        TfmFNKTN2 page;
        QVERIFY(page.gbNotifications->isAncestorOf(page.Notifications->Panel()));
        // The notifications are expected on the last tab; a tab added after it would make this
        // index point elsewhere.
        const int notificationsTab = page.Groups->PageCount() - 1;
        page.Groups->SetActivePageIndex(notificationsTab);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        clickButton(page, "btnFNBeginReadNotifications");
        QCOMPARE(page.Groups->ActivePageIndex(), notificationsTab);
        QCOMPARE(memoLines(page.memResult).first(), QStringLiteral("Количество уведомлений    : 1"));
        // isVisible() is true only if all parents are shown too, so a widget on a tab in the
        // background fails here and is named in the message.
        for (QWidget *w : {static_cast<QWidget *>(page.memResult), static_cast<QWidget *>(page.Notifications->edtNotificationNumber),
                           static_cast<QWidget *>(page.Notifications->edtCheckSum)})
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        // A button outside the notification steps must not bring another tab to the front either.
        clickButton(page, "btnFNCheckItemBarcode");
        QCOMPARE(page.Groups->ActivePageIndex(), notificationsTab);
        QVERIFY(page.memResult->isVisible());
    }

    // One known value from each table, then -1, which lies outside all four and must give the
    // common "unknown value" text.
    void texts()
    {
        QCOMPARE(MessageStateToStr(2), QStringLiteral("ожидание квитанции на уведомление"));
        QCOMPARE(MCCheckStatusToStr(4), QStringLiteral("получен ответ на запрос о статусе КМ в команде B6h"));
        QCOMPARE(MCNotificationStatusToStr(1), QStringLiteral("начато формирование уведомления о реализации"));
        QCOMPARE(MCStorageSizeToStr(3), QStringLiteral("более чем 90%"));
        // The braced list works because the four functions share one signature. One with another
        // signature would stop it from compiling.
        for (const auto fn : {&MessageStateToStr, &MCCheckStatusToStr, &MCNotificationStatusToStr, &MCStorageSizeToStr})
            QCOMPARE(fn(-1), QStringLiteral("неизвестное значение"));
    }
};

// Supplies main() and runs the private slots. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(tst_MarkingNotifications)
#include "tst_MarkingNotifications.moc"
