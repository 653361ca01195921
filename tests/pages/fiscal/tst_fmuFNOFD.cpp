// The OFD exchange page against the emulated register: the exchange-status block, the extended
// report from the device tables, the ticket and count lines, the notification exchange with
// marked goods sold, printing and saving the memo.

#include "support/FnFixture.h"
#include "support/FnShift.h"
#include "support/PageFixture.h"

#include "common/Checksums.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFnNotify.h"
#include "kestrel/emulator/EmuOfdExchange.h"
#include "kestrel/emulator/EmuOfdTicket.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/fmuFNOFD.h"
#include "shell/core/untDriver.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace ofd = kestrel::emu::ofd;
namespace notify = kestrel::emu::notify;

namespace {

// One blank and 40 dashes, exactly as the page writes it, because the tests compare whole lines.
const QString Separator = QLatin1Char(' ') + QString(40, QLatin1Char('-'));
// Length of the block that opens both reports. Tests skip this many lines to reach the extended
// part, so a line added to the block has to be counted here.
constexpr int StatusBlockLines = 14;

// Sells one item under the marking code, checked and accepted first; the closing queues the
// notification. The shift is registered for FFD 1.2.
void sellMarked(const QString &code)
{
    TDriver &drv = Driver();
    // The code must be accepted before the item is sold, so that the receipt closed below contains
    // it.
    acceptMarkingCode(drv, code);
    QCOMPARE(openSaleWithItem(drv, 100), 0);
    // Pays the full price of 100.
    drv.Summ1 = Currency::fromDouble(100);
    QCOMPARE(drv.FNCloseCheckEx(), 0);
}

// When the register stored the notification.
QString notificationTime(quint32 number)
{
    qint64 secs = 0;
    Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &dev) {
        kestrel::emu::Stmt q = dev.sql("SELECT created FROM fn_notifications WHERE number = ?1");
        q.bind(1, qint64(number));
        // This QVERIFY returns from the lambda only. Without a row secs stays 0 and the function
        // goes on to format the start of 1970, but the test is already marked as failed.
        QVERIFY(q.next());
        secs = q.integer(0);
    });
    // fromSecsSinceEpoch gives local time, and the text is made by the report's own formatter, so
    // it can be compared with a line of the memo directly.
    return fnreport::DateTimeText(TDateTime::fromQDateTime(QDateTime::fromSecsSinceEpoch(secs)));
}

// The five lines of the notification report. The fourth takes any text, because an empty queue has
// a sentence there in place of a time.
QStringList notificationLines(const QString &state, int count, quint32 number, const QString &when, int percent)
{
    return {QStringLiteral("Состояние передачи уведомлений   : ") + state,
            QStringLiteral("Количество уведомлений в очереди : %1").arg(count),
            QStringLiteral("Номер текущего уведомления       : %1").arg(number),
            QStringLiteral("Дата и время текущего уведомления: ") + when,
            QStringLiteral("Заполн. обл. хранения уведомлений  : %1%").arg(percent)};
}

// Passed as the time when the queue is empty.
const QString AllTicketed = QStringLiteral("на все уведомления получена квитанция");

} // namespace

// Every test begins with an open shift and the OFD out of reach, so documents and notifications
// stay queued until a test moves them on itself.
class tst_fmuFNOFD : public PageTest
{
    Q_OBJECT

    void started() override
    {
        openFnShift();
        ofd::setReachable(false);
        // Last, so that the calls made while opening the shift do not count in tests that look at
        // the log.
        Control::clearCalls();
    }

private Q_SLOTS:
    void statusZero()
    {
        TfmFNOFD page;
        clickButton(page, "btnFNGetInfoExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), StatusBlockLines);
        QCOMPARE(lines[1], QStringLiteral(" Статус инф. обмена      : 0h"));
        for (int i = 3; i < 9; ++i)
            QVERIFY2(lines[i].endsWith(QStringLiteral("[нет]")), qPrintable(lines[i]));
        QCOMPARE(lines[11], QStringLiteral(" Количество сообщений для ОФД: 0"));
    }

    void statusFromQueueAndLink()
    {
        seedUnsentReceipts(2);
        ofd::setLinkBits(0x08);
        TfmFNOFD page;
        clickButton(page, "btnFNGetInfoExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        // The status is shown in hex and joins two sources: the 8 from the link bits and 2 for the
        // waiting documents make 10, that is A.
        QCOMPARE(lines[1], QStringLiteral(" Статус инф. обмена      : Ah"));
        QVERIFY(lines[4].endsWith(QStringLiteral("[да]")) && lines[6].endsWith(QStringLiteral("[да]")));
        QCOMPARE(lines[11], QStringLiteral(" Количество сообщений для ОФД: 2"));
    }

    void failedCallClearsTheMemo_data()
    {
        QTest::addColumn<QByteArray>("button");
        // The operation travels as an int, which QTest can store without registering the enum, and
        // is cast back before use.
        QTest::addColumn<int>("op");
        QTest::newRow("extended") << QByteArray("btnGetInfoExchangeStatusEx") << int(Op::FNGetInfoExchangeStatus);
        QTest::newRow("notifications") << QByteArray("btnFNGetKMServerExchangeStatus")
                                       << int(Op::FNGetKMServerExchangeStatus);
    }
    void failedCallClearsTheMemo()
    {
        QFETCH(QByteArray, button);
        QFETCH(int, op);
        TfmFNOFD page;
        // Leftover text, so that an empty memo afterwards proves that it was cleared.
        page.Memo->setPlainText(QStringLiteral("old"));
        Control::injectResult(Op(op), 2);
        clickButton(page, button.constData());
        QVERIFY(page.Memo->toPlainText().isEmpty());
        // The page must turn repainting on again on the failure path too, or the memo would look
        // frozen from then on.
        QVERIFY(page.Memo->updatesEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void extendedReport_data()
    {
        QTest::addColumn<int>("answer"); // 0: no error
        QTest::addColumn<int>("staleCode");
        QTest::addColumn<QString>("answerLine");
        // The table still holds code 4 from earlier, but the last answer was without error, so the
        // report has to say 0.
        QTest::newRow("no error, old code kept") << 0 << 4 << " Код ответа ОФД: 0, Нет ошибок";
        QTest::newRow("code 9") << 9 << 0 << " Код ответа ОФД: 9, Неизвестный код ошибки";
        QTest::newRow("code 3") << 3 << 0 << " Код ответа ОФД: 3, Неверный номер ФД";
    }
    void extendedReport()
    {
        QFETCH(int, answer);
        QFETCH(int, staleCode);
        QFETCH(QString, answerLine);
        ofd::setAnswerCode(answer);
        // Written after setAnswerCode, so that the old code stays in the table.
        if (staleCode)
            Control::setTableValue(20, 1, 7, staleCode);
        // The empty middle line is left out of the report: only "first" and "third" are expected.
        ofd::setLogLines({QStringLiteral("first"), QString(), QStringLiteral("third")});
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        // Field 1 set to 1 gives the static address, field 19 switches the Socks5 client on.
        // Fields 20 and 23 supply the first and last part of its address, 10 and 4. The zeros
        // between them are not set here.
        Control::setTableValue(16, 1, 1, 1);
        Control::setTableValue(16, 1, 19, 1);
        Control::setTableValue(16, 1, 20, 10);
        Control::setTableValue(16, 1, 23, 4);
        TfmFNOFD page;
        // Replaces the query of the real service, so the last line does not depend on the machine
        // the test runs on.
        page.ServiceState = [] { return QStringLiteral("Служба запущена"); };
        clickButton(page, "btnGetInfoExchangeStatusEx");
        QVERIFY(page.Memo->updatesEnabled());
        const QStringList lines = memoLines(page.Memo).mid(StatusBlockLines);
        const QStringList expected = {
            Separator,
            QStringLiteral(" Лог обмена с ОФД"),
            Separator,
            answerLine,
            QStringLiteral(" first"),
            QStringLiteral(" third"),
            Separator,
            QStringLiteral(" Параметры обмена с ОФД"),
            Separator,
            QStringLiteral(" ИНН ОФД    : 7704211201"),
            QStringLiteral(" Сервер ОФД : ofd.example.ru"),
            QStringLiteral(" Порт ОФД   : 21101"),
            QString(),
            QStringLiteral(" IP KKT     : Статический"),
            QStringLiteral(" IP ККТ     : 192.168.137.111"),
            QString(),
            QStringLiteral(" Socks5 клиент: Включен"),
            QStringLiteral(" IP Socks5  : 10.0.0.4"),
            QStringLiteral(" Порт Socks5: 1080"),
            QString(),
            QStringLiteral(" Ravelin    : Служба запущена"),
        };
        QCOMPARE(lines, expected);
    }

    void kelvoryGetsOnlyTheStatusBlock()
    {
        Control::setProfile(QStringLiteral("kelvory"));
        // The shift is opened again under the new profile, and the link is cut again after it.
        openFnShift();
        ofd::setReachable(false);
        TfmFNOFD page;
        clickButton(page, "btnGetInfoExchangeStatusEx");
        QCOMPARE(memoLines(page.Memo).size(), StatusBlockLines);
        // The report stops before the tables: no table is read at all, so it is not merely a
        // matter of hidden lines.
        QVERIFY(Control::calls(Op::ReadTable).isEmpty());
    }

    void failedTableReadKeepsTheLinesSoFar()
    {
        TfmFNOFD page;
        Control::injectResult(Op::ReadTable, 93);
        clickButton(page, "btnGetInfoExchangeStatusEx");
        const QStringList lines = memoLines(page.Memo);
        // The separator, the heading of the log and the second separator are already written when
        // the first read fails, which makes 14 + 3 = 17 lines.
        QCOMPARE(lines.size(), StatusBlockLines + 3);
        QCOMPARE(lines.last(), Separator);
        QVERIFY(page.Memo->updatesEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void ticketLines()
    {
        seedUnsentReceipts(1);
        // Taken before drain(), while the receipt is still the first unconfirmed document.
        const int number = int(kestrel::emu::fiscal::state().firstUnconfirmed);
        ofd::drain();
        TfmFNOFD page;
        page.edtDocumentNumber->setText(QString::number(number));
        clickButton(page, "btnFNGetOFDTicketByDocNumber");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], Separator);
        QCOMPARE(lines[1], QStringLiteral("Квитанция"));
        const QByteArray sign = Driver().FiscalSignOFD.value();
        // Checked by itself because the line below is built from the same driver value and would
        // also match one of the wrong length.
        QCOMPARE(sign.size(), 18);
        QCOMPARE(lines[3], QStringLiteral(" Дата и время            : ")
                               + fnreport::DateTimeText(Driver().Date.value() + Driver().Time.value()));
        QCOMPARE(lines[4], QStringLiteral(" Фискальный признак ОФД  : ") + QString::fromLatin1(sign.toHex(' ').toUpper()));
        QCOMPARE(lines[5], QStringLiteral(" Номер ФД                : %1").arg(number));

        // No ticket: the memo is cleared, nothing is shown.
        page.edtDocumentNumber->setText(QString::number(number + 1));
        // The memo still shows the ticket from above, so the empty memo proves the clearing.
        clickButton(page, "btnFNGetOFDTicketByDocNumber");
        QVERIFY(page.Memo->toPlainText().isEmpty());
    }

    void unconfirmedCount()
    {
        seedUnsentReceipts(3);
        TfmFNOFD page;
        clickButton(page, "btnFNGetUnconfirmedDocCount");
        QCOMPARE(memoLines(page.Memo), QStringList{QStringLiteral(" Кол-во неподтвержденных документов: 3")});
    }

    void notificationsNoneQueued()
    {
        TfmFNOFD page;
        page.Memo->setPlainText(QStringLiteral("old"));
        clickButton(page, "btnFNGetKMServerExchangeStatus");
        QCOMPARE(memoLines(page.Memo), notificationLines(QStringLiteral("0, нет активного обмена"), 0, 0, AllTicketed, 0));
    }

    // Two marked sales an hour apart queue notifications 1 and 2; the lines follow the queue
    // as the first is read out and then acknowledged.
    void notificationsFromMarkedSales()
    {
        // Starts from a fresh register, which drops the shift opened by started(). The link must
        // therefore be cut again, and the table value set before registering.
        Control::reset();
        ofd::setReachable(false);
        Control::setTableValue(17, 1, 17, 4);
        // The clock is set back before the registration, so time on the register only moves
        // forward: registration and first sale an hour ago, second sale now.
        Control::setClockOffset(-3600);
        registerAndOpenShift(Driver());
        const QString gs(QChar(0x1D));
        sellMarked(QStringLiteral("010460123456789321ABCDEFGHIJKLM1") + gs + QStringLiteral("93AbC1"));
        Control::setClockOffset(0);
        sellMarked(QStringLiteral("010460123456789321ABCDEFGHIJKLM2") + gs + QStringLiteral("93AbC2"));
        QCOMPARE(notify::queued(), (QList<quint32>{1, 2}));
        const QByteArray first = notify::data(1);
        const int secondSize = int(notify::data(2).size());
        // A small capacity, so that a few notifications already fill a visible share of it.
        constexpr int Capacity = 1000;
        notify::setStorageCapacity(Capacity);
        const QString firstTime = notificationTime(1);
        const QString secondTime = notificationTime(2);
        // With equal times the later checks could not tell which notification the page shows.
        QVERIFY(firstTime != secondTime);

        TfmFNOFD page;
        clickButton(page, "btnFNGetKMServerExchangeStatus");
        // The share is rounded down by integer division: 437 bytes of 1000 would be shown as 43%.
        QCOMPARE(memoLines(page.Memo),
                 notificationLines(QStringLiteral("0, нет активного обмена"), 2, 1, firstTime,
                                   (int(first.size()) + secondSize) * 100 / Capacity));

        // The first read out whole: it waits for its ticket.
        TDriver &drv = Driver();
        QCOMPARE(drv.FNBeginReadNotifications(), 0);
        QCOMPARE(drv.FNReadNotificationBlock(), 0);
        // One block holds the whole notification, so no further read is needed before it counts as
        // sent.
        QCOMPARE(drv.DataBlock.value(), first);
        clickButton(page, "btnFNGetKMServerExchangeStatus");
        QCOMPARE(memoLines(page.Memo).value(0), QStringLiteral("Состояние передачи уведомлений   : 2, ожидание квитанции на уведомление"));
        QCOMPARE(memoLines(page.Memo).value(2), QStringLiteral("Номер текущего уведомления       : 1"));

        // Acknowledged: the second is now the current one. Its state line is the register's
        // reading position, not the page's mapping (checked above), so it is left out here.
        drv.NotificationNumber = 1;
        // The checksum leaves out bytes 2 and 3: it runs over the first two bytes and everything
        // from the fifth on.
        drv.CheckSum = Crc16Msb(first.left(2) + first.mid(4));
        QCOMPARE(drv.FNConfirmNotificationRead(), 0);
        clickButton(page, "btnFNGetKMServerExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.size(), 5);
        // mid(1) on both sides drops the state line, so the empty state passed in is never
        // compared.
        QCOMPARE(lines.mid(1), notificationLines(QString(), 1, 2, secondTime, secondSize * 100 / Capacity).mid(1));

        // The last one acknowledged: every notification has its ticket.
        const QByteArray second = notify::data(2);
        drv.NotificationNumber = 2;
        drv.CheckSum = Crc16Msb(second.left(2) + second.mid(4));
        QCOMPARE(drv.FNConfirmNotificationRead(), 0);
        clickButton(page, "btnFNGetKMServerExchangeStatus");
        QCOMPARE(memoLines(page.Memo), notificationLines(QStringLiteral("0, нет активного обмена"), 0, 0, AllTicketed, 0));
    }

    void operatorConfirmIgnoresTheResult()
    {
        TfmFNOFD page;
        page.Memo->setPlainText(QStringLiteral("kept"));
        page.edtDocumentNumber->setText(QStringLiteral("999"));
        clickButton(page, "btnFNPrintOperatorConfirm");
        // The register refuses document 999 with 8. The page neither reports this nor touches the
        // memo.
        QCOMPARE(Control::calls(Op::FNPrintOperatorConfirm).value(0).code, 8);
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("kept"));
        QVERIFY(m_env->boxes->shown.isEmpty());
        page.edtDocumentNumber->setText(QStringLiteral("x1"));
        clickButton(page, "btnFNPrintOperatorConfirm");
        // A number that cannot be read is different: here the user does get a message.
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }

    void printAndSaveTheMemo()
    {
        TfmFNOFD page;
        clickButton(page, "btnFNGetInfoExchangeStatus");
        const QStringList lines = memoLines(page.Memo);
        // Empties the paper after the status was fetched, so that whatever is found on it comes
        // from the print button.
        Control::clearPaper();
        clickButton(page, "btnPrint");
        QCOMPARE(memoLines(page.Memo), lines); // not cleared
        const auto paper = Control::paper();
        bool found = false;
        for (const auto &l : paper)
            found = found || (l.font == 5 && l.text.contains(QStringLiteral("Статус инф. обмена")));
        QVERIFY(found);
        QVERIFY(!Control::calls(Op::FinishDocument).isEmpty());

        const QString file = m_env->path() + QStringLiteral("/ofd.txt");
        // Takes the place of the file dialog, which would wait for a user.
        page.SaveDialog = [file](QWidget *) { return file; };
        clickButton(page, "btnSave");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is read without text conversion, so the comparison also fixes the line ends: a
        // plain "\n" after every line, the last included.
        QCOMPARE(QString::fromUtf8(f.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
};

QTEST_MAIN(tst_fmuFNOFD)
#include "tst_fmuFNOFD.moc"
