// The small service pages against the emulated register: programming (serial number, decimal
// point, service-centre password), date and time, the resets and the reboot.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuStatus.h"
#include "pages/service/fmuDateTime.h"
#include "pages/service/fmuReboot.h"
#include "pages/service/fmuResetSettings.h"
#include "pages/service/fmuWriteSerial.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::Device;
using kestrel::emu::MainDevice;
namespace rc = kestrel::rc;

namespace {

// Reduces the call records to their operation names in call order, so that one comparison checks
// which calls were made, how many and in what sequence.
QStringList opNames(const QList<kestrel::emu::CallRecord> &calls)
{
    QStringList r;
    for (const auto &c : calls)
        r << c.op;
    return r;
}

// Opens a document directly in the emulated device, without a driver call. Tests use it for the
// state in which settings and resets are refused, or in which a reboot has something to cancel.
void openReceipt()
{
    Control::withDevice(MainDevice, [](Device &dev) { dev.beginDocument(1); });
}

} // namespace

// Most tests build a single page, click its buttons by object name and read the outcome from the
// shared Driver() object, whose ResultCode holds the last call's result. Where a value must have
// reached the register, GetECRStatus() is called to fetch it again. Message boxes are recorded by
// the fixture, so a test can require that a refusal stays silent or that exactly one box appears.
class tst_ServicePages : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    // The tabs of the group "Сервис", in order.
    void placedInThePageTree()
    {
        // The whole main form is built here because a page created alone has no place in the tree.
        TfmMain fm;
        // The cast gives null if group 8 is not a tabbed page, which the next check catches before
        // the pointer is used.
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(8));
        QVERIFY(group);
        const QList<TPage *> pages{fm.Pages()->PageByClass<TfmDateTime>(), fm.Pages()->PageByClass<TfmWriteSerial>(),
                                   fm.Pages()->PageByClass<TfmResetSettings>(), fm.Pages()->PageByClass<TfmReboot>()};
        const QStringList captions{QStringLiteral("Дата и время"), QStringLiteral("Программирование"),
                                   QStringLiteral("Обнуление"), QStringLiteral("Перезагрузка")};
        // The two lists are matched by position, so a page added to one needs its caption at the
        // same place in the other.
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i]);
            QVERIFY(group->isAncestorOf(pages[i]));
            QCOMPARE(pages[i]->windowTitle(), captions[i]);
        }
        // Compares neighbours only: each index must be greater than the one before, but other tabs
        // may stand in between.
        for (int i = 1; i < pages.size(); ++i)
            QVERIFY(pages[i - 1]->Index() < pages[i]->Index());
    }

    void serialNumber()
    {
        Control::setProfile(QStringLiteral("standard"));
        TfmWriteSerial page;
        // The number below has exactly 16 characters, leading zeros included, so the limit does
        // not cut it.
        QCOMPARE(page.edtSerialNumber->maxLength(), 16);
        page.edtSerialNumber->setText(QStringLiteral("0000000012345678"));
        clickButton(page, "btnSetSerialNumber");
        // The standard model has its serial number from the factory: the register refuses.
        QCOMPARE(int(Driver().ResultCode), rc::Unsupported);
        // The refusal is left in ResultCode and raises no message box.
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // "2" sends True; the register shows amounts with that many decimals from then on.
    void pointPosition_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("two");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("2") << 1 << true;
    }
    void pointPosition()
    {
        QFETCH(int, index);
        QFETCH(bool, two);
        TfmWriteSerial page;
        page.cbPointPosition->setCurrentIndex(index);
        // Preset to the opposite value, so the comparison after the click passes only if the page
        // wrote the property itself.
        Driver().PointPosition = !two;
        clickButton(page, "btnSetPointPosition");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(bool(Driver().PointPosition), two);
        // Spoiled once more, so that the value compared below must have come from the register
        // through the status query.
        Driver().PointPosition = !two;
        QCOMPARE(Driver().GetECRStatus(), 0);
        QCOMPARE(bool(Driver().PointPosition), two);
    }

    // The open receipt makes the register refuse the same setting that the test above sees
    // accepted.
    void pointPositionNeedsAClosedShift()
    {
        openReceipt();
        TfmWriteSerial page;
        page.cbPointPosition->setCurrentIndex(0);
        clickButton(page, "btnSetPointPosition");
        QCOMPARE(int(Driver().ResultCode), rc::Unsupported);
    }

    // The old password must match; the new one has at most eight digits; the frame shows
    // neither.
    void serviceCentrePassword()
    {
        TfmWriteSerial page;
        QCOMPARE(page.edtSCPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(page.edtNewSCPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(GetTag(page.edtSCPassword), TagNotStored);
        QCOMPARE(GetTag(page.edtNewSCPassword), TagNotStored);

        // The emulated register starts with 0 as its service-centre password, so this first change
        // is accepted.
        page.edtSCPassword->setText(QStringLiteral("0"));
        page.edtNewSCPassword->setText(QStringLiteral("87654321"));
        clickButton(page, "btnSetSCPassword");
        QCOMPARE(int(Driver().ResultCode), 0);
        const QString input = Driver().ECRInput;
        QVERIFY2(!input.contains(QStringLiteral("F1 FB 39 05")), qPrintable(input)); // 87654321 LE

        clickButton(page, "btnSetSCPassword"); // the old one no longer matches
        QCOMPARE(int(Driver().ResultCode), rc::WrongPassword);
        page.edtSCPassword->setText(QStringLiteral("87654321"));
        // Nine digits, one more than the largest accepted value 99999999. The old password is
        // right this time, so the BadParams below is due to the new one.
        page.edtNewSCPassword->setText(QStringLiteral("100000000"));
        clickButton(page, "btnSetSCPassword");
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        // The refused change must have left the password as it was: 87654321 in the other field
        // still matches, and a single digit is long enough.
        page.edtNewSCPassword->setText(QStringLiteral("5"));
        clickButton(page, "btnSetSCPassword");
        QCOMPARE(int(Driver().ResultCode), 0);
    }

    // Each row spoils one field and leaves a valid integer in the other: letters, a digit followed
    // by a letter, and an empty text, which does not count as 0.
    void passwordThatIsNoIntegerCallsNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("old") << "abc" << "1";
        QTest::newRow("new") << "0" << "1x";
        QTest::newRow("empty") << "" << "1";
    }
    void passwordThatIsNoIntegerCallsNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, newPassword);
        TfmWriteSerial page;
        page.edtSCPassword->setText(password);
        page.edtNewSCPassword->setText(newPassword);
        Control::clearCalls();
        clickButton(page, "btnSetSCPassword");
        QVERIFY(Control::calls(Op::SetSCPassword).isEmpty());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        // The handler ends early on a bad number, and the button must still be usable afterwards.
        QVERIFY(page.btnSetSCPassword->isEnabled());
    }

    void dateAndTimeFromThePickers()
    {
        TfmDateTime page;
        page.dtpDate->setDate(QDate(2031, 5, 17));
        page.dtpTime->setTime(QTime(10, 11, 12));
        clickButton(page, "btnSetDate");
        QCOMPARE(int(Driver().ResultCode), 0);
        // Setting the date takes two calls, the date itself and its confirmation. The time needs
        // one.
        clickButton(page, "btnConfirmDate");
        QCOMPARE(int(Driver().ResultCode), 0);
        clickButton(page, "btnSetTime");
        QCOMPARE(int(Driver().ResultCode), 0);
        // Date and Time were also the inputs of the calls above, so the status query refreshes
        // them from the register before they are compared.
        QCOMPARE(Driver().GetECRStatus(), 0);
        QCOMPARE(Driver().Date.value().date(), QDate(2031, 5, 17));
        // The register's clock runs on between setting and reading, so two seconds of difference
        // are allowed.
        QVERIFY(qAbs(Driver().Time.value().time().secsTo(QTime(10, 11, 12))) <= 2);
    }

    void currentDateAndTimeButtonsReadTheClock()
    {
        TfmDateTime page;
        // The page takes the time from this replaceable function, which gives the test a fixed
        // clock.
        page.Now = [] { return QDateTime(QDate(2030, 2, 3), QTime(4, 5, 6)); };
        clickButton(page, "btnCurrentDate");
        clickButton(page, "btnCurrentTime");
        QCOMPARE(page.dtpDate->date(), QDate(2030, 2, 3));
        QCOMPARE(page.dtpTime->time(), QTime(4, 5, 6));
        // Called directly instead of waiting a second for the timer. The label must then show the
        // fixed time, and the checks below see that the real timer is running.
        page.TimerTimer();
        QVERIFY2(page.lblDateTime->text().contains(QStringLiteral("04:05:06")), qPrintable(page.lblDateTime->text()));
        QVERIFY(page.Timer->isActive());
        QCOMPARE(page.Timer->interval(), 1000);
    }

    // The clock is read once: just before midnight, date and time are of the same day even
    // when the clock passes midnight during the calls.
    void currentDateAndTimeJustBeforeMidnight()
    {
        TfmDateTime page;
        // The first read gives the last second of 2030, each later one the first second of 2031. A
        // handler that read the clock separately for the time would send 2030-12-31 with 00:00:01,
        // almost a day off.
        int reads = 0;
        page.Now = [&reads] {
            ++reads;
            return reads == 1 ? QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59, 900))
                              : QDateTime(QDate(2031, 1, 1), QTime(0, 0, 1));
        };
        Control::clearCalls();
        clickButton(page, "btnSetCurrentDateTime");
        QCOMPARE(reads, 1);
        // The order matters as well as the set: the confirmation directly follows its date, and
        // the time comes last.
        QCOMPARE(opNames(Control::calls()), (QStringList{"SetDate", "ConfirmDate", "SetTime"}));
        QCOMPARE(Control::calls(Op::SetDate).first().detail, QStringLiteral("Date=2030-12-31"));
        // The fraction is dropped, not rounded: 23:59:59.900 goes out as 23:59:59, since rounding
        // up would reach midnight.
        QCOMPARE(Control::calls(Op::SetTime).first().detail, QStringLiteral("Time=23:59:59"));
        QCOMPARE(Driver().GetECRStatus(), 0);
        QCOMPARE(Driver().Date.value().date(), QDate(2030, 12, 31));
    }

    void failingSetDateStopsBeforeConfirmAndTime()
    {
        TfmDateTime page;
        // The injected result waits for the next SetDate. Clearing the call log afterwards does
        // not remove it.
        Control::injectResult(Op::SetDate, rc::BadParams);
        Control::clearCalls();
        clickButton(page, "btnSetCurrentDateTime");
        // One entry only: after the failed SetDate neither the confirmation nor the time may be
        // sent, or the register would get a new time with its old date.
        QCOMPARE(opNames(Control::calls()), QStringList{"SetDate"});
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        // Check ends the handler silently.
        QVERIFY(m_env->boxes->shown.isEmpty());
        QVERIFY(page.btnSetCurrentDateTime->isEnabled());
    }

    // No confirmation and no result check; the register acts on the closed shift only.
    void resets()
    {
        TfmResetSettings page;
        // A value that differs from the default, used as a mark: the reset must have replaced it.
        Control::setTableValue(1, 1, 1, 3);
        clickButton(page, "btnResetSettings");
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(Control::tableValue(1, 1, 1).toInt() != 3);
        clickButton(page, "btnResetSummary");
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("ОБЩЕЕ ГАШЕНИЕ")));
        // Refused under the profile this test runs with. The next test shows the same button
        // succeeding under "fm".
        clickButton(page, "btnInitEEPROM");
        QCOMPARE(int(Driver().ResultCode), rc::Unsupported);
        // The summary reset was accepted a moment ago, so the open receipt is what makes the
        // second attempt fail.
        openReceipt();
        clickButton(page, "btnResetSummary");
        QCOMPARE(int(Driver().ResultCode), rc::Unsupported);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void initEEPROMOnARegisterWithoutFN()
    {
        Control::setProfile(QStringLiteral("fm"));
        TfmResetSettings page;
        clickButton(page, "btnInitEEPROM");
        QCOMPARE(int(Driver().ResultCode), 0);
    }

    // The link drops, the open receipt is cancelled, the clock and the tables persist.
    void reboot()
    {
        // Three traces are left before the reboot: a table value, a clock one hour ahead and an
        // open receipt. The first two must survive, the third must not.
        Control::setTableValue(1, 1, 1, 3);
        Control::setClockOffset(3600);
        openReceipt();
        TfmReboot page;
        // Connected explicitly, so that the false value after the reboot is a real change and not
        // the initial state.
        QCOMPARE(Driver().Connect(), 0);
        clickButton(page, "btnReboot");
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(!bool(Driver().Connected));
        // The status query restores the link by itself, with no Connect() in between, as the check
        // after it shows.
        QCOMPARE(Driver().GetECRStatus(), 0);
        QVERIFY(bool(Driver().Connected));
        QVERIFY(int(Driver().ECRMode) != 8);
        QCOMPARE(Control::tableValue(1, 1, 1).toInt(), 3);
        // Date and time arrive as two properties, so the seconds since midnight are added to the
        // date. The result must be 3600 seconds ahead of the host's clock, with less than a minute
        // of tolerance for the time the test takes.
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(Driver().Date.value().toQDateTime()
                                                           .addSecs(QTime(0, 0).secsTo(Driver().Time.value().time())))
                     - 3600) < 60);
    }
};

// Supplies main() with the application object that the pages, being widgets, require before the
// first one is built.
QTEST_MAIN(tst_ServicePages)
#include "tst_ServicePages.moc"
