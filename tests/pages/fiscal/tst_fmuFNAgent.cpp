// The agent page on the emulated register: the phone list splitter, the agent sign as item or
// document tag, the guards that send nothing, document mode, and a failing structure.

#include "support/PageFixture.h"
#include "support/FnFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/core/FNUtils.h"
#include "pages/fiscal/fmuFNAgent.h"
#include "shell/core/untDriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;

namespace {

// A receipt with one item, so item-bound tags have their item; the calls so far forgotten.
void openReceiptWithItem()
{
    ::openReceiptWithItem(Driver());
    // callNames() is compared with complete lists, so the calls that opened the receipt would
    // otherwise stand at the head of each one.
    Control::clearCalls();
}

// The logged calls by name in the order they were made. Comparing the whole list catches an extra,
// missing or misplaced call alike.
QStringList callNames()
{
    QStringList r;
    for (const auto &c : Control::calls())
        r << c.op;
    return r;
}

// Clears the boxes that choose which tags are sent, found by the "chkUse" start of their object
// names. Other check boxes keep their state, and a new box takes part only if it is named the same
// way.
void untickAll(TfmFNAgent &page)
{
    for (QCheckBox *box : page.findChildren<QCheckBox *>())
        if (box->objectName().startsWith(QLatin1String("chkUse")))
            box->setChecked(false);
}

} // namespace

// Except for the splitter, the tests work on the page with its two modes: tags bound to the
// receipt's item or to the whole document. The mode decides which driver call is used and which
// supplier fields are enabled; the log of calls and the driver's last tag values show what was
// sent.
class tst_fmuFNAgent : public PageTest
{
    Q_OBJECT

    void started() override
    {
        Control::clearCalls();
    }

private Q_SLOTS:
    // Commas and blanks both separate, and blanks around a comma or at the ends add nothing: " 1,
    // 2 " gives two parts. Each comma does count, so "1,,2" has an empty middle part and a lone
    // comma gives two empty ones, while empty text gives none. Quotes keep separators inside a
    // part, a doubled quote stands for one, and an unclosed quote runs to the end.
    void phoneSplitter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << "+79990000001" << QStringList({"+79990000001"});
        QTest::newRow("comma and blank") << " 1, 2 " << QStringList({"1", "2"});
        QTest::newRow("blank splits") << "1 2" << QStringList({"1", "2"});
        QTest::newRow("two commas") << "1,,2" << QStringList({"1", "", "2"});
        QTest::newRow("comma at the end") << "1," << QStringList({"1", ""});
        QTest::newRow("comma alone") << "," << QStringList({"", ""});
        QTest::newRow("quoted") << "\"1, 2\",3" << QStringList({"1, 2", "3"});
        QTest::newRow("doubled quote") << "\"a\"\"b\"" << QStringList({"a\"b"});
        QTest::newRow("unclosed quote") << "\"a,b" << QStringList({"a,b"});
        QTest::newRow("control characters") << "\t1,\n2" << QStringList({"1", "2"});
        // Joined from QString pieces, because converting a plain char literal would stop at the
        // NUL before the splitter saw it.
        QTest::newRow("NUL ends the text") << QStringLiteral("1,2") + QChar(0) + QStringLiteral("3") << QStringList({"1", "2"});
    }
    void phoneSplitter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(SplitDelimitedText(text), parts);
    }

    // The same sign goes out as tag 1222 with the item call or as tag 1057 with the document call.
    void agentSign_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("op");
        QTest::newRow("item") << false << 1222 << "FNSendTagOperation";
        QTest::newRow("document") << true << 1057 << "FNSendTag";
    }
    void agentSign()
    {
        QFETCH(bool, document);
        QFETCH(int, tag);
        QFETCH(QString, op);
        openReceiptWithItem();
        TfmFNAgent page;
        // Each box stands for the bit of its index: 2 gives 4 and 6 gives 64, together the 68
        // expected below. The remaining boxes have to start unticked, or the sum would differ.
        page.chkAgent[2]->setChecked(true);
        page.chkAgent[6]->setChecked(true);
        (document ? page.rbTagsDocument : page.rbTagsPosition)->click();
        clickButton(page, "btnFNSendAgentSign");
        QCOMPARE(callNames(), QStringList({op}));
        // The log also holds calls that were refused, so the result code is checked as well as the
        // name.
        QCOMPARE(Control::calls().at(0).code, 0);
        QCOMPARE(int(Driver().TagNumber), tag);
        QCOMPARE(int(Driver().TagValueInt), 68);
    }

    void agentDataPhonesAsSubTags()
    {
        openReceiptWithItem();
        TfmFNAgent page;
        untickAll(page);
        page.chkUse1075->setChecked(true);
        // Splits into three parts, the middle one empty. With the single value of 1016 that makes
        // the four FNAddTag calls between begin and send, so the empty phone is passed on and not
        // skipped.
        page.edt1075->setText(QStringLiteral("+71,,+72"));
        page.chkUse1016->setChecked(true);
        page.edt1016->setText(QStringLiteral("7700000000"));
        clickButton(page, "btnSendAgentData");
        QCOMPARE(callNames(), QStringList({"FNBeginSTLVTag", "FNAddTag", "FNAddTag", "FNAddTag", "FNAddTag",
                                           "FNSendSTLVTagOperation"}));
        for (const auto &c : Control::calls())
            QCOMPARE(c.code, 0);
    }

    // The supplier's item-bound fields follow the choice, also one made without a click (a
    // screen reader's toggle).
    void choiceToggledWithoutAClick()
    {
        TfmFNAgent page;
        toggleAsAssistiveTechnology(page.rbTagsDocument);
        QVERIFY(!page.rbTagsPosition->isChecked());
        // The element type is written out because the list mixes line edits and a check box, from
        // which no common type can be deduced.
        for (QWidget *w : std::initializer_list<QWidget *>{page.edtSupplierINN, page.edt1225, page.chkUse1225})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!page.btnSendSupplierINN->isEnabled());
        // Back again, to show that the fields are enabled by the choice as well as disabled.
        toggleAsAssistiveTechnology(page.rbTagsPosition);
        QVERIFY(page.edtSupplierINN->isEnabled());
        QVERIFY(page.btnSendSupplierINN->isEnabled());
    }

    // Tries seven ways of sending: three buttons in item mode, two in document mode and the two
    // direct calls. Not one may reach the register, not even to begin a structure that would then
    // stay empty.
    void nothingTickedSendsNothing()
    {
        openReceiptWithItem();
        TfmFNAgent page;
        untickAll(page);
        for (const char *button : {"btnSendAgentData", "btnSendSupplierData", "btnSendSupplierINN"})
            clickButton(page, button);
        page.rbTagsDocument->click();
        // The supplier INN button is left out here, as it is disabled in document mode.
        for (const char *button : {"btnSendAgentData", "btnSendSupplierData"})
            clickButton(page, button);
        // The item-bound calls of the receipt page are guarded alike.
        page.SendAgentDataPosition();
        page.SendSupplierDataPosition();
        QCOMPARE(callNames(), QStringList());
    }

    // In document mode the supplier's phones go out as plain tags, one call per phone, without a
    // structure around them.
    void documentModeSendsOnlySupplierPhones()
    {
        openReceiptWithItem();
        TfmFNAgent page;
        page.edt1171->setText(QStringLiteral("+71, +72"));
        // Filled in to show that a value in a disabled field is not sent along.
        page.edt1225->setText(QStringLiteral("Поставщик"));
        page.rbTagsDocument->click();
        QVERIFY(!page.edtSupplierINN->isEnabled());
        QVERIFY(!page.btnSendSupplierINN->isEnabled());
        QVERIFY(!page.edt1225->isEnabled());
        QVERIFY(!page.chkUse1225->isEnabled());
        clickButton(page, "btnSendSupplierData");
        QCOMPARE(callNames(), QStringList({"FNSendTag", "FNSendTag"}));
        QCOMPARE(int(Driver().TagNumber), 1171);
        // The driver keeps the values of its last call, so this is the second phone, with the
        // blank after the comma gone.
        QCOMPARE(QString(Driver().TagValueStr), QStringLiteral("+72"));
        page.rbTagsPosition->click();
        QVERIFY(page.edtSupplierINN->isEnabled());
    }

    // When the structure cannot be begun, no tags are added and nothing is sent. No message box
    // appears and the button can be used again.
    void failingStructureStopsSilently()
    {
        openReceiptWithItem();
        TfmFNAgent page;
        // The boxes are not unticked here: with nothing to send the page would stop before this
        // call and the injected failure would go unused.
        Control::injectResult(Op::FNBeginSTLVTag, 2);
        clickButton(page, "btnSendAgentData");
        QCOMPARE(callNames(), QStringList({"FNBeginSTLVTag"}));
        QCOMPARE(m_env->boxes->shown.size(), 0);
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnSendAgentData"))->isEnabled());
    }
};

QTEST_MAIN(tst_fmuFNAgent)
#include "tst_fmuFNAgent.moc"
