// The registration-number page: the serial number read from the register, and a number it
// generates accepted by the FN registration while one with a changed digit is refused.

#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuFNFiscalization.h"
#include "pages/fiscal/fmuRNM.h"
#include "shell/core/untDriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

// Drives the page through its edits and buttons on the emulated register, whose serial started()
// sets to 0000000000314159. The acceptance test carries a generated number over to a second page
// through registerWith(), so the INN typed there must equal the one it was generated from. The
// other tests stay on the one page.
class tst_fmuRNM : public PageTest
{
    Q_OBJECT

    void started() override { m_env->setSerial(QStringLiteral("0000000000314159")); }

    // Registers with the RNM through the FN registration page; the FN's answer.
    int registerWith(const QString &rnm)
    {
        TfmFNFiscalization page;
        page.edtINN->setText(QStringLiteral("771234567890"));
        page.edtKKTRegistrationNumber->setText(rnm);
        page.chbTax[0]->setChecked(true);
        // Drops earlier calls, so the count below covers this click alone.
        Control::clearCalls();
        clickButton(page, "btnBuildRegistration");
        const auto calls = Control::calls(Op::FNBuildRegistrationReport);
        // -1000 means the click did not lead to exactly one registration call; callers tell it
        // from a refusal by its sign.
        return calls.size() == 1 ? calls.at(0).code : -1000;
    }

private Q_SLOTS:
    void inputsTakeDigitsAndPointsOnly()
    {
        TfmRNM page;
        // Typed key by key because setText() bypasses a validator; "a" and "-" are dropped,
        // leaving 771.2.
        QTest::keyClicks(page.edtINN, QStringLiteral("77a1.2-"));
        QCOMPARE(page.edtINN->text(), QStringLiteral("771.2"));
        QCOMPARE(page.edtINN->maxLength(), 12);
        QCOMPARE(page.edtSerial->maxLength(), 20);
        QCOMPARE(page.edtNumber->maxLength(), 10);
        QVERIFY(page.edtRNM->isReadOnly());
    }

    void generatesFromTheEdits()
    {
        TfmRNM page;
        page.edtNumber->setText(QStringLiteral("1"));
        page.edtINN->setText(QStringLiteral("123456789012"));
        page.edtSerial->setText(QStringLiteral("12345"));
        Control::clearCalls();
        clickButton(page, "btnGenerateRNM");
        // The first ten digits are the number 1 padded with zeros.
        QCOMPARE(page.edtRNM->text(), QStringLiteral("0000000001008250"));
        QVERIFY(Control::calls().isEmpty());
    }

    void generatedNumberIsAcceptedByTheRegistration()
    {
        TfmRNM page;
        clickButton(page, "btnReadSerialNumber");
        QCOMPARE(page.edtSerial->text(), QStringLiteral("0000000000314159"));
        page.edtNumber->setText(QStringLiteral("4242"));
        page.edtINN->setText(QStringLiteral("771234567890"));
        clickButton(page, "btnGenerateRNM");
        const QString rnm = page.edtRNM->text();
        QCOMPARE(rnm.size(), 16);

        QString wrong = rnm;
        // Adding 1 modulo 10 keeps a digit and always changes it: 9 becomes 0.
        wrong[15] = QChar(u'0' + (rnm.at(15).digitValue() + 1) % 10);
        // The wrong number goes first, while the register is still unregistered, so the refusal
        // cannot come from an earlier success.
        const int refused = registerWith(wrong);
        QVERIFY(refused > 0);
        QCOMPARE(registerWith(rnm), 0);
    }

    void failedSerialReadKeepsTheEdit()
    {
        TfmRNM page;
        page.edtSerial->setText(QStringLiteral("777"));
        Control::injectResult(Op::ReadSerialNumber, 1);
        clickButton(page, "btnReadSerialNumber");
        QCOMPARE(page.edtSerial->text(), QStringLiteral("777"));
        // Shows that the read was tried and failed, not that the click did nothing.
        QCOMPARE(Driver().ResultCode.value(), 1);
    }
};

QTEST_MAIN(tst_fmuRNM)
#include "tst_fmuRNM.moc"
