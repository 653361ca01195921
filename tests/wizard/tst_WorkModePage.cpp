// The work-mode page and the reasons dialog against the emulated register: which boxes the
// page enables, where their values come from, what Next refuses and stores, the OSU check,
// the time zone written to the register, and the reason code round trip through the dialog.

#include "support/AccessibleToggle.h"
#include "support/WizardFixture.h"

#include "kestrel/emulator/EmuFiscal.h"
#include "wizard/WizardGuard.h"
#include "wizard/fmuReasonCodes.h"
#include "wizard/fmuWorkMode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// The position in the list is the bit number, and a null entry marks a bit that has no box. Ticked
// boxes at positions 1 and 5 give 0x22.
int checkedBits(const QList<QCheckBox *> &boxes)
{
    int bits = 0;
    for (int bit = 0; bit < boxes.size(); ++bit)
        if (boxes.at(bit) && boxes.at(bit)->isChecked())
            bits |= 1 << bit;
    return bits;
}

// The reverse of checkedBits. It clears boxes as well as ticking them, so earlier ticks do not
// linger; a bit without a box is dropped.
void checkBits(const QList<QCheckBox *> &boxes, int bits)
{
    for (int bit = 0; bit < boxes.size(); ++bit)
        if (boxes.at(bit))
            boxes.at(bit)->setChecked(bits & (1 << bit));
}

bool readsTable(int table)
{
    // The blank at the end belongs to the key: without it, table 2 would also match a call on
    // table 24.
    const QString key = QStringLiteral("Table=%1 ").arg(table);
    for (const auto &c : Control::calls(Op::ReadTable))
        if (c.detail.startsWith(key))
            return true;
    return false;
}

// The bounds are those of an unsigned 32-bit mask. The same text serves for a refused Next and for
// a refused opening of the dialog.
const QString kReasonsField = QStringLiteral(
    "Значение поля \"Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2)\" должно быть от 0 до 4294967295");

} // namespace

// Tests fill Controller().RegParams or the emulated register, let FormShow turn them into ticked
// boxes and read the boxes as bit masks; or they tick boxes, run Next and read the record back.
// The emulator's call log shows what the page asked of the register or wrote to it, and
// m_emu.boxes holds the questions. The reasons dialog is tested both alone and through the page's
// button. Each test and data row has its own page and a newly started emulator.
class TestWorkModePage : public QObject
{
    Q_OBJECT

private:
    WizardFixture m_emu;
    // On the heap, so that init can build the page after the emulator has started and cleanup can
    // destroy it before the emulator ends.
    std::unique_ptr<TfmWorkMode> m_page;

    // Hands out the controller's own record, so assignments through it are what the page sees.
    TRegParams &R() { return Controller().RegParams; }
    TfmWorkMode &page() { return *m_page; }
    // Empty when Next went through, otherwise the refusal or "<abort>".
    QString next() { return WizardFixture::refusal([this] { m_page->Next(); }); }

private Q_SLOTS:
    void init()
    {
        m_emu.start();
        m_page = std::make_unique<TfmWorkMode>();
    }
    void cleanup()
    {
        // Goes first, so that the page is gone before the emulator it works with is shut down.
        m_page.reset();
        m_emu.finish();
    }

    void enabling_data()
    {
        QTest::addColumn<int>("ffd");
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::newRow("FFD 1.05, first registration") << 2 << true << false;
        QTest::newRow("FFD 1.05, re-registration") << 2 << false << false;
        QTest::newRow("FFD 1.2, first registration") << 4 << true << false;
        QTest::newRow("FFD 1.2, re-registration") << 4 << false << false;
        QTest::newRow("FFD 1.2, new FN") << 4 << false << true;
    }
    void enabling()
    {
        QFETCH(int, ffd);
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        R().FFD = ffd;
        R().FirstTime = firstTime;
        R().NewFN = newFN;
        QCOMPARE(WizardFixture::refusal([this] { page().FormShow(); }), QString());
        TfmWorkMode &p = page();
        // These are bits 4 to 7 of the extended modes and bits 6 and 7 of the work modes, the ones
        // that FFD 1.2 brought.
        for (QCheckBox *b : {p.chkWorkModeEx4, p.chkWorkModeEx5, p.chkWorkModeEx6, p.chkWorkModeEx7, p.chkWorkMode6,
                             p.chkWorkMode7})
            QVERIFY2(b->isEnabled() == (ffd == 4), qPrintable(b->objectName()));
        for (QCheckBox *b : {p.chkWorkModeEx0, p.chkWorkModeEx3, p.chkWorkMode0, p.chkWorkMode5, p.chkTax0})
            QVERIFY(b->isEnabled());
        // The element type is spelled out because a braced list of different widget pointers has
        // no common type for the loop to deduce.
        for (QWidget *w : std::initializer_list<QWidget *>{p.cbReasonCode, p.lblReasonCode, p.edtReasonCodes,
                                                           p.lblReasonCodexEx, p.btnSelectReasonCodes})
            QVERIFY2(w->isEnabled() == !firstTime, qPrintable(w->objectName()));
        QCOMPARE(p.lblAgent->isEnabled(), ffd == 2);
        for (QCheckBox *b : p.AgentBoxes())
            QCOMPARE(b->isEnabled(), ffd == 2);
        // With a new FN the single reason code is enabled but hidden, so the two states need
        // separate checks. The page is not shown, hence isVisibleTo().
        QCOMPARE(p.cbReasonCode->isVisibleTo(&p), !firstTime && !newFN);
        QCOMPARE(p.lblReasonCode->isVisibleTo(&p), !firstTime && !newFN);
    }

    // The record's values win over the register's tables, which win over the fiscalization result.
    void fillPrecedence_data()
    {
        QTest::addColumn<bool>("fromRecord");
        QTest::newRow("record") << true;
        QTest::newRow("register") << false;
    }
    void fillPrecedence()
    {
        QFETCH(bool, fromRecord);
        // The arguments are tax system, work modes, extended modes, agent bits and automat number,
        // as the expected register values below show.
        WizardFixture::registerDevice(0x01, 0x04, 0x03, 0x05, QStringLiteral("A-17"));
        R().FirstTime = false;
        R().FFD = 4;
        R().OFDEnabled = true;
        if (fromRecord) {
            // Each value differs from the register's, so a box filled from the wrong source shows
            // up in its mask.
            R().TaxSystem = 0x22;
            R().WorkMode = 0x24;
            R().WorkModeEx = 0x90;
            R().Agent = 0x40;
            R().AutomatNumber = QStringLiteral("B-2");
        }
        QCOMPARE(WizardFixture::refusal([this] { page().FormShow(); }), QString());
        QCOMPARE(checkedBits(page().TaxBoxes()), fromRecord ? 0x22 : 0x01);
        QCOMPARE(checkedBits(page().WorkModeBoxes()), fromRecord ? 0x24 : 0x04);
        QCOMPARE(checkedBits(page().WorkModeExBoxes()), fromRecord ? 0x90 : 0x03);
        QCOMPARE(checkedBits(page().AgentBoxes()), fromRecord ? 0x40 : 0x05);
        QCOMPARE(page().edtAutomatNumber->text(), fromRecord ? QStringLiteral("B-2") : QStringLiteral("A-17"));
        // 0x24 and 0x04 both contain bit 2, the automatic mode, which is what opens the number for
        // editing.
        QVERIFY(page().edtAutomatNumber->isEnabled());
        // The query is made once, even when the record already supplies every value.
        QCOMPARE(Control::calls(Op::FNGetFiscalizationResult).size(), 1);
    }

    // A first registration reads only the agent bits; the result query is not made.
    void fillFirstRegistration()
    {
        // Both fields are filled, but just the agent bits in field 16 may reach the page; the
        // extended modes in field 21 must be ignored.
        Control::setTableValue(18, 1, 16, 0x03);
        Control::setTableValue(18, 1, 21, 0x0F);
        R().FirstTime = true;
        R().FFD = 2;
        // Everything is ticked beforehand, so the zeros below prove that the show clears the boxes
        // and does not merely leave them alone.
        checkBits(page().TaxBoxes(), 0x3F);
        checkBits(page().WorkModeExBoxes(), 0xFF);
        page().edtAutomatNumber->setText(QStringLiteral("keep"));
        page().FormShow();
        QCOMPARE(checkedBits(page().TaxBoxes()), 0);
        QCOMPARE(checkedBits(page().WorkModeBoxes()), 0);
        QCOMPARE(checkedBits(page().WorkModeExBoxes()), 0);
        QCOMPARE(checkedBits(page().AgentBoxes()), 0x03);
        // The number is not cleared, though its edit is locked while the automatic mode is off.
        QCOMPARE(page().edtAutomatNumber->text(), QStringLiteral("keep"));
        QVERIFY(!page().edtAutomatNumber->isEnabled());
        QVERIFY(Control::calls(Op::FNGetFiscalizationResult).isEmpty());
        // Table 24 holds the automat number, which a first registration does not take over.
        QVERIFY(!readsTable(24));
    }

    // Before the first registration the result query fails quietly; an older model keeps
    // the automat number and extended modes of the record.
    void fillWithoutResultOrOnOlderModel_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("readsRegister");
        QTest::newRow("not registered") << QStringLiteral("standard") << true;
        QTest::newRow("model 19") << QStringLiteral("legacy") << false;
    }
    void fillWithoutResultOrOnOlderModel()
    {
        QFETCH(QString, profile);
        QFETCH(bool, readsRegister);
        // Starts the emulator again with the row's profile. The page from init already exists, so
        // it must find out about the model when it is shown.
        m_emu.start(profile);
        // Set for both profiles: the older model has to leave this number unread, not find it
        // missing.
        Control::setTableValue(24, 1, 1, QStringLiteral("REG-9"));
        if (readsRegister)
            Control::setTableValue(18, 1, 21, 0x06);
        R().FirstTime = false;
        R().FFD = 2;
        R().OFDEnabled = true;
        page().edtAutomatNumber->setText(QStringLiteral("keep"));
        QCOMPARE(WizardFixture::refusal([this] { page().FormShow(); }), QString());
        QVERIFY(m_emu.boxes->shown.isEmpty());
        // The query was made and failed, yet no box appeared: having no earlier registration is an
        // ordinary state and not an error to report.
        QCOMPARE(Control::calls(Op::FNGetFiscalizationResult).size(), 1);
        // With no result to fall back on, these two masks end up empty, while the extended modes
        // and the automat number can still come from the tables.
        QCOMPARE(checkedBits(page().TaxBoxes()), 0);
        QCOMPARE(checkedBits(page().WorkModeBoxes()), 0);
        QCOMPARE(checkedBits(page().WorkModeExBoxes()), readsRegister ? 0x06 : 0);
        QCOMPARE(page().edtAutomatNumber->text(), readsRegister ? QStringLiteral("REG-9") : QStringLiteral("keep"));
        QCOMPARE(readsTable(24), readsRegister);
    }

    // A failing read ends the show with the register's error; what was filled before stays.
    void failingReadKeepsEarlierBoxes()
    {
        R().FirstTime = false;
        R().FFD = 4;
        // Tax system and work modes come from the record and need no table read, so they are in
        // their boxes before the failure.
        R().TaxSystem = 0x04;
        R().WorkMode = 0x08;
        // Makes a table read fail with code 2.
        Control::injectResult(Op::ReadTable, 2);
        const QString refusal = WizardFixture::refusal([this] { page().FormShow(); });
        // Just the code is compared, as the rest of the text is the register's description of it.
        QVERIFY2(refusal.startsWith(QStringLiteral("Ошибка 2, ")), qPrintable(refusal));
        QCOMPARE(checkedBits(page().TaxBoxes()), 0x04);
        QCOMPARE(checkedBits(page().WorkModeBoxes()), 0x08);
        // The query follows the table reads, so the failed show never gets that far.
        QVERIFY(Control::calls(Op::FNGetFiscalizationResult).isEmpty());
    }

    void nextRefusals_data()
    {
        QTest::addColumn<int>("ffd");
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<int>("tax");
        QTest::addColumn<QString>("reasons");
        QTest::addColumn<QString>("refusal");
        // This text and the next contain line breaks and are compared whole, including the \r\n
        // pairs.
        const QString noTax = QStringLiteral("Внимание!\r\nВыберите систему налогообложения");
        const QString noReason = QStringLiteral(
            "Внимание!\r\nНе выбрана ни один из расширенных кодов\r\nпричин изменения сведений о ККТ.\r\nЕсли причины нет "
            "в списке, укажите \"32. Иные причины\"");
        QTest::newRow("no tax system") << 2 << true << 0 << QStringLiteral("0") << noTax;
        QTest::newRow("FFD 1.2 re-registration without reason") << 4 << false << 1 << QStringLiteral("0") << noReason;
        // 2147483648 is 0x80000000, bit 31 alone, which is the reason "32. Иные причины". A signed
        // 32-bit conversion could not hold it.
        QTest::newRow("FFD 1.2 re-registration, other reasons only") << 4 << false << 1 << QStringLiteral("2147483648")
                                                                     << QString();
        QTest::newRow("FFD 1.2 first registration") << 4 << true << 1 << QStringLiteral("0") << QString();
        QTest::newRow("FFD 1.05 re-registration") << 2 << false << 1 << QStringLiteral("0") << QString();
        QTest::newRow("largest mask") << 4 << false << 1 << QStringLiteral("4294967295") << QString();
        // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and be reported as
        // a missing reason instead of a value out of range.
        QTest::newRow("33 bits") << 4 << false << 1 << QStringLiteral("4294967296") << kReasonsField;
        // Too large even for the 64-bit conversion, which then fails; the operator must get the
        // same range message.
        QTest::newRow("beyond 64 bits") << 4 << false << 1 << QStringLiteral("99999999999999999999") << kReasonsField;
        // Empty text is not taken for 0. The field is checked even on a first registration under
        // FFD 1.05, where no reason is needed.
        QTest::newRow("empty") << 2 << true << 1 << QString() << kReasonsField;
    }
    void nextRefusals()
    {
        QFETCH(int, ffd);
        QFETCH(bool, firstTime);
        QFETCH(int, tax);
        QFETCH(QString, reasons);
        QFETCH(QString, refusal);
        R().FFD = ffd;
        R().FirstTime = firstTime;
        // The boxes are ticked directly and FormShow is not called, since it would overwrite the
        // row's values.
        checkBits(page().TaxBoxes(), tax);
        page().edtReasonCodes->setText(reasons);
        QCOMPARE(next(), refusal);
        // NotChosen is what the record holds before a page stores something, so finding it after a
        // refusal shows that nothing was written.
        QCOMPARE(R().TaxSystem, refusal.isEmpty() ? quint8(tax) : quint8(NotChosen));
        if (refusal.isEmpty())
            QCOMPARE(R().ReasonCodesEx, quint32(reasons.toULongLong()));
    }

    void nextStores()
    {
        R().FFD = 4;
        R().FirstTime = false;
        checkBits(page().TaxBoxes(), 0x31);
        // 0x0C and the 0x31 below leave out bits 6 and 7 of the work modes and bit 7 of the
        // extended ones, so the OSU question does not come into this test.
        checkBits(page().WorkModeBoxes(), 0x0C);
        checkBits(page().WorkModeExBoxes(), 0x31);
        checkBits(page().AgentBoxes(), 0x41);
        // The blanks around the number are no part of it.
        page().edtAutomatNumber->setText(QStringLiteral("  AV-5 "));
        // The stored code is not the position in the list: entry 2 gives code 4.
        page().cbReasonCode->setCurrentIndex(2);
        // 2147483652 is 0x80000000 + 4, that is bits 31 and 2.
        page().edtReasonCodes->setText(QStringLiteral("2147483652"));
        QCOMPARE(next(), QString());
        QCOMPARE(R().TaxSystem, quint8(0x31));
        QCOMPARE(R().WorkMode, quint8(0x0C));
        QCOMPARE(R().WorkModeEx, quint8(0x31));
        QCOMPARE(R().Agent, quint8(0x41));
        QCOMPARE(R().AutomatNumber, QStringLiteral("AV-5"));
        QCOMPARE(R().ReasonCode, 4);
        QCOMPARE(R().ReasonCodesEx, 0x80000004u);
        // Without a zone chosen the register keeps its own.
        QVERIFY(Control::calls(Op::WriteTable).isEmpty());
    }

    // Modes ticked under FFD 1.2 stay ticked when the operator goes back to FFD 1.05, but an
    // FFD 1.05 registration must not declare them.
    void olderFFDDropsNewerModes()
    {
        R().FirstTime = true;
        R().FFD = 4;
        R().TaxSystem = 0x01;
        // 0xC1 has bits 0, 6 and 7, and 0xF1 has bits 0 and 4 to 7: in each mask one older mode
        // beside all the newer ones.
        R().WorkMode = 0xC1;
        R().WorkModeEx = 0xF1;
        page().FormShow();
        QCOMPARE(checkedBits(page().WorkModeExBoxes()), 0xF1);
        QCOMPARE(next(), QString());
        QCOMPARE(R().WorkModeEx, quint8(0xF1));

        R().FFD = 2;
        page().FormShow();
        QCOMPARE(checkedBits(page().WorkModeExBoxes()), 0xF1);
        QVERIFY(!page().chkWorkModeEx4->isEnabled());
        // The Next under FFD 1.2 asked for the OSU status, and that call must not be counted for
        // the one that follows.
        Control::clearCalls();
        QCOMPARE(next(), QString());
        // 0xF1 without bits 4 to 7 leaves 0x01; 0xC1 without bits 6 and 7 leaves 0x01 as well.
        QCOMPARE(R().WorkModeEx, quint8(0x01));
        QCOMPARE(R().WorkMode, quint8(0x01));
        // Nothing left that needs OSU: the register is not asked.
        QVERIFY(Control::calls(Op::FNGetOSUSupportStatus).isEmpty());
    }

    void osuCheck_data()
    {
        QTest::addColumn<QString>("box");
        // The object name of the one mode to tick, then the result code of the OSU query and the
        // status it returns when that code is 0.
        QTest::addColumn<int>("queryCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("warning"); // 0 none, 1 firmware, 2 FN
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
        // Code 55 would lead to a warning if the query were made, so a quiet Next shows that it
        // was not.
        QTest::newRow("no OSU mode") << QString() << 55 << 0 << ok << 0;
        QTest::newRow("catering, old firmware, OK") << QStringLiteral("chkWorkMode6") << 55 << 0 << ok << 1;
        QTest::newRow("catering, old firmware, Cancel") << QStringLiteral("chkWorkMode6") << 55 << 0 << cancel << 1;
        // Code 51 is treated like 55: either way it is the firmware that cannot answer.
        QTest::newRow("wholesale, firmware 51, Cancel") << QStringLiteral("chkWorkMode7") << 51 << 0 << cancel << 1;
        // Here the query succeeds and its status says that the FN has no OSU, which calls for the
        // other warning.
        QTest::newRow("vending, FN without OSU, Cancel") << QStringLiteral("chkWorkModeEx7") << 0 << 255 << cancel << 2;
        QTest::newRow("vending, FN without OSU, OK") << QStringLiteral("chkWorkModeEx7") << 0 << 255 << ok << 2;
        // Cancel is prepared, so a warning that came up by mistake would abort Next.
        QTest::newRow("catering, OSU active") << QStringLiteral("chkWorkMode6") << 0 << 1 << cancel << 0;
    }
    void osuCheck()
    {
        QFETCH(QString, box);
        QFETCH(int, queryCode);
        QFETCH(int, status);
        QFETCH(int, answer);
        QFETCH(int, warning);
        fiscal::updateState([&](fiscal::FnState &s) {
            s.osuQueryCode = queryCode;
            s.osuStatus = status;
        });
        R().FFD = 4;
        R().FirstTime = true;
        // Without a tax system Next would refuse for that reason, and the outcome would say
        // nothing about OSU.
        page().chkTax0->setChecked(true);
        if (!box.isEmpty())
            page().findChild<QCheckBox *>(box)->setChecked(true);
        m_emu.boxes->answer(QMessageBox::StandardButton(answer));
        const QString result = next();
        QCOMPARE(Control::calls(Op::FNGetOSUSupportStatus).size(), box.isEmpty() ? 0 : 1);
        QCOMPARE(m_emu.boxes->shown.size(), warning ? 1 : 0);
        if (warning) {
            // The two warnings begin differently and end alike, so the beginning tells which one
            // was shown.
            const MessageRequest &shown = m_emu.boxes->shown.first();
            QCOMPARE(shown.caption, QStringLiteral("Внимание"));
            QVERIFY(shown.text.startsWith(warning == 1 ? QStringLiteral("Текущая прошивка ККТ \r\nне поддерживает")
                                                       : QStringLiteral("ФН не поддерживает ОСУ.\r\n")));
            QVERIFY(shown.text.endsWith(QStringLiteral("ККТ с торговым автоматом.\r\nПродолжить в любом случае?")));
            QCOMPARE(shown.defaultButton, QMessageBox::Cancel);
        }
        const bool refused = warning && answer == QMessageBox::Cancel;
        QCOMPARE(result, refused ? QStringLiteral("<abort>") : QString());
        // The question comes before anything is stored: after Cancel even the tax system is
        // untouched.
        QCOMPARE(R().TaxSystem, refused ? quint8(NotChosen) : quint8(0x01));
    }

    void timeZone_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        // Zones are numbered from 1 in the register and list entries from 0, so entry 2 is stored
        // as 3.
        QTest::newRow("3rd zone") << 2 << 3;
        QTest::newRow("1st zone") << 0 << 1;
        QTest::newRow("11th zone") << 10 << 11;
        // Nothing is written, and 2 is what the field held from the start.
        QTest::newRow("none chosen") << -1 << 2;
    }
    void timeZone()
    {
        QFETCH(int, index);
        QFETCH(int, stored);
        R().FirstTime = true;
        R().FFD = 2;
        page().FormShow();
        page().chkTax1->setChecked(true);
        // Set after FormShow, which clears the zone on every show.
        page().cbTimeZone->setCurrentIndex(index);
        QCOMPARE(next(), QString());
        QCOMPARE(Control::tableValue(17, 1, 66).toInt(), stored);
        QCOMPARE(R().TaxSystem, quint8(0x02));
    }

    // The blank last entry ("Выберите часовой пояс, если необходимо") is no choice: the
    // register keeps its zone and the page goes on.
    void blankTimeZoneWritesNothing()
    {
        // A value of its own, different from the initial 2, so that any write would be noticed.
        Control::setTableValue(17, 1, 66, 5);
        R().FirstTime = true;
        R().FFD = 2;
        page().FormShow();
        page().chkTax1->setChecked(true);
        // Entry 11 follows the eleven zones. By the rule of position plus one it would be written
        // as 12, which is no zone.
        page().cbTimeZone->setCurrentIndex(11);
        // From here on the log covers Next alone.
        Control::clearCalls();
        QCOMPARE(next(), QString());
        QCOMPARE(Control::tableValue(17, 1, 66).toInt(), 5);
        QVERIFY(Control::calls(Op::WriteTable).isEmpty());
        QCOMPARE(R().TaxSystem, quint8(0x02));
    }

    // "Номер автомата" follows the box however it changes: an assistive tool toggles it without
    // a click.
    void automatNumberFollowsTheBox()
    {
        R().FirstTime = true;
        R().FFD = 2;
        TfmWorkMode &p = page();
        p.FormShow();
        QVERIFY(!p.edtAutomatNumber->isEnabled());
        // A zone is chosen first, so that its loss shows the handler ran in full and not just the
        // part that unlocks the edit.
        p.cbTimeZone->setCurrentIndex(3);
        // The toggle emits no clicked signal, so a page that listened for clicks would leave the
        // number locked.
        toggleAsAssistiveTechnology(p.chkWorkMode2);
        QVERIFY(p.chkWorkMode2->isChecked());
        QVERIFY(p.edtAutomatNumber->isEnabled());
        QCOMPARE(p.cbTimeZone->currentIndex(), -1);
        toggleAsAssistiveTechnology(p.chkWorkMode2);
        QVERIFY(!p.chkWorkMode2->isChecked());
        QVERIFY(!p.edtAutomatNumber->isEnabled());
    }

    // Every show and every click on "Автоматический режим" clears the zone; picking one shows its hint.
    void timeZoneSelectionAndHint()
    {
        R().FirstTime = true;
        R().FFD = 2;
        TfmWorkMode &p = page();
        // Eleven zones and the blank last entry.
        QCOMPARE(p.cbTimeZone->count(), 12);
        QCOMPARE(p.cbTimeZone->itemText(2), QStringLiteral("3-я часовая зона (МСК+1, UTC+4)"));
        QCOMPARE(p.cbTimeZone->itemText(11), QString());
        p.cbTimeZone->setCurrentIndex(4);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // The hint hangs on that signal, so the test sends it itself.
        Q_EMIT p.cbTimeZone->activated(4);
        QCOMPARE(p.cbTimeZone->toolTip(),
                 QStringLiteral("5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область"));
        p.cbTimeZone->setCurrentIndex(11);
        Q_EMIT p.cbTimeZone->activated(11);
        QCOMPARE(p.cbTimeZone->toolTip(), QStringLiteral("Выберите часовой пояс, если необходимо"));
        p.FormShow();
        QCOMPARE(p.cbTimeZone->currentIndex(), -1);

        p.cbTimeZone->setCurrentIndex(3);
        // A real click this time; it must have the same effects as the assistive toggle.
        p.chkWorkMode2->click();
        QVERIFY(p.chkWorkMode2->isChecked());
        QCOMPARE(p.cbTimeZone->currentIndex(), -1);
        QVERIFY(p.edtAutomatNumber->isEnabled());
        p.chkWorkMode2->click();
        QVERIFY(!p.edtAutomatNumber->isEnabled());
    }

    void dialogCode_data()
    {
        // The u suffix on the literals matters: QtTest wants exactly the column's type, and a
        // plain 0 would be an int.
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint32>("code");
        QTest::newRow("none") << 0u << 0u;
        QTest::newRow("FN replaced") << 1u << 1u;
        QTest::newRow("other reasons") << 0x80000000u << 0x80000000u;
        // 0x803FFFFF is bits 0 to 21 and bit 31, which makes 23 reasons and so 23 boxes.
        QTest::newRow("every reason") << 0x803FFFFFu << 0x803FFFFFu;
        QTest::newRow("bits without a reason") << 0xFFFFFFFFu << 0x803FFFFFu;
    }
    void dialogCode()
    {
        QFETCH(quint32, value);
        QFETCH(quint32, code);
        TfmReasonCodes dialog;
        // The constructor registers the dialog in this global, which is how the page's button
        // finds it in the tests below, where it is not handed over.
        QCOMPARE(fmReasonCodes, &dialog);
        QCOMPARE(dialog.CheckBoxes().size(), 23);
        // Ticks the opposite set first, so the second call has to clear boxes as well as tick
        // them.
        dialog.SetCode(~value);
        dialog.SetCode(value);
        QCOMPARE(dialog.GetCode(), code);
    }

    void dialogCaptionsAndLabels()
    {
        TfmReasonCodes dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Коды причин изменения сведений о ККТ"));
        QVERIFY(dialog.minimumWidth() >= 736);
        // Reasons are numbered from 1 and bits from 0, so bit 21 is reason 22. Bits 22 to 30 have
        // no reason, and asking for such a box gives a null pointer.
        QCOMPARE(dialog.CheckBoxOfBit(0)->accessibleName(), QStringLiteral("1. Замена фискального накопителя"));
        QCOMPARE(dialog.CheckBoxOfBit(21)->accessibleName(), QStringLiteral("22. Изменение версии ФФД"));
        QCOMPARE(dialog.CheckBoxOfBit(31)->accessibleName(), QStringLiteral("32. Иные причины"));
        QCOMPARE(dialog.CheckBoxOfBit(22), nullptr);
        dialog.show();
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblReason31"));
        QVERIFY(label->wordWrap());
        // The text stands in a label of its own, since a QCheckBox cannot wrap its caption.
        // Clicking that label must tick the box all the same.
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(dialog.GetCode(), 0x80000000u);
    }

    void dialogWheel()
    {
        TfmReasonCodes dialog;
        // Low enough for the reasons not to fit, so that there is something to scroll.
        dialog.resize(736, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QScrollBar *bar = dialog.scrlbx->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QWidget *viewport = dialog.scrlbx->viewport();
        const QPointF at(10, 10);
        // An angle of -120 is one notch of an ordinary wheel towards the user.
        QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        // One notch moves the list by 120 pixels, or to its end if that is nearer.
        QCOMPARE(bar->value(), qMin(120, bar->maximum()));
        QWheelEvent shifted(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &shifted);
        // With Shift held the position stays where the first notch left it.
        QCOMPARE(bar->value(), qMin(120, bar->maximum()));
    }

    // The page hands its value to the dialog and takes the ticked reasons back on OK only.
    void dialogFromPage_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("closed") << false;
    }
    void dialogFromPage()
    {
        QFETCH(bool, accept);
        TfmReasonCodes dialog;
        page().edtReasonCodes->setText(QStringLiteral("2147483648"));
        bool shownWithValue = false;
        // The button's click does not return while the dialog is open, so the operator's part is
        // queued beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            shownWithValue = dialog.isVisible() && dialog.GetCode() == 0x80000000u;
            // Adds bit 2 to bit 31: 2147483648 + 4 = 2147483652, which must reach the page after
            // OK and be forgotten after a plain close.
            dialog.CheckBoxOfBit(2)->setChecked(true);
            if (accept)
                dialog.btnOk->click();
            else
                dialog.reject();
        });
        page().btnSelectReasonCodes->click();
        QVERIFY(shownWithValue);
        QCOMPARE(page().edtReasonCodes->text(), accept ? QStringLiteral("2147483652") : QStringLiteral("2147483648"));
    }

    void dialogRefusesTooLargeValue()
    {
        TfmReasonCodes dialog;
        page().edtReasonCodes->setText(QStringLiteral("4294967296"));
        bool shown = false;
        // If the dialog opened against expectation, this would close it, and the test would fail
        // instead of hanging.
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.reject();
        });
        page().btnSelectReasonCodes->click();
        // The refusal arrives as a box and not as text, because the button's handler reports its
        // own errors; next() calls Next directly and gets them itself.
        QCOMPARE(m_emu.boxes->shown.size(), 1);
        QCOMPARE(m_emu.boxes->shown.first().text, kReasonsField);
        QVERIFY(!shown);
        QCOMPARE(page().edtReasonCodes->text(), QStringLiteral("4294967296"));
    }
};

// The pages are widgets, so main() must create an application object before the tests run.
QTEST_MAIN(TestWorkModePage)
#include "tst_WorkModePage.moc"
