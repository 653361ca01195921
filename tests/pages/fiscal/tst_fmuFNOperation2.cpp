// The correction receipt page against the emulated register: the properties it sets, the
// order of the chain with the basis tags, and what a failure leaves behind.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "pages/fiscal/fmuFNOperation2.h"
#include "shell/core/untDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// Flattens the call log into one comparable list. The detail is kept only when it starts with
// Tag=, so tag calls can be told apart while other calls compare by name alone, whatever their
// parameters.
QStringList opNames()
{
    QStringList r;
    for (const auto &c : Control::calls())
        r << c.op + (c.detail.startsWith(QStringLiteral("Tag=")) ? QLatin1Char(' ') + c.detail : QString());
    return r;
}

} // namespace

// All tests start with a registered register and an open shift, then press one of the page's three
// correction buttons and judge it by the call log, the memo and the emulator's current document.
class tst_fmuFNOperation2 : public PageTest
{
    Q_OBJECT

    void started() override
    {
        // Every tax system of the list registered.
        registerAndOpenShift(Driver(), 1 | 2 | 4 | 16 | 32);
        // Comes after the registration and the shift opening, so that the log holds just the
        // page's own calls and exact sequences can be compared.
        Control::clearCalls();
    }

private Q_SLOTS:
    // The code sent is a bit mask, not a shift of the row: 8 is skipped, so row 3 gives 16 and row
    // 4 gives 32. Rows must stay in this order for the mapping to hold.
    void taxTypePerItem_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("mask");
        QTest::newRow("Общая") << 0 << 1;
        QTest::newRow("УСН доход") << 1 << 2;
        QTest::newRow("УСН доход - расход") << 2 << 4;
        QTest::newRow("ЕСН") << 3 << 16;
        QTest::newRow("ПСН") << 4 << 32;
    }
    void taxTypePerItem()
    {
        QFETCH(int, index);
        QFETCH(int, mask);
        TfmFNOperation2 page;
        page.cbTaxSystem->setCurrentIndex(index);
        page.cbCorrectionType->setCurrentIndex(1);
        page.cbCalculationSign->setCurrentIndex(1);
        page.SummEdit(1)->setText(QStringLiteral("12,50"));
        // The second press checks that nothing from the first one is left over: both calls must
        // succeed with the same parameters.
        for (int press = 0; press < 2; ++press)
            clickButton(page, "btnFNBuildCorrectionReceipt2");
        // Pressing the button must not add entries to the tax list, which would shift the meaning
        // of its rows.
        QCOMPARE(page.cbTaxSystem->count(), 5);
        const auto calls = Control::calls(Op::FNBuildCorrectionReceipt2);
        QCOMPARE(calls.size(), 2);
        for (const auto &c : calls) {
            QCOMPARE(c.code, 0);
            QVERIFY2(c.detail.contains(QStringLiteral("TaxType=%1").arg(mask)), qPrintable(c.detail));
            QVERIFY(c.detail.contains(QStringLiteral("CorrectionType=1")));
            // Row 1 of the calculation sign list is sent as 3, not as 1 or 2.
            QVERIFY(c.detail.contains(QStringLiteral("CalculationSign=3")));
        }
        QCOMPARE(Driver().Summ1.value(), Currency::fromDouble(12.5));
        const QStringList lines = memoLines(page.Memo);
        // Three lines after two presses mean that the memo is replaced each time, not appended to.
        // Receipt number 2 confirms that they belong to the second press.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral(" Номер чека              : 2"));
    }

    // The tags of the basis have to go between the beginning and the building of the correction,
    // so the test compares the whole sequence and not merely the presence of each call.
    void chainWithBasis()
    {
        TfmFNOperation2 page;
        // Thirty-two characters, 26 letters and 6 digits, read back below to show that the text is
        // stored without being cut.
        const QString basis = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
        page.edtDocNumber->setText(basis);
        page.dtpDate->setDate(QDate(2026, 2, 3));
        // Leaves a time of day in the driver beforehand. If the page changed only the date part,
        // 13:14:15 would survive and the comparison with the bare date would fail.
        Driver().TagValueDateTime = TDateTime::fromQDateTime(QDateTime(QDate(2020, 1, 1), QTime(13, 14, 15)));
        clickButton(page, "btnCorrectionReceiptWithTags");
        QCOMPARE(opNames(), (QStringList{QStringLiteral("FNBeginCorrectionReceipt"), QStringLiteral("FNSendTag Tag=1179"),
                                         QStringLiteral("FNSendTag Tag=1178"), QStringLiteral("FNBuildCorrectionReceipt2")}));
        // The date of the basis with no time of day.
        QCOMPARE(Driver().TagValueDateTime.value(), TDateTime::fromDate(QDate(2026, 2, 3)));
        const auto tags = storedDocumentTags(quint32(Driver().DocumentNumber));
        QCOMPARE(tlvValues(tags, 1179).value(0), basis.toLatin1());
        QCOMPARE(tlvValues(tags, 1178).size(), 1);
    }

    // Fails the first tag with code 2. Only the beginning and that tag may be logged: going on
    // would build a correction without its full basis.
    void failingTagStopsTheChain()
    {
        TfmFNOperation2 page;
        Control::injectResult(Op::FNSendTag, 2);
        clickButton(page, "btnCorrectionReceiptWithTags");
        const QStringList names = opNames();
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0], QStringLiteral("FNBeginCorrectionReceipt"));
        QVERIFY(names[1].startsWith(QStringLiteral("FNSendTag")));
        QCOMPARE(Control::calls(Op::FNSendTag).value(0).code, 2);
        QVERIFY(m_env->boxes->shown.isEmpty()); // silent
        // The begun correction stays open on the register.
        QCOMPARE(fiscal::state().currentDoc, int(fiscal::StCorrectionReceipt));
        QVERIFY(page.Memo->toPlainText().isEmpty());
    }

    // Every money text is read before the first driver call: a typing error opens nothing.
    void badMoneyTextSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("chain") << QByteArray("btnCorrectionReceiptWithTags");
        QTest::newRow("v2") << QByteArray("btnFNBuildCorrectionReceipt2");
    }
    void badMoneyTextSendsNothing()
    {
        QFETCH(QByteArray, button);
        TfmFNOperation2 page;
        // The second comma makes the text no number. A high sum is used to show that texts far
        // down the numbering are also read before anything is sent.
        page.SummEdit(19)->setText(QStringLiteral("1,2,3"));
        clickButton(page, button.constData());
        QVERIFY(Control::calls().isEmpty());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY2(m_env->boxes->shown[0].text.contains(QStringLiteral("\"Summ19\"")), qPrintable(m_env->boxes->shown[0].text));
        // For the chain this is the important check, because its first call would have opened a
        // correction on the register.
        QCOMPARE(fiscal::state().currentDoc, int(fiscal::StNone));
    }

    // 4000000000 does not fit a signed 32-bit integer and would appear as -294967296 if printed as
    // one. value() returns an empty string for a missing line, so a short memo fails the
    // comparison without stopping the program.
    void fiscalSignShownUnsigned()
    {
        fiscal::updateState([](fiscal::FnState &s) { s.nextFiscalSign = 4000000000LL; });
        TfmFNOperation2 page;
        clickButton(page, "btnFNBuildCorrectionReceipt");
        const auto calls = Control::calls(Op::FNBuildCorrectionReceipt);
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls[0].detail.contains(QStringLiteral("CheckType=1")));
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(2), QStringLiteral(" Фискальный признак      : 4000000000"));
        QCOMPARE(lines.value(1), QStringLiteral(" Номер ФД                : %1").arg(Driver().DocumentNumber));
    }

    // Row 1 becomes CheckType 3 here, the same code the newer form sends as CalculationSign. The
    // older form does not read Summ2, so a bad text there must neither block it nor raise a
    // message.
    void olderFormSignFromTheList()
    {
        TfmFNOperation2 page;
        page.cbCalculationSign->setCurrentIndex(1);
        page.SummEdit(2)->setText(QStringLiteral("x")); // not used by the older form
        clickButton(page, "btnFNBuildCorrectionReceipt");
        QCOMPARE(Control::calls(Op::FNBuildCorrectionReceipt).value(0).detail.contains(QStringLiteral("CheckType=3")), true);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }
};

QTEST_MAIN(tst_fmuFNOperation2)
#include "tst_fmuFNOperation2.moc"
