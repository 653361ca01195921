// The minimisation mask page: the value and the boxes kept in step, reading and writing table
// 17, field 28 of the emulated register, and a failed read that changes nothing.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuMinimizeEF.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

class tst_fmuMinimizeEF : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void readTicksBitsAndClickRecomputes()
    {
        Control::setTableValue(17, 1, 28, 4097);
        TfmMinimizeEF page;
        QCOMPARE(page.Boxes.size(), 9);
        clickButton(page, "btnReadValue");
        QCOMPARE(page.edtValue->text(), QStringLiteral("4097"));
        for (QCheckBox *box : page.Boxes) {
            const int bit = box->property("Tag").toInt();
            QCOMPARE(box->isChecked(), bit == 0 || bit == 12);
        }
        page.BoxOfBit(10)->click();
        QCOMPARE(page.edtValue->text(), QStringLiteral("5121"));
        clickButton(page, "btnWriteValue");
        QCOMPARE(Control::tableValue(17, 1, 28).toInt(), 5121);
    }

    // A box changed without the mouse updates the value too: the space bar, an assistive
    // tool's toggle action, a value set from code.
    void everyWayOfTogglingRecomputes()
    {
        TfmMinimizeEF page;
        QCheckBox *box = page.BoxOfBit(10);
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(page.edtValue->text(), QStringLiteral("1024"));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!box->isChecked());
        QCOMPARE(page.edtValue->text(), QStringLiteral("0"));
        page.BoxOfBit(12)->setChecked(true);
        QCOMPARE(page.edtValue->text(), QStringLiteral("4096"));
    }

    // Setting the boxes from a value does not recompute the edit box by box.
    void setValueKeepsTheGivenValue()
    {
        TfmMinimizeEF page;
        int changes = 0;
        connect(page.edtValue, &QLineEdit::textChanged, this, [&changes] { ++changes; });
        page.SetValue(0x1C3F);
        QCOMPARE(changes, 1);
        QCOMPARE(page.GetValue(), 0x1C3F);
        // Bits without a box do not come back.
        page.SetValue(0x40);
        QCOMPARE(page.GetValue(), 0);
        QCOMPARE(page.edtValue->text(), QStringLiteral("64"));
    }

    // The mask written from the page shapes the next receipt: no VAT rate nor VAT sum in its item.
    void writtenMaskShapesTheNextReceipt()
    {
        TDriver &drv = Driver();
        registerAndOpenShift(drv);
        TfmMinimizeEF page;
        page.BoxOfBit(4)->click();
        page.BoxOfBit(10)->click();
        clickButton(page, "btnWriteValue");
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Товар"), 122, 1, 1), 0);
        QCOMPARE(closeFnReceipt(drv, 122, 0), 0);
        const auto item = tlvTags(tlvValues(storedDocumentTags(quint32(int(drv.DocumentNumber))), 1059).value(0));
        QVERIFY(tlvValues(item, 1199).isEmpty());
        QVERIFY(tlvValues(item, 1200).isEmpty());
        QCOMPARE(tlvValues(item, 1043), QList<QByteArray>({QByteArray::fromHex("a82f")}));
    }

    void failedReadLeavesTheBoxes()
    {
        TfmMinimizeEF page;
        page.SetValue(3);
        Control::setTableValue(17, 1, 28, 4096);
        Control::injectResult(Op::ReadTable, 93);
        clickButton(page, "btnReadValue");
        QCOMPARE(page.edtValue->text(), QStringLiteral("3"));
        QVERIFY(page.BoxOfBit(0)->isChecked() && page.BoxOfBit(1)->isChecked() && !page.BoxOfBit(12)->isChecked());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }
};

QTEST_MAIN(tst_fmuMinimizeEF)
#include "tst_fmuMinimizeEF.moc"
