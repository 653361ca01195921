// The free-tag page: the value controls of each type, the properties it sends, and the
// FN's description of a tag on the emulated register.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuFNTag.h"
#include "shell/core/untDriver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <QtTest>

using kestrel::emu::Control;

// The chosen type decides which value edits are enabled, and a disabled edit leaves its driver
// property as it was. The tests therefore set the type before the value, then press a send button
// and read the properties back from the shared Driver().
class tst_fmuFNTag : public PageTest
{
    Q_OBJECT

    void started() override
    {
        Control::clearCalls();
    }

private Q_SLOTS:
    // The row equals the type code except for FVLN, which sits in row 4 with code 11. That is why
    // the page needs a lookup in both directions and why code 4 matches no row.
    void typeTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("enabled"); // i int, b bin, l length, f fvln, d date, s string
        QTest::newRow("Byte") << 0 << 0 << "i";
        QTest::newRow("Uint16") << 1 << 1 << "i";
        QTest::newRow("UInt32") << 2 << 2 << "i";
        QTest::newRow("VLN") << 3 << 3 << "bl";
        QTest::newRow("FVLN") << 4 << 11 << "fl";
        QTest::newRow("bit field") << 5 << 5 << "bl";
        QTest::newRow("UnixTime") << 6 << 6 << "d";
        QTest::newRow("string") << 7 << 7 << "s";
        QTest::newRow("STLV") << 8 << 8 << "";
        QTest::newRow("ByteArray") << 9 << 9 << "";
    }
    // Each letter in the enabled column stands for one control or, for d, the date and time pair.
    // Every control is compared for every type, so one that stays enabled by mistake is caught as
    // well.
    void typeTable()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(QString, enabled);
        TfmFNTag page;
        page.cbTagType->setCurrentIndex(index);
        QCOMPARE(page.GetTagType(), code);
        QCOMPARE(page.edtTagValueInt->isEnabled(), enabled.contains(u'i'));
        QCOMPARE(page.edtTagValueBin->isEnabled(), enabled.contains(u'b'));
        QCOMPARE(page.edtTagValueLength->isEnabled(), enabled.contains(u'l'));
        QCOMPARE(page.edtTagVAlueFVLN->isEnabled(), enabled.contains(u'f'));
        QCOMPARE(page.dtPickerDate->isEnabled(), enabled.contains(u'd'));
        QCOMPARE(page.dtPickerTime->isEnabled(), enabled.contains(u'd'));
        QCOMPARE(page.edtTagValueStr->isEnabled(), enabled.contains(u's'));
        // Disabled edits take the button face colour.
        QCOMPARE(page.edtTagValueInt->palette().color(QPalette::Base),
                 page.palette().color(enabled.contains(u'i') ? QPalette::Base : QPalette::Button));
    }

    // The value 258 is 0x0102 and goes out low byte first: 02 01. Length 8 pads it with zero bytes
    // at the high end, while 0 and 9 lie outside the accepted lengths and give an empty array.
    void binaryValue_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two bytes") << "2" << QByteArray::fromHex("0201");
        QTest::newRow("eight bytes") << "8" << QByteArray::fromHex("0201000000000000");
        QTest::newRow("nine gives nothing") << "9" << QByteArray();
        QTest::newRow("zero gives nothing") << "0" << QByteArray();
    }
    void binaryValue()
    {
        QFETCH(QString, length);
        QFETCH(QByteArray, bytes);
        TfmFNTag page;
        // Takes the type code, not the row of the list.
        page.SetTagType(3);
        page.edtTagNumber->setText(QStringLiteral("1162"));
        page.edtTagValueBin->setText(QStringLiteral("258"));
        page.edtTagValueLength->setText(length);
        // A marker: it survives only if the page does not write the string property for a type
        // whose string edit is disabled.
        Driver().TagValueStr = QStringLiteral("untouched");
        clickButton(page, "btnFNSendTag");
        QCOMPARE(int(Driver().TagNumber), 1162);
        QCOMPARE(int(Driver().TagType), 3);
        QCOMPARE(QByteArray(Driver().TagValueBin), bytes);
        // The length is passed on as typed, even when it is 0 or 9 and no bytes were made.
        QCOMPARE(int(Driver().TagValueLength), length.toInt());
        QCOMPARE(QString(Driver().TagValueStr), QStringLiteral("untouched")); // disabled: not set
        // An unusable length does not stop the operation: the tag is sent once in all four rows.
        QCOMPARE(Control::calls(kestrel::Op::FNSendTag).size(), 1);
    }

    void valuesOfOtherTypes()
    {
        TfmFNTag page;
        page.SetTagType(2);
        // The largest unsigned 32-bit value. The driver property is a signed int with the same
        // bits, so 4294967295 reads back as -1.
        page.edtTagValueInt->setText(QStringLiteral("4294967295"));
        clickButton(page, "btnSendTagOperation");
        QCOMPARE(int(Driver().TagValueInt), -1);
        QCOMPARE(Control::calls(kestrel::Op::FNSendTagOperation).size(), 1);

        page.SetTagType(6);
        page.dtPickerDate->setDate(QDate(2026, 12, 17));
        // The 250 milliseconds must be dropped, since the expected value ends at whole seconds.
        page.dtPickerTime->setTime(QTime(9, 30, 15, 250));
        clickButton(page, "btnFNSendTag");
        QCOMPARE(TDateTime(Driver().TagValueDateTime).toQDateTime(), QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));

        page.SetTagType(11);
        // The fractional value is typed with the locale's decimal separator.
        page.edtTagVAlueFVLN->setText(QLocale().toString(1.25));
        clickButton(page, "btnFNSendTag");
        QCOMPARE(double(Driver().TagValueFVLND), 1.25);

        // A text that is no number stops before the send.
        Control::clearCalls();
        page.edtTagNumber->setText(QStringLiteral("12a"));
        clickButton(page, "btnFNSendTag");
        // A single box in total also shows that the three sends before it raised none.
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(Control::calls().isEmpty());
    }

    // Into an open receipt: a total sent as text is refused with the bad-parameter answer and
    // the receipt keeps its one real total; a requisite of its own type goes in.
    void sendIntoAReceipt()
    {
        TDriver &drv = Driver();
        openReceiptWithItem(drv);
        TfmFNTag page;
        page.edtTagNumber->setText(QStringLiteral("1020"));
        page.SetTagType(7);
        page.edtTagValueStr->setText(QStringLiteral("xyz"));
        clickButton(page, "btnFNSendTag");
        QCOMPARE(int(drv.ResultCode), int(kestrel::rc::FnBadParams));
        // The type is still 7 from the refused send, so changing the number and the text is
        // enough. The receipt must accept this tag although the previous one was refused.
        page.edtTagNumber->setText(QStringLiteral("1192"));
        page.edtTagValueStr->setText(QStringLiteral("Доп. реквизит"));
        clickButton(page, "btnFNSendTag");
        QCOMPARE(int(drv.ResultCode), 0);
        // Pays 10 for the item. The refused total must not have damaged the receipt, or this
        // closing would fail.
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        const auto tags = storedDocumentTags(quint32(int(drv.DocumentNumber)));
        // The total of 10 is stored in hundredths as 1000 = 0x03E8, low byte first: e8 03. A list
        // with exactly one value proves that the text sent as 1020 did not get in.
        QCOMPARE(tlvValues(tags, 1020), QList<QByteArray>({QByteArray::fromHex("e803")}));
        QCOMPARE(tlvValues(tags, 1192).size(), 1);
    }

    // Asks the FN about a known tag, then an unknown one. The first answer fills the type, the
    // length and the description, and choosing the type also enables the matching edit.
    void tagDescription()
    {
        TfmFNTag page;
        page.edtTagNumber->setText(QStringLiteral("1225"));
        clickButton(page, "btnFNGetTagDescription");
        QCOMPARE(page.GetTagType(), 7);
        QVERIFY(page.edtTagValueStr->isEnabled());
        QCOMPARE(page.edtTagValueLength->text(), QStringLiteral("256"));
        QCOMPARE(page.edtTagDescription->text(), QStringLiteral("наименование поставщика"));
        // An unknown tag ends silently, the fields as they were.
        page.edtTagNumber->setText(QStringLiteral("9999"));
        clickButton(page, "btnFNGetTagDescription");
        // The old description stays beside the new number 9999, so after a failed request the
        // fields still describe the previous tag.
        QCOMPARE(page.edtTagDescription->text(), QStringLiteral("наименование поставщика"));
        QCOMPARE(m_env->boxes->shown.size(), 0);
        // A type code the list does not hold leaves no type chosen.
        page.SetTagType(4);
        QCOMPARE(page.cbTagType->currentIndex(), -1);
        // With no row chosen the page reports -1, so callers of GetTagType() have to expect a
        // value that is not a type code.
        QCOMPARE(page.GetTagType(), -1);
    }
};

QTEST_MAIN(tst_fmuFNTag)
#include "tst_fmuFNTag.moc"
