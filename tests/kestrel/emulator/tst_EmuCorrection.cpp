// Correction receipts in one command and the receipt requisites with commands of their own:
// the states they need, the checks of their inputs, and the stored documents.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuOfdExchange.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// Builds corrections through the driver, then reads the stored document back by its number and
// compares its tags, or compares the register's accumulators before and after. Most tests first
// register the fiscal storage with a set of tax systems and open a shift; those whose correction
// pays out cash also fill the drawer. The sums travel in driver properties that many commands
// share, so they are set again before a build whenever another command has used them. A refused
// build is recognised by its result code and by the last document number staying the same.
Currency rub(double v) { return Currency::fromDouble(v); }

// Decodes a little-endian number: the loop starts at the last, most significant byte. The bytes 98
// 3A give 3A and then 3A98, which is 15000, or 150.00 in kopecks. An empty value gives 0.
quint64 number(const QByteArray &v)
{
    quint64 n = 0;
    for (int i = v.size() - 1; i >= 0; --i)
        n = (n << 8) | quint8(v[i]);
    return n;
}

// Keeps the order and any repeats, so comparing the list also checks the sequence of the tags.
QList<int> tagNumbers(const QList<QPair<int, QByteArray>> &tags)
{
    QList<int> r;
    for (const auto &t : tags)
        r << t.first;
    return r;
}

} // namespace

class TestEmuCorrection : public DriverTest
{
    Q_OBJECT

    void setSums()
    {
        // The common example: 150.00 in total, 100.00 of it in cash and 50.00 electronic. Summ7
        // and Summ17 are tax sums, and the second counts only with AddTaxesEnabled.
        TKestrel &drv = *m_drv;
        drv.Summ1 = rub(150);
        drv.Summ2 = rub(100);
        drv.Summ3 = rub(50);
        // Properties keep their values between commands, so sums left by an earlier step would
        // otherwise enter the next document.
        for (auto p : {&TKestrel::Summ4, &TKestrel::Summ5, &TKestrel::Summ6, &TKestrel::Summ8, &TKestrel::Summ9,
                       &TKestrel::Summ10, &TKestrel::Summ11, &TKestrel::Summ12, &TKestrel::Summ18,
                       &TKestrel::Summ19, &TKestrel::Summ20})
            drv.*p = Currency();
        drv.Summ7 = rub(27.05);
        drv.Summ17 = rub(7.14);
        drv.CorrectionType = 1;
        // 3 is a correction of expense, which takes its cash part out of the drawer. Tests must
        // put money in first or set another sign after this call.
        drv.CalculationSign = 3;
        drv.TaxType = 2;
        drv.AddTaxesEnabled = false;
    }

    // Leaves Summ1 at 1000, so setSums has to come after it and before a build.
    void fillDrawer()
    {
        m_drv->Summ1 = rub(1000);
        QCOMPARE(m_drv->CashIncome(), 0);
    }

    // What the register has counted for corrections of this operation (1 or 3): the cash and
    // operation registers, the extended ones of its payments and taxes, the drawer, the
    // non-clearable sums and the X report's lines for it.
    QMap<QString, qint64> counted(int op)
    {
        // Reading has side effects: RegisterNumber and the sums FNGetNonClearableSumm returns are
        // overwritten, and the paper is cleared. Callers must set the inputs of their next command
        // after this call.
        TKestrel &drv = *m_drv;
        QMap<QString, qint64> r;
        // Whole kopecks compare exactly. Rounding is needed because a product such as 27.05 * 100
        // need not be exactly 2705 in floating point.
        const auto money = [](const Currency &v) { return qint64(std::llround(v.toDouble() * 100)); };
        // Operation 1 reads register 156 and operation 3 reads 158; 162 is the cash in the drawer
        // for both.
        for (const int n : {155 + op, 162}) {
            drv.RegisterNumber = n;
            // -1 marks a register that could not be read, so the failure appears in the compared
            // maps under its own key.
            r[QStringLiteral("cash %1").arg(n)] = drv.GetCashReg() == 0 ? money(drv.ContentsOfCashRegister) : -1;
        }
        drv.RegisterNumber = 67 + op;
        r[QStringLiteral("operation %1").arg(67 + op)] = drv.GetOperationReg() == 0 ? drv.ContentsOfOperationRegister.value() : -1;
        // Each operation takes 13 extended registers: operation 1 starts at 4294 and operation 3
        // at 4294 + 26 = 4320.
        const int base = 4294 + 13 * (op - 1);
        for (const int n : {4229, base, base + 1, base + 2, base + 3, base + 6, base + 12}) {
            drv.RegisterNumber = n;
            const bool isCount = n == 4229 || n == base + 12; // counts read as whole units
            const Currency v = drv.GetCashRegEx() == 0 ? Currency(drv.ContentsOfCashRegister) : rub(-1);
            r[QStringLiteral("extended %1").arg(n)] = isCount ? std::llround(v.toDouble()) : money(v);
        }
        drv.RegisterNumber = 0;
        r[QStringLiteral("non-clearable")] = drv.FNGetNonClearableSumm() == 0 ? money(op == 1 ? drv.Summ1 : drv.Summ3) : -1;
        // Only the lines of the report printed next may be parsed; earlier receipts carry similar
        // totals.
        Control::clearPaper();
        r[QStringLiteral("X report")] = drv.PrintReportWithoutCleaning();
        const QStringList x = Control::printedLines();
        const QString heading = QString::fromUtf8(op == 1 ? "КОРРЕКЦИЯ ПРИХОДА" : "КОРРЕКЦИЯ РАСХОДА");
        // The operation's heading occurs twice in the report, first over its totals and again
        // under the taxes. Both places are needed to tell its lines from those of other
        // operations.
        const qsizetype at = x.indexOf(heading);
        const qsizetype taxes = x.indexOf(heading, x.indexOf(QStringLiteral("НАЛОГИ")));
        // The captures are the name, an optional count and the sum. "РЕГИСТР КОРРЕКЦИИ 1: 1 /
        // 150.00" gives a count of 1 and the sum 15000.
        static const QRegularExpression summed(QStringLiteral("^(ИТОГ|НАЛОГ 1|РЕГИСТР КОРРЕКЦИИ \\d): (?:(\\d+) / )?([\\d.]+)$"));
        for (qsizetype i = 0; i < x.size(); ++i) {
            // Total and tax lines repeat for other operations, so a total is taken only two lines
            // below the first heading and a tax only right below the second. If the heading is
            // absent the line is skipped and its key stays out of the map.
            const auto m = summed.match(x[i]);
            if (!m.hasMatch() || (m.captured(1) == QLatin1String("ИТОГ") && (at < 0 || i != at + 2))
                || (m.captured(1) == QLatin1String("НАЛОГ 1") && (taxes < 0 || i != taxes + 1)))
                continue;
            if (m.hasCaptured(2))
                r[m.captured(1) + QStringLiteral(" count")] = m.captured(2).toLongLong();
            r[m.captured(1)] = std::llround(m.captured(3).toDouble() * 100);
        }
        return r;
    }

private Q_SLOTS:
    // A correction built in one command is counted as the same correction closed through the
    // receipt commands: what the second adds to every accumulator equals what the first added.
    void oneCommandCountsLikeTheReceiptCommands_data()
    {
        QTest::addColumn<int>("sign");
        QTest::newRow("correction of income") << 1;
        QTest::newRow("correction of expense") << 3;
    }
    void oneCommandCountsLikeTheReceiptCommands()
    {
        QFETCH(int, sign);
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv, 3);
        // For a correction of expense both receipts pay out 100.00 in cash, so the drawer needs at
        // least 200.00.
        drv.Summ1 = rub(250);
        QCOMPARE(drv.CashIncome(), 0);
        const auto before = counted(sign);

        // This command counts the operation from 0, so signs 1 and 3 become 0 and 1.
        // FNBuildCorrectionReceipt takes 1 and 3 in the same property.
        drv.CheckType = sign == 1 ? 0 : 1;
        QCOMPARE(drv.FNOpenCheckCorrection(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Выручка"), 150, 1, 1, 1, sign), 0);
        // The same split as in setSums, 100.00 in cash and 50.00 electronic, so that the two ways
        // can be compared.
        QCOMPARE(closeFnReceipt(drv, 100, 50, 2), 0);
        const auto afterReceiptCommands = counted(sign);

        // Needed after counted, which has overwritten some of the sums. It also sets the sign to
        // 3, so the sign under test must follow it.
        setSums();
        drv.CalculationSign = sign;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        const auto afterOneCommand = counted(sign);

        QMap<QString, qint64> first, second;
        // Takes the growth over each step. For expense the drawer goes from 25000 to 15000 to
        // 5000, so both maps hold -10000.
        for (auto i = before.cbegin(); i != before.cend(); ++i) {
            first[i.key()] = afterReceiptCommands.value(i.key()) - i.value();
            second[i.key()] = afterOneCommand.value(i.key()) - afterReceiptCommands.value(i.key());
        }
        // Report lines of an operation may be missing until its first correction, and a missing
        // line counts as 0. A total that is absent, then 15000, then 30000 grows by 15000 each
        // time.
        for (const QString &key : afterOneCommand.keys())
            if (!before.contains(key)) {
                first[key] = afterReceiptCommands.value(key);
                second[key] = afterOneCommand.value(key) - afterReceiptCommands.value(key);
            }
        QCOMPARE(second, first);
        // The fixed amounts matter as well: two ways that both counted nothing would also be
        // equal.
        QCOMPARE(first.value(QStringLiteral("cash %1").arg(155 + sign)), 15000);
        QCOMPARE(first.value(QStringLiteral("cash 162")), sign == 1 ? 10000 : -10000);
        QCOMPARE(first.value(QStringLiteral("operation %1").arg(67 + sign)), 1);
        QCOMPARE(first.value(QStringLiteral("extended 4229")), 1);
        QCOMPARE(first.value(QStringLiteral("extended %1").arg(4294 + 13 * (sign - 1) + 6)), 2705);
        QCOMPARE(first.value(QStringLiteral("ИТОГ")), 15000);
        QCOMPARE(first.value(QStringLiteral("НАЛОГ 1")), 2705);
        QCOMPARE(first.value(QStringLiteral("РЕГИСТР КОРРЕКЦИИ %1 count").arg(sign)), 1);
        QCOMPARE(first.value(QStringLiteral("РЕГИСТР КОРРЕКЦИИ %1").arg(sign)), 15000);
    }

    // The cash a correction of expense pays out must be in the drawer, as for any receipt; the
    // refused correction stores nothing.
    void correctionOfExpensePaysOutOfTheDrawer()
    {
        TKestrel &drv = *m_drv;
        // The 3 registers two tax systems, bits 1 and 2. The sums use 2.
        registerAndOpenShift(drv, 3);
        const quint32 last = fiscal::state().lastDocNumber;
        setSums(); // 100.00 in cash
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), int(rc::NoCash));
        QCOMPARE(fiscal::state().lastDocNumber, last);
        // One kopeck less than the 100.00 to be paid out, to hit the limit exactly.
        drv.Summ1 = rub(99.99);
        QCOMPARE(drv.CashIncome(), 0);
        setSums();
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), int(rc::NoCash));
        drv.Summ1 = rub(100);
        drv.CheckType = 3;
        QCOMPARE(drv.FNBuildCorrectionReceipt(), int(rc::NoCash)); // the older form: its sum in cash
        // Brings the drawer to 99.99 + 0.01 = 100.00. This is enough only if the refused
        // corrections took nothing from it.
        drv.Summ1 = rub(0.01);
        QCOMPARE(drv.CashIncome(), 0);
        setSums();
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        drv.RegisterNumber = 162;
        QCOMPARE(drv.GetCashReg(), 0);
        QCOMPARE(Currency(drv.ContentsOfCashRegister), Currency());
        // One new document: the three refusals before it stored none and used up no number.
        QCOMPARE(fiscal::state().lastDocNumber, last + 1);
    }

    void beginNeedsFiscalModeAndOpenShiftAndNothingOpen()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(drv.FNBeginCorrectionReceipt(), int(rc::FnWrongState)); // not fiscal
        registerAndOpenShift(drv, 3);
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(drv.FNBeginCorrectionReceipt(), int(rc::FnWrongState)); // a receipt is open
        // Cancelling the open receipt is enough to allow the correction; the shift stays open.
        QCOMPARE(drv.FNCancelDocument(), 0);
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
        QCOMPARE(drv.FNBeginCorrectionReceipt(), int(rc::FnWrongState)); // already begun
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), int(rc::Unsupported)); // the correction blocks other documents
    }

    // The basis tags sent into the begun correction are in the stored document with its sums;
    // the 5 % and 7 % sums only with AddTaxesEnabled.
    void buildAfterBeginStoresTagsAndSums()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv, 3);
        fillDrawer(); // the sums pay out 100.00 in cash
        const int unconfirmed = fiscal::state().unconfirmedCount;
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
        // The tag goes into the correction opened by Begin, so it must be sent after Begin and
        // before the build.
        drv.TagNumber = 1179;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("ПР-17");
        QCOMPARE(drv.FNSendTag(), 0);
        setSums();
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        // The build has set this property to the new document's number, which is the key for
        // reading it back.
        const quint32 doc = quint32(drv.DocumentNumber);
        QCOMPARE(drv.ReceiptNumber, 1);
        QCOMPARE(fiscal::state().unconfirmedCount, unconfirmed + 1); // queued for the OFD
        const auto tags = storedDocumentTags(doc);
        // Text is stored in code page 866, where П is 8F and Р is 90.
        QCOMPARE(tlvValues(tags, 1179).value(0), QByteArray("\x8f\x90-17"));
        QCOMPARE(number(tlvValues(tags, 1173).value(0)), 1u);
        QCOMPARE(number(tlvValues(tags, 1054).value(0)), 3u);
        QCOMPARE(number(tlvValues(tags, 1055).value(0)), 2u);
        // Sums are stored in kopecks: Summ1 becomes tag 1020, the cash in Summ2 becomes 1031, the
        // electronic part in Summ3 becomes 1081 and the tax in Summ7 becomes 1102.
        QCOMPARE(number(tlvValues(tags, 1020).value(0)), 15000u);
        QCOMPARE(number(tlvValues(tags, 1031).value(0)), 10000u);
        QCOMPARE(number(tlvValues(tags, 1081).value(0)), 5000u);
        QCOMPARE(number(tlvValues(tags, 1102).value(0)), 2705u);
        // Summ17 was set to 7.14, yet its tag is missing because AddTaxesEnabled is off.
        QVERIFY(tlvValues(tags, 1321).isEmpty());

        // Without Begin, with the additional taxes: the second receipt of the shift.
        setSums();
        // Must come after setSums, which switches it off.
        drv.AddTaxesEnabled = true;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        QCOMPARE(drv.ReceiptNumber, 2);
        const auto second = storedDocumentTags(quint32(drv.DocumentNumber));
        QCOMPARE(number(tlvValues(second, 1321).value(0)), 714u);
        QCOMPARE(tlvValues(second, 1324).size(), 1);
        // The tag sent for the first correction does not carry over into the second.
        QVERIFY(tlvValues(second, 1179).isEmpty());
    }

    // Each row spoils one input and keeps the other two valid, so the refusal can only come from
    // that one.
    void build2RefusesBadInputs_data()
    {
        QTest::addColumn<int>("correctionType");
        QTest::addColumn<int>("sign");
        QTest::addColumn<int>("taxType");
        QTest::newRow("correction type 2") << 2 << 1 << 1;
        QTest::newRow("sign 2") << 0 << 2 << 1;
        QTest::newRow("sign 0") << 0 << 0 << 1;
        // TaxType is a bit mask with exactly one bit allowed. Both bits of 3 are registered, but
        // together they are refused.
        QTest::newRow("two tax bits") << 0 << 1 << 3;
        QTest::newRow("no tax bit") << 0 << 1 << 0;
        // A single bit, but outside the registered mask of 3.
        QTest::newRow("tax system not registered") << 0 << 1 << 32;
    }
    void build2RefusesBadInputs()
    {
        QFETCH(int, correctionType);
        QFETCH(int, sign);
        QFETCH(int, taxType);
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv, 3);
        fillDrawer(); // the sums pay out 100.00 in cash
        const quint32 last = fiscal::state().lastDocNumber;
        setSums();
        drv.CorrectionType = correctionType;
        drv.CalculationSign = sign;
        drv.TaxType = taxType;
        QVERIFY(drv.FNBuildCorrectionReceipt2() != 0);
        // A refused build stores no document.
        QCOMPARE(fiscal::state().lastDocNumber, last);
        // Nothing was left open: a good build follows.
        setSums();
        drv.TaxType = 1;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
    }

    // A correction left open by a failed chain stays open until built or cancelled.
    void begunCorrectionStaysUntilBuiltOrCancelled()
    {
        TKestrel &drv = *m_drv;
        // Only tax system 1 is registered, so the 2 that setSums leaves in TaxType has to be
        // replaced before a build.
        registerAndOpenShift(drv, 1);
        fillDrawer(); // the sums pay out 100.00 in cash
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
        setSums();
        drv.TaxType = 4; // refused: not registered
        QVERIFY(drv.FNBuildCorrectionReceipt2() != 0);
        // The refused build did not close the correction, so a second Begin is still refused.
        QCOMPARE(drv.FNBeginCorrectionReceipt(), int(rc::FnWrongState));
        QCOMPARE(drv.FNCancelDocument(), 0);
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
        // The other sums are still in the properties from setSums; only the refused tax system
        // changes.
        drv.TaxType = 1;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        // The build has closed the correction, so a new one may begin in the same shift.
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
    }

    void olderFormOneSum()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv, 3);
        drv.Summ1 = rub(12.34);
        drv.CheckType = 2;
        QCOMPARE(drv.FNBuildCorrectionReceipt(), int(fiscal::FnBadParameter));
        // A correction of income brings cash in, so this test does not need to fill the drawer
        // first.
        drv.CheckType = 1;
        QCOMPARE(drv.FNBuildCorrectionReceipt(), 0);
        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber));
        QCOMPARE(number(tlvValues(tags, 1020).value(0)), 1234u);
        QCOMPARE(number(tlvValues(tags, 1054).value(0)), 1u);
        QCOMPARE(number(tlvValues(tags, 1055).value(0)), 1u); // the first registered system
        // CorrectionType is not set in this test, and the stored type is 0.
        QCOMPARE(number(tlvValues(tags, 1173).value(0)), 0u);
        QVERIFY(Control::printedLines().contains(QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ")));
    }

    // The full 32-bit range of the fiscal sign reaches the property's bit pattern.
    void fiscalSignAboveSignedRange()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv, 1);
        fillDrawer(); // the sums pay out 100.00 in cash
        // The value is above 2147483647, so as a signed 32-bit number it reads as 3000000000 -
        // 4294967296 = -1294967296. It is set just before the build, so the correction is the
        // document that gets it.
        fiscal::updateState([](fiscal::FnState &s) { s.nextFiscalSign = 3000000000LL; });
        setSums();
        drv.TaxType = 1;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        // The cast turns the negative number back into the unsigned sign.
        QCOMPARE(quint32(drv.FiscalSign), 3000000000u);
    }

    void requisitesGoIntoTheOpenReceipt()
    {
        TKestrel &drv = *m_drv;
        drv.CustomerEmail = QStringLiteral("a@b.ru");
        QCOMPARE(drv.FNSendCustomerEmail(), int(rc::FnWrongState)); // no receipt
        registerAndOpenShift(drv, 1);
        fillDrawer(); // the sums pay out 100.00 in cash
        // An open shift alone is not enough; a receipt must be open. The correction begun below
        // counts as one.
        QCOMPARE(drv.FNSendCustomerEmail(), int(rc::FnWrongState));
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
        QCOMPARE(drv.FNSendCustomerEmail(), 0);
        drv.EmailAddress = QStringLiteral("shop@x.ru");
        QCOMPARE(drv.FNSendSenderEmail(), 0);
        drv.UserAttributeName = QStringLiteral("name");
        // An attribute without a value is refused, but the receipt stays open and takes the
        // complete one afterwards.
        drv.UserAttributeValue = QString();
        QCOMPARE(drv.FNSendUserAttribute(), int(rc::FnBadParams));
        drv.UserAttributeValue = QStringLiteral("value");
        QCOMPARE(drv.FNSendUserAttribute(), 0);
        setSums();
        drv.TaxType = 1;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber));
        QCOMPARE(tlvValues(tags, 1008).value(0), QByteArray("a@b.ru"));
        QCOMPARE(tlvValues(tags, 1117).value(0), QByteArray("shop@x.ru"));
        // Tag 1084 is a structure whose value is itself a run of tags, so the same decoder is
        // applied to it again, with the name expected before the value.
        const auto attribute = tlvTags(tlvValues(tags, 1084).value(0));
        QCOMPARE(tagNumbers(attribute), (QList<int>{1085, 1086}));
        QCOMPARE(attribute[1].second, QByteArray("value"));
    }

    // Structures and item-bound tags sent through the tag commands are in the stored receipt.
    void structuresInTheStoredReceipt()
    {
        TKestrel &drv = *m_drv;
        openReceiptWithItem(drv);
        drv.TagNumber = 1260;
        QCOMPARE(drv.FNBeginSTLVTag(), 0);
        drv.TagNumber = 1262;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("001");
        QCOMPARE(drv.FNAddTag(), 0);
        // FNAddTag has used TagNumber for the inner tag, so the structure's own number must be put
        // back before it is sent.
        drv.TagNumber = 1260;
        // The Operation commands bind the tag to the item sold last. FNSendSTLVTag below puts its
        // structure on the receipt itself.
        QCOMPARE(drv.FNSendSTLVTagOperation(), 0);
        drv.TagNumber = 1265;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("v");
        QCOMPARE(drv.FNSendTagOperation(), 0);
        drv.TagNumber = 1256;
        // This structure gets no inner tags: an empty one must be stored as well.
        QCOMPARE(drv.FNBeginSTLVTag(), 0);
        drv.TagType = 8;
        QCOMPARE(drv.FNSendSTLVTag(), 0);
        drv.Summ1 = rub(10);
        // Summ1 alone pays for the receipt, so the other sums are cleared of what earlier commands
        // left in them.
        for (auto p : {&TKestrel::Summ2, &TKestrel::Summ3, &TKestrel::Summ4, &TKestrel::Summ14, &TKestrel::Summ15,
                       &TKestrel::Summ16})
            drv.*p = Currency();
        drv.TaxType = 1;
        drv.StringForPrinting = QString();
        QCOMPARE(drv.FNCloseCheckEx(), 0);
        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber));
        QCOMPARE(tlvValues(tags, 1256).value(0), QByteArray());
        // value(0) of an empty list is also an empty array, so the count is what proves that the
        // tag is there.
        QCOMPARE(tlvValues(tags, 1256).size(), 1);
        const auto item = tlvTags(tlvValues(tags, 1059).value(0));
        // Three levels deep: the item 1059 holds the structure 1260, which holds the tag 1262.
        QCOMPARE(tlvTags(tlvValues(item, 1260).value(0)).value(0).first, 1262);
        QCOMPARE(tlvValues(item, 1265).value(0), QByteArray("v"));
    }

    // The minimisation mask takes bits 0 to 12; more is refused and the value stays.
    void minimisationMaskRange()
    {
        TKestrel &drv = *m_drv;
        drv.TableNumber = 17;
        drv.RowNumber = 1;
        drv.FieldNumber = 28;
        // 0x1FFF has bits 0 to 12 set, the largest accepted value; 0x2000 is bit 13 alone.
        drv.ValueOfFieldInteger = 0x1FFF;
        QCOMPARE(drv.WriteTable(), 0);
        drv.ValueOfFieldInteger = 0x2000;
        QVERIFY(drv.WriteTable() != 0);
        // Read from the register itself rather than through the driver, whose property still holds
        // the refused value.
        QCOMPARE(Control::tableValue(17, 1, 28).toInt(), 0x1FFF);
    }
};

QTEST_GUILESS_MAIN(TestEmuCorrection)
#include "tst_EmuCorrection.moc"
