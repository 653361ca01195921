// OFD tickets of the register's documents, the operator's confirmation, the unconfirmed count,
// the link bits of the exchange state and the test control of the OFD answer and log.

#include "support/DriverTest.h"
#include "support/FnShift.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuOfdExchange.h"
#include "kestrel/emulator/EmuOfdTicket.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;
namespace ofd = kestrel::emu::ofd;

// Each test opens a shift or sets the exchange's controls directly, and seedUnsentReceipts() fills
// the queue where one is needed. ofd::drain() plays the exchange with the OFD, turning queued
// documents into acknowledged ones. The outcome is then read through the driver's FN commands and
// through table 20, which must agree. The order matters: a ticket exists only after the drain that
// acknowledges its document.
class TestEmuOfdTicket : public DriverTest
{
    Q_OBJECT

private Q_SLOTS:
    void ticketAfterAcknowledgement()
    {
        TKestrel &drv = *m_drv;
        openFnShift();
        seedUnsentReceipts(2);
        // Taken before the drain, while it still names the document that drain(1) will acknowledge
        // first.
        const quint32 first = fiscal::state().firstUnconfirmed;
        QVERIFY(first != 0);
        QCOMPARE(drv.FNGetUnconfirmedDocCount(), 0);
        QCOMPARE(drv.DocumentCount, 2);
        drv.DocumentNumber = int(first);
        QCOMPARE(drv.FNGetOFDTicketByDocNumber(), int(rc::FnNoData));
        QCOMPARE(drv.FNPrintOperatorConfirm(), int(rc::FnNoData));

        // A second of slack on either side lets a ticket time kept in whole seconds still fall
        // inside the window.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(ofd::drain(1), 1);
        QCOMPARE(drv.FNGetUnconfirmedDocCount(), 0);
        QCOMPARE(drv.DocumentCount, 1);
        drv.DocumentNumber = int(first);
        QCOMPARE(drv.FNGetOFDTicketByDocNumber(), 0);
        QCOMPARE(drv.FiscalSignOFD.value().size(), 18);
        const QDateTime when = (drv.Date.value() + drv.Time.value()).toQDateTime();
        QVERIFY2(when >= before && when <= QDateTime::currentDateTime().addSecs(1), qPrintable(when.toString()));
        QCOMPARE(quint32(drv.DocumentNumber), first);
        // The exchange notes it in table 20.
        QCOMPARE(Control::tableValue(20, 1, 4).toUInt(), first);
        // The log's lines start at field 8. The shift opening holds that one, so this document's
        // line is in field 9.
        QVERIFY(Control::tableValue(20, 1, 9).toString().endsWith(QStringLiteral("ФД %1: квитанция получена").arg(first))); // after the shift opening
        // The next one has none yet.
        drv.DocumentNumber = int(first + 1);
        QCOMPARE(drv.FNGetOFDTicketByDocNumber(), int(rc::FnNoData));

        // The confirmation is printed with the operator's sign.
        Control::clearPaper();
        drv.DocumentNumber = int(first);
        // The ticket is read again because the last request was the refused one for first + 1; the
        // sign compared with the paper must be that of first.
        const QByteArray sign = [&] {
            drv.FNGetOFDTicketByDocNumber();
            return drv.FiscalSignOFD.value();
        }();
        QCOMPARE(drv.FNPrintOperatorConfirm(), 0);
        const QStringList paper = Control::printedLines();
        QVERIFY(paper.contains(QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА")));
        // The paper shows the sign as upper-case hex without spaces, 36 digits for its 18 bytes.
        QVERIFY(paper.contains(QStringLiteral("ФПО: ") + QString::fromLatin1(sign.toHex().toUpper())));

        // A withdrawn ticket is gone.
        fiscal::setTicket(first, false);
        QCOMPARE(drv.FNGetOFDTicketByDocNumber(), int(rc::FnNoData));
    }

    void linkBitsJoinTheQueueBits()
    {
        TKestrel &drv = *m_drv;
        openFnShift();
        seedUnsentReceipts(3);
        // With the OFD out of reach the three receipts stay queued, which alone gives 0x02.
        ofd::setReachable(false);
        QCOMPARE(drv.FNGetInfoExchangeStatus(), 0);
        QCOMPARE(drv.InfoExchangeStatus, 0x02);
        // All eight bits are offered, but only 0x3C of them is taken. Joined with the queue's 0x02
        // that makes 0x3E.
        ofd::setLinkBits(0xFF);
        QCOMPARE(drv.FNGetInfoExchangeStatus(), 0);
        QCOMPARE(drv.InfoExchangeStatus, 0x3E); // bits 2..5 only
        ofd::setLinkBits(0);
        // The explicit drain empties the queue although the OFD is still set as unreachable. With
        // the link bits cleared as well, nothing is left in the state.
        ofd::drain();
        QCOMPARE(drv.FNGetInfoExchangeStatus(), 0);
        QCOMPARE(drv.InfoExchangeStatus, 0);
    }

    // The log keeps the ten newest lines.
    void logKeepsTheNewestLines()
    {
        openFnShift();
        seedUnsentReceipts(12);
        // Starts from an empty log, so that the lines counted below come from this drain.
        ofd::setLogLines({});
        ofd::drain();
        const quint32 last = fiscal::state().lastDocNumber;
        // Fields 8 to 17 hold ten lines, oldest first. Of the twelve receipts the last is in field
        // 17 and last - 9 in field 8; the lines of last - 11 and last - 10 have been pushed out.
        QVERIFY(Control::tableValue(20, 1, 17).toString().contains(QStringLiteral("ФД %1:").arg(last)));
        QVERIFY(Control::tableValue(20, 1, 8).toString().contains(QStringLiteral("ФД %1:").arg(last - 9)));
    }

    void answerCodeAndLogInTable20()
    {
        ofd::setAnswerCode(5);
        // Field 6 is a flag that a nonzero answer raises, and field 7 holds the code itself; code
        // 0 lowers the flag again.
        QCOMPARE(Control::tableValue(20, 1, 6).toInt(), 1);
        QCOMPARE(Control::tableValue(20, 1, 7).toInt(), 5);
        ofd::setAnswerCode(0);
        QCOMPARE(Control::tableValue(20, 1, 6).toInt(), 0);
        // An empty line keeps its place: "a" goes to field 8, the blank to 9 and "c" to 10. The
        // fields after the given lines, up to 17, are empty.
        ofd::setLogLines({QStringLiteral("a"), QString(), QStringLiteral("c")});
        QCOMPARE(Control::tableValue(20, 1, 8).toString(), QStringLiteral("a"));
        QCOMPARE(Control::tableValue(20, 1, 10).toString(), QStringLiteral("c"));
        QCOMPARE(Control::tableValue(20, 1, 17).toString(), QString());
    }
};

QTEST_GUILESS_MAIN(TestEmuOfdTicket)
#include "tst_EmuOfdTicket.moc"
