// The load test on the emulated register: shifts with and without Z reports, shift after
// shift with the first receipt opening the shift, Stop between items, busy answers retried up
// to the bound, an endless run ended by the full archive, and a run stopped by the storage.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "pages/fiscal/fmuTestMultiReceipt.h"
#include "shell/core/untDriver.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;
namespace rc = kestrel::rc;

class tst_fmuTestMultiReceipt : public PageTest
{
    Q_OBJECT

    qint64 m_now = 0;

    void started() override
    {
        registerAndOpenShift(Driver(), 63); // every tax system
        Control::clearCalls();
        m_now = 0;
    }

    // A page with a seeded generator and a clock that never really waits.
    std::unique_ptr<TfmTestMultiReceipt> newPage(int receipts, int items)
    {
        auto page = std::make_unique<TfmTestMultiReceipt>();
        page->Seed = 7;
        page->Clock.Ticks = [this] { return m_now; };
        page->Clock.Wait = [this](int ms) { m_now += ms; };
        page->seReceiptCount->setValue(receipts);
        page->seOperationCount->setValue(items);
        return page;
    }

private Q_SLOTS:
    // "Закрывать смену" off: one shift of receipts and no Z report.
    void oneShiftWithoutZReport()
    {
        auto page = newPage(2, 3);
        page->chkGetExchangeStatus->setChecked(true);
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), 0);
        QCOMPARE(Control::calls(Op::OpenCheck).size(), 2);
        QCOMPARE(Control::calls(Op::FNOperation).size(), 6);
        QCOMPARE(Control::calls(Op::FNCloseCheckEx).size(), 2);
        QCOMPARE(Control::calls(Op::PrintReportWithCleaning).size(), 0);
        QCOMPARE(Control::calls(Op::FNFindDocument).size(), 2);
        QCOMPARE(page->FCurrentDocumentNumber, int(fiscal::state().lastDocNumber));
        QCOMPARE(page->edtRecCount->text(), QStringLiteral("2"));
        QCOMPARE(page->edtDayCount->text(), QStringLiteral("1"));
        QVERIFY(!page->btnStop->isEnabled());
        QVERIFY(page->btnStart->isEnabled());
    }

    // Three shifts: three Z reports, and each later shift opened by its first receipt.
    void threeShifts()
    {
        auto page = newPage(2, 1);
        page->chbCloseDay->setChecked(true);
        page->seDayCount->setValue(3);
        page->cbReceipTypeApplyType->setCurrentIndex(atCycle);
        page->cbReceiptType->setCurrentIndex(3); // up to "возврат расхода"
        page->cbSNOApplyType->setCurrentIndex(atRandom);
        page->chbRandomPrice->setChecked(true);
        // Returns pay back: by card, as the drawer starts empty.
        page->cbPaymentType->setCurrentIndex(1);
        const int session = fiscal::state().sessionNumber;
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), 0);
        QCOMPARE(Control::calls(Op::PrintReportWithCleaning).size(), 3);
        QCOMPARE(fiscal::state().sessionNumber, session + 2);
        QCOMPARE(fiscal::state().sessionState, 0);
        QCOMPARE(page->edtRecCount->text(), QStringLiteral("6"));
        QCOMPARE(page->edtDayCount->text(), QStringLiteral("3"));
        // Cycled types: приход (0 in OpenCheck's numbering), then возврат прихода (2).
        const auto opens = Control::calls(Op::OpenCheck);
        QCOMPARE(opens[0].detail, QStringLiteral("CheckType=0"));
        QCOMPARE(opens[1].detail, QStringLiteral("CheckType=2"));
    }

    // "Прервать" between items leaves the receipt open; the next run cancels it first.
    void stopBetweenItems()
    {
        auto page = newPage(1, 5);
        QTimer::singleShot(0, page.get(), [&] { page->btnStop->click(); });
        clickButton(*page, "btnStart");
        QCOMPARE(Control::calls(Op::FNOperation).size(), 1);
        QCOMPARE(Control::calls(Op::FNCloseCheckEx).size(), 0);
        Driver().GetECRStatus();
        QCOMPARE(int(Driver().ECRMode), 8);
        QVERIFY(!page->btnStop->isEnabled());

        Control::clearCalls();
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), 0);
        QCOMPARE(Control::calls(Op::SysAdminCancelCheck).size(), 1);
        QCOMPARE(Control::calls(Op::FNCloseCheckEx).size(), 1);
    }

    // Busy (80) items and a printing (50) closing are asked again; past the bound the run
    // ends with the last code.
    void busyRetriedThenBounded()
    {
        auto page = newPage(1, 2);
        Control::injectResult(Op::FNOperation, rc::Busy, 3);
        Control::injectResult(Op::FNCloseCheckEx, rc::Printing, 2);
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), 0);
        QCOMPARE(Control::calls(Op::FNOperation).size(), 5);
        QCOMPARE(Control::calls(Op::FNCloseCheckEx).size(), 3);

        Control::clearCalls();
        Control::injectResult(Op::CheckSubTotal, rc::Busy, 100000);
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), int(rc::Busy));
        const int calls = Control::calls(Op::CheckSubTotal).size();
        QVERIFY2(calls > 100 && calls < 5000, qPrintable(QString::number(calls)));
        QVERIFY(m_now >= page->Clock.LimitMs);
        Control::clearInjections();
        TKestrel other;
        QCOMPARE(other.LockPort(), 0); // unlocked after the failure
        other.UnlockPort();
    }

    // Without end until the archive is full: the register refuses and the run stops.
    void endlessRunEndsWhenTheArchiveIsFull()
    {
        leaveArchiveRoom(10);
        auto page = newPage(3, 1);
        page->chbCloseDay->setChecked(true);
        page->chbUnlimitedDayCount->setChecked(true);
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), int(fiscal::FnResourceExhausted));
        QVERIFY(Control::calls(Op::PrintReportWithCleaning).size() >= 2);
        QCOMPARE(page->FState.RecCount, 7); // 3 + Z, open + 3 + Z, open + 1
    }

    // A register that cannot keep its state (the disk full) stops the run with a box that says
    // so and why; the counters show how far it came.
    void storageFailureStopsTheRunWithABox()
    {
        auto page = newPage(100000, 1);
        const auto unlimited = EmulatorFixture::stateFileCannotGrow();
        clickButton(*page, "btnStart");
        QCOMPARE(EmulatorFixture::lastCallCode(), int(rc::StorageFailure));
        QCOMPARE(m_env->boxes->shown.size(), 1);
        const QString text = m_env->boxes->shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Тестовые чеки остановлены: ") + rc::text(rc::StorageFailure)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("нет места на диске")) && text.contains(QStringLiteral("database or disk is full")),
                 qPrintable(text));
        QVERIFY(page->FState.RecCount > 0);
        QCOMPARE(page->edtRecCount->text(), QString::number(page->FState.RecCount));
        QVERIFY(page->btnStart->isEnabled());
    }

    void enablingRules()
    {
        TfmTestMultiReceipt page;
        page.cbSNOApplyType->setCurrentIndex(atRandom);
        QVERIFY(!page.cbSNO->isEnabled());
        page.cbSNOApplyType->setCurrentIndex(atCycle);
        QVERIFY(page.cbSNO->isEnabled());
        QVERIFY(!page.chbUnlimitedDayCount->isEnabled());
        QVERIFY(!page.seDayCount->isEnabled());
        page.chbCloseDay->click();
        QVERIFY(page.chbUnlimitedDayCount->isEnabled());
        QVERIFY(page.seDayCount->isEnabled());
        page.chbUnlimitedDayCount->click();
        QVERIFY(!page.seDayCount->isEnabled());
        page.chbRandomPrice->click();
        QVERIFY(!page.edtPrice->isEnabled());
    }

    // The same rules for boxes toggled without a click (a screen reader's toggle).
    void boxesToggledWithoutAClick()
    {
        TfmTestMultiReceipt page;
        toggleAsAssistiveTechnology(page.chbCloseDay);
        QVERIFY(page.chbUnlimitedDayCount->isEnabled());
        QVERIFY(page.seDayCount->isEnabled());
        toggleAsAssistiveTechnology(page.chbUnlimitedDayCount);
        QVERIFY(!page.seDayCount->isEnabled());
        const std::pair<QCheckBox *, QWidget *> randoms[] = {{page.chbRandomQuantity, page.edtQuantity},
                                                             {page.chbRandomPrice, page.edtPrice},
                                                             {page.chbRandomOperationCount, page.seOperationCount},
                                                             {page.chbRandomReceiptCount, page.seReceiptCount}};
        for (const auto &[box, value] : randoms) {
            toggleAsAssistiveTechnology(box);
            QVERIFY2(!value->isEnabled(), qPrintable(box->objectName()));
        }
    }

    // A screen reader tells each edit and counter of the page from every other by its name (a
    // list's name is its current item).
    void everyFieldHasItsOwnName()
    {
        TfmTestMultiReceipt page;
        QHash<QString, QString> owner;
        QStringList clashes;
        int fields = 0;
        for (QWidget *w : page.findChildren<QWidget *>()) {
            // A spin box's or a list's own edit is part of it.
            if ((!qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w))
                || qobject_cast<QAbstractSpinBox *>(w->parent()) || qobject_cast<QComboBox *>(w->parent()))
                continue;
            ++fields;
            const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
            if (owner.contains(name))
                clashes << QStringLiteral("%1 and %2: %3").arg(owner.value(name), w->objectName(), name);
            owner.insert(name, w->objectName());
        }
        QVERIFY(fields >= 9);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(tst_fmuTestMultiReceipt)
#include "tst_fmuTestMultiReceipt.moc"
