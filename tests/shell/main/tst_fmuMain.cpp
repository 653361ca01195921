// Tarvik's main window on the emulated register: start-up with and without stored settings,
// the group list, the status panel after driver calls, the caption, the password field, the
// language menu, the splitter and the stored window state.

#include "support/KeptAside.h"
#include "support/PageFixture.h"
#include "support/PinnedFont.h"
#include "support/ViewFit.h"

#include "common/VersionInfo.h"
#include "common/widgets/MessageBoxes.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/dialogs/KestrelDialogs.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuFNData.h"
#include "pages/fiscal/fmuFNFiscalization.h"
#include "pages/fiscal/fmuReasonCodes.h"
#include "pages/printing/fmuPrintText.h"
#include "pages/service/fmuCashTotalizer.h"
#include "pages/service/fmuCommand.h"
#include "pages/service/fmuDeviceStatus.h"
#include "pages/service/fmuWorkTotalizer.h"
#include "pages/service/fmuFullStatus.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/untRequest.h"
#include "shell/main/fmuAbout.h"
#include "shell/main/fmuMain.h"
#include "shell/main/PasswordEdit.h"
#include "shell/main/Splitter.h"
#include "shell/main/TarvikApplication.h"
#include "shell/main/TarvikEntry.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QFile>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QSpinBox>
#include <QStyleOptionFrame>
#include <QStyleOptionComboBox>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A page that makes one driver call per click, the way every test page does.
class TfmCaller : public TPage
{
    Q_OBJECT
public:
    // The button is the page's one control. Tests hang the page on a sheet they add themselves, so
    // the sheet becomes its parent and deletes it together with the window.
    explicit TfmCaller(QWidget *AOwner = nullptr) : TPage(AOwner)
    {
        auto *layout = new QVBoxLayout(this);
        btnCall = new QPushButton(QStringLiteral("call"), this);
        layout->addWidget(btnCall);
        // The click is wired with connectRequest rather than a plain connect. The tests read the
        // status panel straight after click() returns, so they depend on the call being run as a
        // request.
        connectRequest(btnCall, this, &TfmCaller::btnCallClick);
    }
    void btnCallClick()
    {
        // The driver is the program-wide one, so a test steers this call beforehand by changing
        // the connection properties of Driver() or the emulator's latency.
        Check(Driver().FNGetStatus());
        // As a long loop does between its steps.
        if (BetweenSteps) {
            BetweenSteps();
            // Runs whatever BetweenSteps has just queued while this handler is still on the stack.
            // That is how one page's request gets nested inside another's in
            // nestedRequestKeepsItsOwnStart.
            TLongLoop::ProcessMessages();
        }
    }
    QPushButton *btnCall;
    // Left empty, the page makes its single call and returns; a test sets it to act between that
    // call and the end of the request.
    std::function<void()> BetweenSteps;
};

// Calls Seen each time Watched gets an event of the type, before the event is handled.
class TEventSpy : public QObject
{
public:
    // The spy takes no ownership of Watched. Declared after the watched object's owner, it goes
    // first when the test ends, together with the locals that Seen refers to.
    TEventSpy(QObject *Watched, QEvent::Type Type, std::function<void()> Seen)
        : FType(Type), FSeen(std::move(Seen))
    {
        Watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == FType)
            FSeen();
        // Returning false passes the event on to Watched. Returning true would swallow it, and a
        // watched window would then miss its Expose event and not paint.
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FSeen;
};

// Expected for a paste of 1025 characters in passwordPaste; a paste of 1024 digits gets a
// different text, about the range of an integer.
const QString kPasswordMessage = QStringLiteral("Некорректное значение в поле \"Password\"");

} // namespace

// Slots build their own TfmMain, because its constructor loads the stored settings and its
// destructor stores them. A test that checks what was stored, or what the next start shows,
// therefore closes the first window in an inner block before it looks. Shown messages are
// collected in m_env->boxes, so a test can compare their text, icon and number.
class tst_fmuMain : public PageTest
{
    Q_OBJECT

    static QString baseCaption()
    {
        // The bit count comes from the pointer size of the test's own build: 8 bytes give
        // "64-bit", 4 bytes give "32-bit".
        return QStringLiteral("Тест драйвера Kestrel %1 (%2-bit)").arg(GetFileVersionInfoStr()).arg(sizeof(void *) * 8);
    }

    static void typeInto(QWidget *w, const QKeySequence &keys)
    {
        QTest::keySequence(w, keys);
    }

    void finishing() override
    {
        // The replacement for the properties dialog is set through a free function and outlives
        // the window of the test that installed it, so it is removed here before it can answer a
        // later test's click.
        kestrel::setPropertiesDialog(nullptr);
    }

    // The longest text a value field must show whole, and the line edit that shows it; an empty
    // text for a field that holds free text.
    static QString longestValue(QWidget *Field, QLineEdit **Edit)
    {
        *Edit = nullptr;
        // The rules below go by object name and the first match wins, so renaming a field or
        // moving a rule changes what the field is measured against.
        const QString name = Field->objectName();
        // The "$" belongs to the second alternative alone: "RNM" may stand anywhere in the name,
        // while "RegistrationNumber" must end it, as in edtKKTRegistrationNumber.
        static const QRegularExpression rnm(QStringLiteral("RNM|RegistrationNumber$"), QRegularExpression::CaseInsensitiveOption);
        // Case counts here. Ignoring it would let a name containing "Inner" pass for an INN field.
        static const QRegularExpression inn(QStringLiteral("INN"));
        static const QRegularExpression serial(QStringLiteral("Serial"), QRegularExpression::CaseInsensitiveOption);
        // Must be tried before the sum pattern below, whose "Sum$" also matches a name ending in
        // "CheckSum" and would ask for room for a 14-character amount instead of five digits.
        static const QRegularExpression checksum(QStringLiteral("CheckSum$"));
        static const QRegularExpression sum(QStringLiteral("Summ|Sum$|Price|Amount"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression date(QStringLiteral("Date"));
        if (auto *spin = qobject_cast<QSpinBox *>(Field)) {
            *Edit = spin->findChild<QLineEdit *>();
            QString widest;
            // Either end of the range can be the longer text: for -10 to 99 it is "-10" with three
            // characters against two. Length is counted in characters, and on a tie the minimum
            // stays.
            for (int v : {spin->minimum(), spin->maximum()}) {
                QString t = spin->locale().toString(v);
                // The locale's toString puts in group separators, which the spin box leaves out
                // unless told to show them. Without this step a maximum of 10000 would be measured
                // one separator too wide.
                if (!spin->isGroupSeparatorShown())
                    t.remove(spin->locale().groupSeparator());
                t = spin->prefix() + t + spin->suffix();
                if (t.size() > widest.size())
                    widest = t;
            }
            return widest;
        }
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(Field)) {
            *Edit = spin->findChild<QLineEdit *>();
            // Only the maximum is measured, written with the field's own number of decimals: a
            // maximum of 1000 with two decimals becomes 1000 followed by the decimal point and
            // "00".
            QString t = spin->locale().toString(spin->maximum(), 'f', spin->decimals());
            if (!spin->isGroupSeparatorShown())
                t.remove(spin->locale().groupSeparator());
            return spin->prefix() + t + spin->suffix();
        }
        if (auto *dt = qobject_cast<QDateTimeEdit *>(Field)) {
            *Edit = dt->findChild<QLineEdit *>();
            // Day, month, hour, minute and second all have two digits here, so a display format
            // without leading zeros is measured at its full length too.
            return dt->locale().toString(QDateTime(QDate(2088, 12, 28), QTime(23, 58, 58)), dt->displayFormat());
        }
        auto *edit = qobject_cast<QLineEdit *>(Field);
        // The line edit inside a spin box, date field or combo box turns up as a child of its own.
        // It is passed over here because its owner is measured instead; otherwise one field would
        // count twice. Fields that hide their text, such as password fields, are left out as well.
        if (!edit || edit->echoMode() != QLineEdit::Normal || qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
            || qobject_cast<QComboBox *>(edit->parentWidget()))
            return {};
        *Edit = edit;
        if (rnm.match(name).hasMatch())
            return QString(16, QLatin1Char('0'));
        if (inn.match(name).hasMatch())
            return QString(12, QLatin1Char('0'));
        if (serial.match(name).hasMatch())
            return QString(20, QLatin1Char('0'));
        if (checksum.match(name).hasMatch()) // a 16-bit CRC in decimal, not money
            return QStringLiteral("65535");
        // Eleven digits, the locale's decimal point and two decimals, 14 characters in all.
        if (sum.match(name).hasMatch())
            return QStringLiteral("99999999999") + QLocale().decimalPoint() + QStringLiteral("99");
        // An editable date field does not stop here; it goes on to the validator rule and, without
        // an integer validator, counts as free text.
        if (date.match(name).hasMatch() && edit->isReadOnly())
            return QLocale().toString(QDate(2088, 12, 28), QLocale::ShortFormat);
        // Takes the longer of the two bounds by characters: 0 to 255 gives "255", -100 to 100
        // gives "-100". When the lengths are equal the upper bound is used.
        if (auto *v = qobject_cast<const QIntValidator *>(edit->validator()))
            return QString::number(v->bottom()).size() > QString::number(v->top()).size() ? QString::number(v->bottom())
                                                                                           : QString::number(v->top());
        // A field that no rule knows is neither measured nor counted. A new value field whose name
        // fits none of the patterns needs a rule of its own here to be covered.
        return {};
    }

    // Counts the visible value fields under Root; notes those that cut their longest value.
    static int checkValueFields(QWidget *Root, const QString &Page, QStringList &Cut)
    {
        int count = 0;
        // The search goes through all levels below Root, but hidden fields are skipped. A caller
        // must therefore select a tab and let its layout settle before calling this for the tab.
        for (QWidget *field : Root->findChildren<QWidget *>()) {
            if (!field->isVisible())
                continue;
            QLineEdit *edit = nullptr;
            const QString longest = longestValue(field, &edit);
            if (longest.isEmpty() || !edit)
                continue;
            // Fields that fit are counted too, so that the caller can demand a minimum number and
            // notice when the walk measured next to nothing.
            ++count;
            // The style is asked for the text area with an option filled in by hand, since the
            // line edit's own initStyleOption is protected. A frameless field gets a line width of
            // 0, or room would be taken off for a border that is not drawn.
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                       .marginsRemoved(edit->textMargins());
            // The line edit keeps 2 pixels on each side and one for the caret.
            const int room = contents.width() - 2 * 2 - 1;
            // With a contents width of 100 px the room is 95 px: a text of 95 px passes and one of
            // 96 px is reported.
            const int need = QFontMetrics(edit->font()).horizontalAdvance(longest);
            if (need > room)
                Cut << QStringLiteral("%1: %2 shows %3 px of \"%4\" (%5 px)")
                           .arg(Page, field->objectName()).arg(room).arg(longest).arg(need);
        }
        // A list of choices shows the item it opens with whole.
        for (QComboBox *combo : Root->findChildren<QComboBox *>()) {
            // A list with nothing chosen, such as cbTimeZone at start, has no opening item to
            // measure.
            if (!combo->isVisible() || combo->currentIndex() < 0)
                continue;
            ++count;
            int room = 0;
            if (QLineEdit *edit = combo->lineEdit()) {
                // An editable combo box shows its item in a line edit, so the same 5 px are taken
                // off here as for a plain field.
                room = edit->width() - 2 * 2 - 1;
            } else {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = false;
                option.frame = combo->hasFrame();
                // The label is drawn one pixel in from each side of the edit field.
                room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
            }
            const int item = combo->currentIndex();
            // An icon takes its own width and a gap of 4 px from the text: with icons 16 px wide,
            // the item needs 20 px more than its text.
            const int need = QFontMetrics(combo->font()).horizontalAdvance(combo->itemText(item))
                             + (combo->itemIcon(item).isNull() ? 0 : combo->iconSize().width() + 4);
            if (need > room)
                Cut << QStringLiteral("%1: %2 shows %3 px of \"%4\" (%5 px)")
                           .arg(Page, combo->objectName()).arg(room).arg(combo->itemText(item)).arg(need);
        }
        // Every column of a list ends inside the list; every entry of a plain list fits it.
        for (QAbstractItemView *view : Root->findChildren<QAbstractItemView *>())
            if (view->isVisible())
                Cut << ViewCuts(view, Page);
        // Item views add their faults to Cut but do not raise the count, which covers value fields
        // and combo boxes.
        return count;
    }

    // A page that needs more than its sheet offers: the sheet scrolls it.
    static QStringList pageCuts(const QScrollArea *Sheet, const QString &Where)
    {
        // The smallest size the page's layout accepts is compared, not the page's present size,
        // which says nothing about whether its contents are squeezed.
        const QSize need = Sheet->widget()->minimumSizeHint();
        const QSize have = Sheet->viewport()->size();
        // Both directions must fit. A page needing 700x400 in a viewport of 690x500 is reported
        // although its height has room to spare.
        if (need.width() <= have.width() && need.height() <= have.height())
            return {};
        return {QStringLiteral("%1: needs %2x%3, has %4x%5")
                    .arg(Where)
                    .arg(need.width()).arg(need.height()).arg(have.width()).arg(have.height())};
    }

    // Views that a run fills are measured filled: the FN's document list read with the widest
    // number, sum and sign, and the raw command scan's list of a register that supports little.
    void fillByRuns(TfmMain &fm)
    {
        // The document is seeded before the button is clicked, because the click reads from the
        // emulator whatever is stored there at that moment.
        kestrel::emu::fiscal::Document document;
        document.type = 3;
        document.operationType = 1;
        document.sum = Currency::fromUnits(Q_INT64_C(9999999999999) * 100);
        // The largest unsigned 32-bit number, 2^32 - 1, which takes ten digits.
        document.fiscalSign = 4294967295u;
        kestrel::emu::fiscal::seedDocument(document);
        auto *data = fm.Pages()->PageByClass<TfmFNData>();
        QVERIFY(data);
        // Stands in for the question about the range of documents, so that no dialog waits for an
        // answer. It returns true as an accepted dialog would, and sets both ends to 1, hence the
        // single row expected below.
        data->SelectRange = [](QWidget *, int &First, int &Last) {
            First = Last = 1;
            return true;
        };
        data->btnUpdateDocuments->click();
        // The reading may still be going on when click() returns, so the event loop is run until
        // the page leaves its reading state. Counting the rows earlier could find the list
        // incomplete.
        QTRY_VERIFY(!data->InReadingState());
        QCOMPARE(data->lvDocuments->topLevelItemCount(), 1);

        auto *command = fm.Pages()->PageByClass<TfmCommand>();
        QVERIFY(command);
        command->btnUnsupportedCommands->click();
        // Makes sure the scan really filled the memo; an almost empty one would fit whatever its
        // size.
        QVERIFY(command->memOut->blockCount() > 100);

        // The cash register list with the widest value a register holds: six bytes of kopecks.
        kestrel::emu::Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            // Six bytes of ones are 2^48 - 1 = 281474976710655 kopecks, that is 2814749767106
            // roubles and 55 kopecks.
            kestrel::emu::registers::setValue(d, kestrel::emu::registers::Cash, 162, Q_INT64_C(0xFFFFFFFFFFFF));
        });
        auto *cash = fm.Pages()->PageByClass<TfmCashTotalizer>();
        QVERIFY(cash);
        cash->btnReadCashRegs->click();
        // The expected text stops before the decimal separator, so the check does not depend on
        // which separator the memo uses.
        QVERIFY(cash->Memo->toPlainText().contains(QStringLiteral(" : 2814749767106")));

        // The operation register list with its widest line: a pair whose 32-bit total is the
        // longest negative number.
        kestrel::emu::Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            kestrel::emu::registers::setValue(d, kestrel::emu::registers::Operation, 185, 0);
            // This register supplies the upper 16 bits of the pair's total and register 185 the
            // lower ones. 0x8000 above 0x0000 makes 0x80000000, which is -2147483648 as a signed
            // 32-bit number, while the register's own value prints as 32768.
            kestrel::emu::registers::setValue(d, kestrel::emu::registers::Operation, 186, 0x8000);
        });
        auto *work = fm.Pages()->PageByClass<TfmWorkTotalizer>();
        QVERIFY(work);
        work->btnReadAll->click();
        QVERIFY(work->Memo->toPlainText().contains(QStringLiteral(" : 32768 (Total: -2147483648)")));
    }

    // The register lines of a list that end past the memo's visible width: their values are
    // out of view.
    static QStringList registerLineCuts(const QPlainTextEdit *Memo, const QString &Page)
    {
        // A register line starts with spaces, a number and a dot. Headings and empty lines do not
        // match and are neither measured nor counted.
        static const QRegularExpression registerLine(QStringLiteral("^ +\\d+\\."));
        const QFontMetrics metrics(Memo->font());
        // The document keeps its margin on both sides of the text. The margin may be a fraction,
        // so it is rounded up: a viewport of 400 px with a margin of 4 leaves 392 px.
        const int visible = Memo->viewport()->width() - 2 * qCeil(Memo->document()->documentMargin());
        QStringList cuts;
        int lines = 0;
        for (const QString &line : Memo->toPlainText().split(QLatin1Char('\n'))) {
            if (!registerLine.match(line).hasMatch())
                continue;
            ++lines;
            if (const int need = metrics.horizontalAdvance(line); need > visible)
                cuts << QStringLiteral("%1: \"%2\" needs %3 px of %4").arg(Page, line).arg(need).arg(visible);
        }
        // Too few lines is itself reported as a fault. Otherwise a memo that was not filled would
        // pass for one in which everything fits, so fillByRuns has to run before this.
        if (lines < 100)
            cuts << QStringLiteral("%1: %2 register lines").arg(Page).arg(lines);
        return cuts;
    }

private Q_SLOTS:
    void startsWithoutStoredSettings()
    {
        // Nothing has been stored, so what is checked below are the defaults the constructor falls
        // back to: first group, first tab, start size and Russian.
        TfmMain fm;
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(fm.objectName(), QStringLiteral("fmMain"));
        QCOMPARE(fm.ListBox->count(), 12);
        QCOMPARE(fm.ListBox->currentRow(), 0);
        QCOMPARE(fm.ShownPage(), fm.GroupPage(0));
        QCOMPARE(fm.GetTabIndex(), 0);
        // Plain lists start on their first item; the time zone starts with none chosen.
        for (QComboBox *combo : fm.findChildren<QComboBox *>()) {
            // Index 0 of cbTimeZone is a real zone, so the list must open at -1 to tell "none
            // chosen" from a choice.
            const int expected = combo->objectName() == QLatin1String("cbTimeZone") ? -1 : 0;
            // A list without items has index -1 as well and is accepted, since there is no first
            // item it could start on.
            QVERIFY2(combo->count() == 0 || combo->currentIndex() == expected, qPrintable(combo->objectName()));
        }
        QCOMPARE(fm.size(), TfmMain::StartSize());
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
        QVERIFY(fm.miRussian->isChecked());
        QVERIFY(!fm.miEnglish->isChecked());
        QCOMPARE(ApplicationTitle(), QStringLiteral("Тест драйвера Kestrel"));
    }

    void groupList()
    {
        TfmMain fm;
        // The caption is two spaces, the row number counted from 01 and padded to two digits, then
        // the title. Row 9 therefore reads "10." without a further zero.
        QCOMPARE(fm.ListBox->item(0)->text(), QStringLiteral("  01. Состояние"));
        QCOMPARE(fm.ListBox->item(9)->text(), QStringLiteral("  10. БД чеков"));
        QCOMPARE(fm.ListBox->item(11)->text(), QStringLiteral("  12. Tolvar"));
        // Group pages carry the names their stored values start with.
        QCOMPARE(fm.GroupPage(0)->objectName(), QStringLiteral("fmTabbedPage"));
        // The suffix is the row counted from 0, so the eleventh group is "fmTabbedPage_10", while
        // the first group has no suffix. A change in this naming would leave values stored under
        // the old names unread.
        auto *group11 = fm.findChild<TfmTabbedPage *>(QStringLiteral("fmTabbedPage_10"));
        QVERIFY(group11);
        QCOMPARE(group11->parentWidget(), fm.pnlSite);
        QCOMPARE(fm.pnlSite->parentWidget(), fm.pnlMain);

        // Clicking an entry shows its group and hides the one shown before.
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QListWidgetItem *item = fm.ListBox->item(4);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The window has to be shown first for the entries to have been laid out.
        QTest::mouseClick(fm.ListBox->viewport(), Qt::LeftButton, {}, fm.ListBox->visualItemRect(item).center());
        QCOMPARE(fm.ShownPage(), fm.GroupPage(4));
        QVERIFY(fm.GroupPage(4)->isVisible());
        QVERIFY(!fm.GroupPage(0)->isVisible());
    }

    // Arrow keys in the group list show the group they select, and that one is stored.
    void keyboardSelectsGroups()
    {
        {
            // The inner block destroys the window, which stores its state, before the stored index
            // is read below.
            TfmMain fm;
            fm.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fm));
            fm.ListBox->setFocus();
            QTest::keyClick(fm.ListBox, Qt::Key_Down);
            QCOMPARE(fm.ListBox->currentRow(), 1);
            QCOMPARE(fm.ShownPage(), fm.GroupPage(1));
            QVERIFY(fm.GroupPage(1)->isVisible());
            QVERIFY(!fm.GroupPage(0)->isVisible());
            // End goes to the last of the twelve groups, index 11, and the Up key after it to
            // index 10. That is the index expected in the store.
            QTest::keyClick(fm.ListBox, Qt::Key_End);
            QCOMPARE(fm.ShownPage(), fm.GroupPage(11));
            QTest::keyClick(fm.ListBox, Qt::Key_Up);
            QCOMPARE(fm.ShownPage(), fm.GroupPage(10));
        }
        QCOMPARE(OpenParamsKey(false)->value(QStringLiteral("PageIndex")).toInt(), 10);
    }

    // The window as assistive technology sees it: an application window, every tab of every
    // group a page tab with its caption that can be pressed, every input and memo named.
    void accessibilityTree()
    {
        TfmMain fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        // The walk starts from the window's own interface, which Qt creates on request. No
        // assistive technology has to be running for this.
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&fm);
        QVERIFY(root);
        QCOMPARE(root->role(), QAccessible::Window);

        QStringList tabs;
        QStringList unnamed;
        int inputs = 0;
        QAccessibleInterface *fiscalizationTab = nullptr;
        // Held in a std::function because the lambda calls itself for each child and could not
        // refer to itself otherwise.
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface *child = node->child(i);
                QVERIFY(child);
                const QAccessible::Role role = child->role();
                if (role == QAccessible::PageTab) {
                    // A tab must hang directly below a tab list, and asking the list for the tab's
                    // index must give back the position it was found at. A screen reader moves
                    // between tabs by these positions.
                    QCOMPARE(node->role(), QAccessible::PageTabList);
                    QCOMPARE(node->indexOfChild(child), i);
                    tabs << child->text(QAccessible::Name);
                    if (child->text(QAccessible::Name) == QStringLiteral("Фискализация ФН"))
                        fiscalizationTab = child;
                }
                if (role == QAccessible::EditableText || role == QAccessible::ComboBox ||
                    role == QAccessible::SpinBox) {
                    // The count shows afterwards that the walk got as far as the input fields; an
                    // empty tree would otherwise yield no unnamed input and pass.
                    ++inputs;
                    if (child->text(QAccessible::Name).trimmed().isEmpty())
                        unnamed << (child->object() ? child->object()->objectName() : QStringLiteral("?"));
                }
                walk(child);
            }
        };
        walk(root);
        QVERIFY2(tabs.contains(QStringLiteral("Запросы")), qPrintable(tabs.join(QLatin1Char(','))));
        QVERIFY(tabs.contains(QStringLiteral("Состояние ФН")));
        QVERIFY(tabs.contains(QStringLiteral("Фискализация ФН")));
        QVERIFY(inputs > 20);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(','))));

        // Pressing the tab through its action interface switches to it.
        fm.ListBox->setCurrentRow(1);
        // The interface was found during the walk, while another group was shown. Its group is
        // selected first, so that pressing the tab changes the tab index of the group in view:
        // "Фискализация ФН" is its second tab, index 1.
        QVERIFY(fiscalizationTab);
        QAccessibleActionInterface *action = fiscalizationTab->actionInterface();
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(fm.GetTabIndex(), 1);
        QVERIFY(fiscalizationTab->state().selected);
    }

    // A screen reader tells the status panel's fields from every memo and input of the pages:
    // none of them bears a panel field's name, with or without its colon.
    void statusPanelNamesAreItsOwn()
    {
        TfmMain fm;
        // The names assistive technology reads (a field's name comes from its label).
        const auto nameOf = [](QWidget *w) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w);
            return node ? node->text(QAccessible::Name) : QString();
        };
        QSet<QString> names;
        for (QLineEdit *field : {fm.edtResult, fm.edtInput, fm.edtOutput, fm.edtTime, fm.edtOperator}) {
            const QString name = nameOf(field);
            QVERIFY2(!name.isEmpty(), qPrintable(field->objectName()));
            // Both spellings go into the set: a label "Результат:" adds "Результат:" and
            // "Результат". For a name without a colon the two are the same and the set keeps one.
            names << name << (name.endsWith(QLatin1Char(':')) ? name.chopped(1) : name);
        }
        QVERIFY(names.contains(QStringLiteral("Результат")));
        QStringList clashes;
        int fields = 0;
        for (QWidget *w : fm.findChildren<QWidget *>()) {
            // The panel's own fields are children of the window too and would otherwise be
            // reported as clashing with themselves.
            if (fm.pnlInfo->isAncestorOf(w))
                continue;
            if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w))
                continue;
            ++fields;
            if (names.contains(nameOf(w)))
                clashes << w->objectName() + QLatin1Char('/') + nameOf(w);
        }
        // Guards the check on clashes: if the search found hardly any fields, an empty list of
        // clashes would prove nothing.
        QVERIFY(fields > 100);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral(", "))));
    }

    // Every page of the tree fits its sheet at the window's start size: no page needs more
    // than the sheet offers, so nothing is cut off or scrolled away.
    // Each group holds its pages in the order the program's page list gives, with their tab captions.
    void pagesInTheirGroupsInOrder_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("pages");
        // Entries are written as "class:caption". The test compares the whole entry with the page
        // found, and the part behind the first colon with the tab's text.
        const auto row = [](int group, const char *name, QStringList pages) {
            QTest::newRow(name) << group << pages;
        };
        row(0, "01", {"TfmDeviceStatus:Запросы", "TfmFullStatus:Полное состояние"});
        row(1, "02", {"TfmFN:Состояние ФН", "TfmFNFiscalization:Фискализация ФН", "TfmFNData:Данные", "TfmFNOFD:ОФД",
                      "TfmFNArchive:Архив ФН", "TfmRNM:РНМ"});
        row(2, "03", {"TfmFNOperation:Операции ФН", "TfmFNCheckAttributes:Атрибуты чека", "TfmFNTag:Теги ОФД",
                      "TfmFNOperation2:Чек коррекции (ФФД 1.05)", "TfmFNKTN:КТ", "TfmFNKTN2:КТ 2", "TfmFNAgent:Агент"});
        row(3, "04", {"TfmReceipt:Регистрация (устаревш.)", "TfmTestReceipt:Тестовый чек",
                      "TfmTestMultiReceipt:Тестовые чеки"});
        row(4, "05", {"TfmReports:Отчеты"});
        row(5, "06", {"TfmPrintText:Текст", "TfmPrintHeader:Клише", "TfmPrintAttribute:Реквизиты", "TfmPrintBuffer:Буфер",
                      "TfmPrintOperations:Операции", "TfmPrintTest:Тесты", "TfmTestEncoding:Кодировки"});
        row(6, "07", {"TfmPrintImage:Изображение", "TfmPrintImage2:Изображение из файла", "TfmPrintBarcode:Штрихкод",
                      "TfmPrintBarcodePrinter:Штрихкод 2", "TfmPrintLine:Линия", "Tfm2DBarcode:2D штрихкод",
                      "TfmPDF417:PDF417"});
        row(7, "08", {"TfmTable:Таблицы", "TfmTotalizers:Регистры", "TfmCashTotalizer:Денежные регистры",
                      "TfmWorkTotalizer:Операционные регистры", "TfmFont:Шрифты", "TfmWares:Товары", "TfmLoader:Загрузчик",
                      "TfmNonClearableSumm:Необнуляемые суммы", "TfmPrintCheckAttributeParams:Печать реквизитов",
                      "TfmMinimizeEF:Минимизация ЭФ"});
        row(8, "09", {"TfmFirmwareUpdate:Прошивка", "TfmDateTime:Дата и время", "TfmWriteSerial:Программирование",
                      "TfmResetSettings:Обнуление", "TfmReadDump:Дамп", "TfmCashDrawer:Денежный ящик", "TfmSDCard:SD-карта",
                      "TfmTaxOfficer:НИ", "TfmTaxOfficer2:НИ 2", "TfmAuthKey:Авторизация", "TfmReboot:Перезагрузка"});
        row(9, "10", {"TfmDB:БД чеков", "TfmDBSession:Контрольная лента"});
        row(10, "11", {"TfmExtendedService:Расширенное", "TfmConnectionTest:Проверка связи", "TfmLogicDevice:ЛУ",
                       "TfmFindDevice:Поиск устройства", "TfmPrintServer:Сервер печати", "TfmCashControl:CashControl",
                       "TfmPresenter:Презентер", "TfmIBMPrinter:Принтер IBM", "TfmCommand:Команда", "TfmKelvory:Kelvory",
                       "TfmTest:Тест", "TfmConnection:Связь"});
        row(11, "12", {"TfmTolvar:Tolvar"});
    }
    void pagesInTheirGroupsInOrder()
    {
        QFETCH(int, group);
        QFETCH(QStringList, pages);
        TfmMain fm;
        TfmTabbedPage *g = fm.GroupPage(group);
        QVERIFY(g);
        QStringList found;
        // The page list holds the groups as well as the pages inside them. Those below this group
        // are picked in list order, so a page registered in the wrong place fails the comparison
        // even if its group is right.
        for (int i = 0; i < fm.Pages()->Count(); ++i) {
            TPage *page = fm.Pages()->GetItem(i);
            if (page != g && g->isAncestorOf(page))
                found << QString::fromLatin1(page->metaObject()->className()) + QLatin1Char(':') + page->windowTitle();
        }
        QCOMPARE(found, pages);
        // The tabs are checked apart from the page list, as a page could be listed under the group
        // and still lack a tab or stand at another position.
        QCOMPARE(g->PageControl->PageCount(), pages.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(g->PageControl->TabText(i), pages[i].section(QLatin1Char(':'), 1));
    }

    void everyPageFitsAtStartSize_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("fixedFace");
        // Each language is combined with each fixed-pitch face, because both change text widths: a
        // caption that fits in Russian may be too long in English.
        for (const char *language : {"RU", "EN"})
            for (const QString &face : CommonFixedFaces())
                QTest::addRow("%s, %s", language, qPrintable(face)) << QByteArray(language) << face;
    }
    // At the start size with a desktop session's fonts, every page fits its sheet and every value
    // field shows its longest value whole; on a page's own tabs every row is whole and in view
    // as well, none scrolled away or clipped (each tab selected in turn). The proportional face is
    // the one a session without settings of its own gets ("Sans Serif" at 9 points is DejaVu
    // Sans); the fixed-pitch one is each that "monospace" or "Courier New" commonly turns out to
    // be. Both are loaded from their files, so what else the machine has installed does not count.
    void everyPageFitsAtStartSize()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, fixedFace);
        // Written before the window is built, since a language takes effect at a start and not in
        // a running window.
        ShellFixture::writeLanguageFile("[Locale]\nLang=" + language + "\n");
        // Declared before the window, so it runs after the window is gone. Later tests expect
        // Russian texts, Qt's own among them, which is why both catalogues are put back.
        const auto restore = qScopeGuard([] {
            UseLanguage(QStringLiteral("RU"));
            LoadQtTranslations(QStringLiteral("RU"));
        });
        // The returned value is kept for the whole test and taken before the window exists, so
        // that the window is laid out with these fonts from the beginning.
        const auto fonts = PinDesktopFonts(fixedFace);
        // A check that fails inside a helper ends the helper and not this test, so the failure has
        // to be asked for before going on.
        if (QTest::currentTestFailed())
            return;
        TfmMain fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QCOMPARE(fm.size(), TfmMain::StartSize());
        QCOMPARE(fm.size(), QSize(801, 548));
        // If the window's own minimum were larger than the start size, the layout would force it
        // to grow, and the pages would be measured in more room than the user gets at the start.
        QVERIFY(fm.minimumSizeHint().width() <= fm.width());
        QVERIFY(fm.minimumSizeHint().height() <= fm.height());
        fillByRuns(fm);
        QStringList tooBig;
        int pages = 0;
        int fields = 0;
        int innerTabs = 0;
        for (int group = 0; group < fm.ListBox->count(); ++group) {
            fm.ListBox->setCurrentRow(group);
            TPageControl *control = fm.GroupPage(group)->PageControl;
            for (int tab = 0; tab < control->PageCount(); ++tab) {
                control->SetActivePageIndex(tab);
                // Selecting a group and a tab only requests a new layout. The pending events have
                // to run before any width is read, or the sizes would be those from before the
                // switch.
                QApplication::processEvents();
                auto *sheet = qobject_cast<QScrollArea *>(control->Sheet(tab));
                QVERIFY(sheet);
                const QString page = sheet->widget()->objectName();
                ++pages;
                // A page that pushes the window larger also enlarges its own sheet and would then
                // seem to fit, so growth is a fault in itself.
                if (fm.size() != TfmMain::StartSize())
                    tooBig << QStringLiteral("%1: window grew to %2x%3").arg(page).arg(fm.width()).arg(fm.height());
                tooBig << pageCuts(sheet, page);
                fields += checkValueFields(sheet->widget(), page, tooBig);
                // These two memos get a check of their own, because a value at the end of a line
                // can lie out of view while the memo itself fits the sheet.
                if (auto *cash = qobject_cast<TfmCashTotalizer *>(sheet->widget()))
                    tooBig << registerLineCuts(cash->Memo, page);
                if (auto *work = qobject_cast<TfmWorkTotalizer *>(sheet->widget()))
                    tooBig << registerLineCuts(work->Memo, page);
                // The page's own tabs, each shown in turn: its fields and every row whole, none
                // scrolled away, and the page still within its sheet.
                const auto innerTab = [&](QWidget *Tab, const QString &Caption) {
                    QApplication::processEvents();
                    const QString where = page + QLatin1Char('/') + Caption;
                    // The fields are measured again for each inner tab: the pass over the whole
                    // page above saw just the tab that happened to be selected, as hidden fields
                    // are skipped.
                    fields += checkValueFields(Tab, where, tooBig);
                    tooBig << SheetCuts(Tab, where) << pageCuts(sheet, where);
                    ++innerTabs;
                };
                for (auto *inner : sheet->widget()->findChildren<TPageControl *>()) {
                    // An inner control that is itself on a hidden tab cannot be measured in this
                    // state and is passed over.
                    if (!inner->isVisible())
                        continue;
                    const int shown = inner->ActivePageIndex();
                    for (int i = 0; i < inner->PageCount(); ++i) {
                        inner->SetActivePageIndex(i);
                        innerTab(inner->Sheet(i), inner->TabText(i));
                    }
                    // The tab shown before is selected again, so the page is left as it was found
                    // for the checks that follow.
                    inner->SetActivePageIndex(shown);
                }
                for (auto *inner : sheet->widget()->findChildren<QTabWidget *>()) {
                    if (!inner->isVisible())
                        continue;
                    const int shown = inner->currentIndex();
                    for (int i = 0; i < inner->count(); ++i) {
                        inner->setCurrentIndex(i);
                        innerTab(inner->widget(i), inner->tabText(i));
                    }
                    inner->setCurrentIndex(shown);
                }
            }
        }
        // Lower bounds for the walk itself. Without them, a loop that visited no page or skipped
        // its fields as hidden would report no faults and pass.
        QVERIFY(pages >= 3);
        QVERIFY(fields >= 100);
        QVERIFY(innerTabs >= 3);
        tooBig.removeDuplicates();
        // The faults are gathered over the entire walk and printed one by one, so a single run
        // names each page to be corrected instead of stopping at the first.
        for (const QString &line : std::as_const(tooBig))
            qWarning("%s", qPrintable(line));
        QVERIFY2(tooBig.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(tooBig.size())));
    }

    // In English no page shows a Russian caption: a caption left out of the catalogue, or one the
    // catalogue extraction cannot see, stays Russian here. Combo items are left out: several
    // lists are device texts that stand as they are.
    void everyCaptionIsEnglish()
    {
        ShellFixture::writeLanguageFile("[Locale]\nLang=EN\n");
        const auto restore = qScopeGuard([] {
            UseLanguage(QStringLiteral("RU"));
            LoadQtTranslations(QStringLiteral("RU"));
        });
        TfmMain fm;
        // Ё and ё lie outside the ranges А-Я and а-я in Unicode, so they are listed on their own.
        const QRegularExpression russian(QStringLiteral("[А-Яа-яЁё]"));
        QStringList left;
        auto note = [&](QWidget *w, const QString &text) {
            // One Cyrillic letter is enough, so a caption that is only partly translated is caught
            // as well.
            if (text.contains(russian))
                left << QStringLiteral("%1/%2: %3").arg(w->window()->objectName(), w->objectName(), text);
        };
        for (int group = 0; group < fm.ListBox->count(); ++group) {
            TPageControl *control = fm.GroupPage(group)->PageControl;
            for (int tab = 0; tab < control->PageCount(); ++tab) {
                note(control, control->TabText(tab));
                QWidget *sheet = control->Sheet(tab);
                // Hidden widgets are searched too, because a text can be read without being shown.
                // That is why no group or tab has to be selected here.
                for (QWidget *w : sheet->findChildren<QWidget *>()) {
                    // The accessible name is read for each widget whatever its type. A memo or an
                    // input may have no other caption, and a name left in Russian would be seen by
                    // nobody but users of a screen reader.
                    note(w, w->accessibleName());
                    if (auto *label = qobject_cast<QLabel *>(w))
                        note(w, label->text());
                    else if (auto *button = qobject_cast<QAbstractButton *>(w))
                        note(w, button->text());
                    else if (auto *box = qobject_cast<QGroupBox *>(w))
                        note(w, box->title());
                    else if (auto *tabs = qobject_cast<QTabWidget *>(w))
                        for (int i = 0; i < tabs->count(); ++i)
                            note(w, tabs->tabText(i));
                }
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    void storedPageIndex_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("4") << QVariant(4) << 4;
        QTest::newRow("11") << QVariant(11) << 11;
        // With twelve groups the valid indexes are 0 to 11, so 12 is the first one too large. Like
        // -1 and a value that is not a number, it falls back to the first group without a message.
        QTest::newRow("12") << QVariant(12) << 0;
        QTest::newRow("-1") << QVariant(-1) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 0;
    }

    void storedPageIndex()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // "MPHeigth" is the key as the program stores it. Spelled otherwise here, the height would
        // go unread and the size check below would fail.
        ShellFixture::store({{QStringLiteral("PageIndex"), stored}, {QStringLiteral("MPWidth"), 900},
                             {QStringLiteral("MPHeigth"), 640}, {QStringLiteral("MPLeft"), 20},
                             {QStringLiteral("MPTop"), 30}});
        TfmMain fm;
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(fm.ListBox->currentRow(), expected);
        QCOMPARE(fm.ShownPage(), fm.GroupPage(expected));
        QCOMPARE(fm.size(), QSize(900, 640));
        QCOMPARE(fm.pos(), QPoint(20, 30));
    }

    // As the program starts: the window is painted before its pages exist, and they are created
    // right after. Input queued before that (here even before the window is shown) is handled
    // only once every page is created, initialised and restored, and the three dialogs exist.
    void startFinishesBeforeAnyInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paintedFirst"); // the first paint came before the pages
        QTest::addColumn<int>("group");         // the group shown afterwards
        // With no input waiting, the window may paint first and create its pages afterwards. The
        // pending key and click force the pages to be created before the first paint.
        QTest::newRow("none") << "none" << true << 3;   // the stored group
        QTest::newRow("key") << "key" << false << 4;    // one down from the stored group
        QTest::newRow("click") << "click" << false << 6; // the entry clicked
        QTest::newRow("pointer over") << "pointer" << true << 3; // acts on nothing, waits for nothing
    }
    void startFinishesBeforeAnyInput()
    {
        QFETCH(QString, input);
        QFETCH(bool, paintedFirst);
        QFETCH(int, group);
        ShellFixture::store({{QStringLiteral("PageIndex"), 3}});
        // Finishing the start creates these three dialogs outside the window. The guard stands
        // before the window, so they are freed after it has been destroyed.
        const auto dialogs = qScopeGuard([] {
            FreeExPayments();
            FreeExPayments2();
            FreeReasonCodes();
        });
        // In this mode the constructor stops before the pages: there is no page list and the group
        // list is empty, which is what makes early input dangerous to handle.
        TfmMain fm(nullptr, TfmMain::CreateWindowFirst);
        QVERIFY(!fm.CreationFinished());
        QVERIFY(!fm.Pages());
        QCOMPARE(fm.ListBox->count(), 0);

        // Asking for the id creates the native window. Until then windowHandle() returns null and
        // the spy would have nothing to watch.
        fm.winId();
        int paints = 0;
        bool pagesAtFirstPaint = false;
        // Only the first Expose counts, as later ones come when the pages exist anyway. The filter
        // runs before the window handles the event, so the state is taken just ahead of the first
        // paint.
        TEventSpy spy(fm.windowHandle(), QEvent::Expose, [&] {
            if (paints++ == 0)
                pagesAtFirstPaint = fm.CreationFinished();
        });
        FinishStartAfterFirstPaint(fm);
        if (input == QLatin1String("key")) {
            // The list has no entries yet. Handled at once, this key would move nothing and be
            // lost; handled after the restore, it moves from the stored row 3 to row 4.
            QCoreApplication::postEvent(fm.ListBox, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        } else if (input == QLatin1String("click")) {
            // Where the seventh entry will be: each entry is 22 pixels high.
            const QPoint at(20, 6 * 22 + 11);
            // The point is worked out by hand because there is no entry yet whose rectangle could
            // be asked for: y = 6 * 22 + 11 = 143, the middle of the entry with index 6. Another
            // row height would make the click land on a different group.
            QCoreApplication::postEvent(fm.ListBox->viewport(),
                                        new QMouseEvent(QEvent::MouseButtonPress, at, fm.ListBox->viewport()->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        } else if (input == QLatin1String("pointer")) {
            const QPointF at(20, 11);
            // The point lies on the first entry. Moving over it must not select it, so the stored
            // group 3 stays, and must not hold back the first paint either.
            QCoreApplication::postEvent(fm.ListBox->viewport(),
                                        new QEnterEvent(at, at, fm.ListBox->viewport()->mapToGlobal(at)));
            QCoreApplication::postEvent(fm.ListBox->viewport(),
                                        new QMouseEvent(QEvent::MouseMove, at, fm.ListBox->viewport()->mapToGlobal(at),
                                                        Qt::NoButton, Qt::NoButton, Qt::NoModifier));
        }
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QTRY_VERIFY(fm.CreationFinished());
        QCOMPARE(pagesAtFirstPaint, !paintedFirst);
        // The queued input is delivered only after the start has finished, so the row may still
        // change for a moment; hence the repeated comparison.
        QTRY_COMPARE(fm.ListBox->currentRow(), group);
        QCOMPARE(fm.ShownPage(), fm.GroupPage(group));
        // Twelve groups plus the 69 pages listed in pagesInTheirGroupsInOrder_data. A new page
        // changes both places.
        QCOMPARE(fm.Pages()->Count(), 12 + 69);
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
        QVERIFY(fmReasonCodes() && fmExPayments() && fmExPayments2());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // Closed on "Фискализация ФН" with a zone chosen: the next start shows that tab with no zone
    // chosen, so a registration writes no time zone (table 17, row 1, field 66).
    void restoredTabRunsItsUpdate()
    {
        m_env->setSerial(QStringLiteral("12345"));
        {
            TfmMain fm;
            fm.ListBox->setCurrentRow(1);
            fm.ShowPage(fm.GroupPage(1));
            fm.SetTab(1);
            // The choice is made on the window about to close, so that the next one would show
            // zone 3 if the index were merely restored with the other values.
            fm.findChild<QComboBox *>(QStringLiteral("cbTimeZone"))->setCurrentIndex(3);
        }
        TfmMain fm;
        QCOMPARE(fm.ListBox->currentRow(), 1);
        QCOMPARE(fm.GetTabIndex(), 1);
        auto *page = fm.Pages()->PageByClass<TfmFNFiscalization>();
        QCOMPARE(fm.GroupPage(1)->ActivePage(), page);
        // Restoring the tab must also run the page's update, which clears the zone. Simply making
        // the tab current would leave a restored index standing.
        QCOMPARE(page->cbTimeZone->currentIndex(), -1);
        page->edtKKTRegistrationNumber->setText(QStringLiteral("0000000001008250"));
        page->chbTax[0]->setChecked(true);
        // Drops what the start itself has called, so that the lists below hold just the calls of
        // the registration.
        kestrel::emu::Control::clearCalls();
        page->findChild<QPushButton *>(QStringLiteral("btnBuildRegistration"))->click();
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(kestrel::emu::Control::calls(kestrel::Op::FNBuildRegistrationReport).size(), 1);
        // The registration may write other table cells. Each write is looked at, and only one to
        // the time-zone cell is an error.
        for (const auto &call : kestrel::emu::Control::calls(kestrel::Op::WriteTable))
            QVERIFY2(call.detail != QLatin1String("Table=17 Row=1 Field=66"), qPrintable(call.detail));
    }

    // A refused time-zone write ends the registration: its code shows in the status panel and
    // the page's buttons are enabled again.
    void failingTimeZoneWriteShowsInThePanel()
    {
        m_env->setSerial(QStringLiteral("12345"));
        TfmMain fm;
        auto *page = fm.Pages()->PageByClass<TfmFNFiscalization>();
        page->edtKKTRegistrationNumber->setText(QStringLiteral("0000000001008250"));
        // A zone must be chosen here: without one the registration writes no time zone, and there
        // would be no such write to refuse.
        page->cbTimeZone->setCurrentIndex(2);
        kestrel::emu::Control::clearCalls();
        // 0x33 is 51 in decimal, the code expected in brackets in the status panel.
        kestrel::emu::Control::injectResult(kestrel::Op::WriteTable, 0x33);
        auto *build = page->findChild<QPushButton *>(QStringLiteral("btnBuildRegistration"));
        build->click();
        kestrel::emu::Control::clearInjections();
        QVERIFY(m_env->boxes->shown.isEmpty());
        QVERIFY2(fm.edtResult->text().startsWith(QStringLiteral("(51) ")), qPrintable(fm.edtResult->text()));
        // One write and no report: the registration stopped at the refused write and did not carry
        // on with the remaining steps.
        QCOMPARE(kestrel::emu::Control::calls(kestrel::Op::WriteTable).size(), 1);
        QVERIFY(kestrel::emu::Control::calls(kestrel::Op::FNBuildRegistrationReport).isEmpty());
        // Buttons are disabled while a request runs. They must come back after a failure too, or
        // the page would be unusable until the next start.
        for (QPushButton *button : page->findChildren<QPushButton *>())
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    }

    // "Настройка свойств" refreshes the page shown: the time-zone choice is cleared.
    void propertiesButtonUpdatesThePage()
    {
        // The replacement changes nothing in the driver, so the cleared choice below can come only
        // from the update that follows the dialog.
        kestrel::setPropertiesDialog([](TKestrel &) { return 0; });
        TfmMain fm;
        fm.ListBox->setCurrentRow(1);
        // The refresh reaches the page in view, so the second tab of group 1 must be the active
        // one before the button is clicked.
        fm.GroupPage(1)->PageControl->SetActivePageIndex(1);
        auto *page = fm.Pages()->PageByClass<TfmFNFiscalization>();
        page->cbTimeZone->setCurrentIndex(4);
        fm.btnProperties->click();
        QCOMPARE(page->cbTimeZone->currentIndex(), -1);
    }

    void stateIsStoredAtShutdown()
    {
        {
            // The values are written when the window is destroyed, so the block ends before the
            // key is opened.
            TfmMain fm;
            fm.ListBox->setCurrentRow(6);
            fm.resize(820, 600);
            fm.move(11, 12);
        }
        auto key = OpenParamsKey(false);
        QVERIFY(key);
        QCOMPARE(key->value(QStringLiteral("PageIndex")).toInt(), 6);
        QCOMPARE(key->value(QStringLiteral("TabIndex")).toInt(), 0);
        QCOMPARE(key->value(QStringLiteral("MPWidth")).toInt(), 820);
        QCOMPARE(key->value(QStringLiteral("MPHeigth")).toInt(), 600);
        QCOMPARE(key->value(QStringLiteral("MPLeft")).toInt(), 11);
        QCOMPARE(key->value(QStringLiteral("MPTop")).toInt(), 12);
        // The operator password is never stored.
        for (const QString &name : key->allKeys())
            QVERIFY2(!name.contains(QLatin1String("edtPassword")), qPrintable(name));
    }

    void statusPanelAfterCalls()
    {
        TfmMain fm;
        auto *group = fm.GroupPage(0);
        auto *page = new TfmCaller;
        // The new sheet becomes the page's parent. The page thereby sits inside the window, whose
        // status panel shows its calls, and is deleted with it.
        page->setParent(group->PageControl->AddSheet(QStringLiteral("caller")));
        // A delay in the emulator gives the time shown in the panel a lower bound to check
        // against; without it 0 ms would be a valid answer.
        kestrel::emu::Control::setLatency(20);

        page->btnCall->click();
        // The panel must repeat what the driver holds after the call, so the expected texts are
        // read from the driver instead of being written out.
        QCOMPARE(fm.edtResult->text(), QStringLiteral("(0) %1").arg(Driver().ResultCodeDescription.value()));
        QCOMPARE(fm.edtInput->text(), Driver().ECRInput.value());
        QVERIFY(!fm.edtOutput->text().isEmpty());
        QCOMPARE(fm.edtOutput->text(), Driver().ECROutput.value());
        QCOMPARE(fm.edtOperator->text(), QString::number(Driver().OperatorNumber.value()));
        const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("^(\\d+) мс$")).match(fm.edtTime->text());
        QVERIFY2(time.hasMatch(), qPrintable(fm.edtTime->text()));
        QVERIFY(time.captured(1).toInt() >= 20);

        // A failing call: nothing answers at this address.
        Driver().ConnectionType = 6;
        Driver().IPAddress = QStringLiteral("10.0.0.5");
        Driver().TCPPort = 211;
        page->btnCall->click();
        // Saved at once, because any further driver call would replace the result. Which code it
        // is does not matter, as long as it is not 0 and the panel shows the same one.
        const int code = Driver().ResultCode;
        QVERIFY(code != 0);
        QCOMPARE(fm.edtResult->text(),
                 QStringLiteral("(%1) %2").arg(code).arg(Driver().ResultCodeDescription.value()));
        QVERIFY(!Driver().ResultCodeDescription.value().isEmpty());
        // Nothing here asks for a new caption: the request itself has to bring it up to date with
        // the changed connection, even though the call failed.
        QVERIFY(fm.windowTitle().endsWith(QStringLiteral(" [TCP: 10.0.0.5: 211]")));
        QVERIFY(page->btnCall->isEnabled());
        QVERIFY(m_env->boxes->shown.isEmpty());
        kestrel::emu::Control::setLatency(0);
    }

    // A request run from another page's loop shows its own time, and the loop's request, when
    // it ends, the time since its own start, which covers its call before the inner request.
    void nestedRequestKeepsItsOwnStart()
    {
        TfmMain fm;
        auto *group = fm.GroupPage(0);
        auto *outer = new TfmCaller;
        outer->setParent(group->PageControl->AddSheet(QStringLiteral("outer")));
        auto *inner = new TfmCaller;
        inner->setParent(group->PageControl->AddSheet(QStringLiteral("inner")));
        const auto back = qScopeGuard([] { kestrel::emu::Control::setLatency(0); });
        QString innerTime;
        // Runs after the outer page's slow call. It queues the inner click first and the reading
        // of the panel second, and both are delivered in that order. The panel is thus read when
        // the inner request has ended and the outer one has not yet written its own time over it.
        outer->BetweenSteps = [&] {
            kestrel::emu::Control::setLatency(0);
            QMetaObject::invokeMethod(inner->btnCall, &QPushButton::click, Qt::QueuedConnection);
            QMetaObject::invokeMethod(&fm, [&] { innerTime = fm.edtTime->text(); }, Qt::QueuedConnection);
        };
        // The outer call takes at least 300 ms. The delay is dropped before the inner one, so the
        // two times are far enough apart to be told from each other.
        kestrel::emu::Control::setLatency(300);
        outer->btnCall->click();
        const QRegularExpression ms(QStringLiteral("^(\\d+) мс$"));
        const QRegularExpressionMatch innerMatch = ms.match(innerTime);
        const QRegularExpressionMatch outerMatch = ms.match(fm.edtTime->text());
        QVERIFY2(innerMatch.hasMatch(), qPrintable(innerTime));
        QVERIFY2(outerMatch.hasMatch(), qPrintable(fm.edtTime->text()));
        // If the inner request shows 2 ms, the outer one must show at least 302. Were the start
        // time shared, the inner request would have reset it and the outer time would miss its own
        // first call.
        QVERIFY2(outerMatch.captured(1).toInt() >= innerMatch.captured(1).toInt() + 300,
                 qPrintable(innerTime + QStringLiteral(", then ") + fm.edtTime->text()));
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // Long texts show from their start: the description with its "(code)" first, the frames
    // with their command byte. A frame longer than the field holds is cut at a whole byte and
    // says how many bytes it had.
    void statusPanelShowsTextsFromTheirStart()
    {
        TfmMain fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        auto *command = fm.Pages()->PageByClass<TfmCommand>();
        QVERIFY(command);
        // As hex with spaces this makes 60000 * 3 - 1 = 179999 characters, far more than the field
        // takes. The first byte differs from the rest, so that the start of the frame can be
        // recognised.
        QByteArray frame(60000, '\x5A');
        frame[0] = char(0xE1);
        command->edtTxData->setText(QString::fromLatin1(frame.toHex(' ').toUpper()));
        command->btnSend->click();
        const QString input = fm.edtInput->text();
        const QString mark = QStringLiteral(" … всего байт: 60000");
        QVERIFY2(input.startsWith(QStringLiteral("E1 5A 5A ")) && input.endsWith(mark), qPrintable(input.right(40)));
        QVERIFY(input.size() <= fm.edtInput->maxLength());
        const QString shownBytes = input.chopped(mark.size());
        // The pattern takes whole bytes only. A cut in the middle of one would leave a single
        // digit or a trailing space and fail.
        QVERIFY2(QRegularExpression(QStringLiteral("^E1( 5A)+$")).match(shownBytes).hasMatch(), qPrintable(shownBytes.right(20)));
        // Keeps the cut from being much shorter than the field allows; a text with just a few
        // bytes would pass the checks before this one.
        QVERIFY(shownBytes.size() > 30000);
        // The answer is short: as the register gave it.
        QCOMPARE(fm.edtOutput->text(), Driver().ECROutput.value());
        for (QLineEdit *field : {fm.edtResult, fm.edtInput, fm.edtOutput}) {
            QVERIFY(!field->text().isEmpty());
            // A line edit scrolls to its caret, and after setText the caret is at the end. It has
            // to be put back to 0 for the "(code)" or the command byte to be seen.
            QCOMPARE(field->cursorPosition(), 0);
        }
        // The frame is far wider than its field: where the caret stands decides what is seen.
        QVERIFY(QFontMetrics(fm.edtInput->font()).horizontalAdvance(shownBytes.left(400)) > fm.edtInput->width());
    }

    // A damaged state file is moved aside at the first call, whatever page makes it: a loop
    // that keeps its result while it processes messages ("Текст → Печать", "Полное состояние →
    // Получить") or a request of two calls ("Краткий запрос" reads the model after the status).
    // The operator gets one box naming the file kept aside; the next request says nothing more.
    void movedAsideNoticeBoxedOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Текст → Печать") << "text";
        QTest::newRow("Полное состояние → Получить") << "full status";
        QTest::newRow("Состояние → Краткий запрос") << "short status";
    }

    void movedAsideNoticeBoxedOnce()
    {
        QFETCH(QString, action);
        // Each row gets a folder of its own, so the file set aside in one row is not counted in
        // the next.
        const QString folder = m_env->path() + QStringLiteral("/damaged-") + QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteDamagedFile(folder + QStringLiteral("/emulator.sqlite")));
        // The folder is switched before the window is built, so that the first driver call is what
        // comes upon the damaged file.
        kestrel::emu::Control::setDataFolder(folder);
        kestrel::installDialogs();
        // The hook, the dialog and the data folder are global to the emulator, so they are put
        // back even if a check below ends the test early. The guard runs after the window is gone.
        const auto back = qScopeGuard([this] {
            kestrel::setNoticeHook({});
            kestrel::setTablesDialog({});
            kestrel::emu::Control::setDataFolder(m_env->emulatorFolder());
        });
        TfmMain fm;
        QPushButton *button = nullptr;
        if (action == QLatin1String("text")) {
            auto *page = fm.Pages()->PageByClass<TfmPrintText>();
            page->Memo->setPlainText(QStringLiteral("first\nsecond\nthird"));
            button = page->btnPrint;
        } else if (action == QLatin1String("full status")) {
            button = fm.Pages()->PageByClass<TfmFullStatus>()->btnFullEcrStatus;
        } else {
            button = fm.Pages()->PageByClass<TfmDeviceStatus>()->btnShortEcrStatus;
        }
        kestrel::emu::Control::clearCalls();
        button->click();
        // At least two calls show that the request went on after the one that produced the notice.
        // A notice kept only with the last result would have been overwritten by then.
        QVERIFY(kestrel::emu::Control::calls().size() >= 2);
        const QStringList aside = KeptAside(folder + QStringLiteral("/emulator.sqlite"));
        QCOMPARE(aside.size(), 1);
        // The box may appear after click() has returned, once the request has ended, so it is
        // waited for.
        QTRY_COMPARE(m_env->boxes->shown.size(), 1);
        const MessageRequest box = m_env->boxes->shown.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY2(box.text.contains(aside.first())
                     && box.text.contains(QStringLiteral("ККТ начала работу с заводского состояния")),
                 qPrintable(box.text));

        button->click();
        // Gives a second box that was merely queued the chance to appear before the number is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }

    void startClearsThePanelWithoutHandlingQueuedInput()
    {
        TfmMain fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        fm.edtResult->setText(QStringLiteral("old"));
        fm.edtTime->setText(QStringLiteral("5 мс"));
        bool queuedRan = false;
        // A queued call and a queued mouse press stand for whatever waits while a request begins.
        // If the panel were cleared by running the event loop, both would be handled in the middle
        // of that start.
        QMetaObject::invokeMethod(&fm, [&] { queuedRan = true; }, Qt::QueuedConnection);
        int closeClicks = 0;
        connect(fm.btnClose, &QPushButton::pressed, &fm, [&] { ++closeClicks; });
        const QPoint at = fm.btnClose->rect().center();
        QCoreApplication::postEvent(fm.btnClose, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                                  fm.btnClose->mapToGlobal(at), Qt::LeftButton,
                                                                  Qt::LeftButton, Qt::NoModifier));
        // Announces the start of a request directly, without a driver call, so the checks below
        // see the effect of the start alone.
        PageNotifier()->DoChange(ctStart);
        QCOMPARE(fm.edtResult->text(), QString());
        QCOMPARE(fm.edtTime->text(), QString());
        QVERIFY(!queuedRan);
        QCOMPARE(closeClicks, 0);
        // The press has served its purpose. It is removed before the event loop runs again, as it
        // would otherwise reach the button then.
        QCoreApplication::removePostedEvents(fm.btnClose);
        // Shows that the queued call was really pending and had not been lost, so its absence
        // before means something.
        QTRY_VERIFY(queuedRan);
    }

    void caption_data()
    {
        QTest::addColumn<int>("connectionType");
        QTest::addColumn<QString>("suffix");
        // The value 2 set for BaudRate stands for 9600: the property holds an index and the
        // caption shows the rate behind it.
        QTest::newRow("serial") << 0 << " [Serial: COM3 Baudrate 9600]";
        QTest::newRow("DCOM 1") << 1 << " [DCOM:SERVER1 COM3 Baudrate 9600]";
        QTest::newRow("DCOM 2") << 2 << " [DCOM:SERVER1 COM3 Baudrate 9600]";
        QTest::newRow("TCP") << 6 << " [TCP: 10.0.0.5: 211]";
        // A connection type the caption has no form for adds nothing, so the bare program title
        // remains.
        QTest::newRow("other") << 3 << "";
    }

    void caption()
    {
        QFETCH(int, connectionType);
        QFETCH(QString, suffix);
        TfmMain fm;
        QCOMPARE(fm.windowTitle(), baseCaption() + QStringLiteral(" [Serial: COM1 Baudrate 115200]"));
        TDriver &driver = Driver();
        driver.ConnectionType = connectionType;
        driver.ComNumber = 3;
        driver.BaudRate = 2;
        driver.ComputerName = QStringLiteral("SERVER1");
        driver.IPAddress = QStringLiteral("10.0.0.5");
        driver.TCPPort = 211;
        // The properties were assigned without a call or dialog, so the caption is asked to follow
        // them explicitly.
        fm.UpdateCaption();
        QCOMPARE(fm.windowTitle(), baseCaption() + suffix);
    }

    void passwordTyping()
    {
        TfmMain fm;
        fm.show();
        // Typing needs the keyboard focus, for which an exposed window is not enough; it must be
        // the active one.
        QVERIFY(QTest::qWaitForWindowActive(&fm));
        fm.edtPassword->setFocus();
        fm.edtPassword->selectAll();
        // Typed characters other than digits are dropped one by one without a message, so "1a.2 -"
        // leaves "12". The driver follows the text as it changes.
        QTest::keyClicks(fm.edtPassword, QStringLiteral("1a.2 -"));
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("12"));
        QCOMPARE(Driver().Password.value(), 12);
        QVERIFY(m_env->boxes->shown.isEmpty());

        QTest::keyClick(fm.edtPassword, Qt::Key_Backspace);
        QCOMPARE(Driver().Password.value(), 1);
        // The field is now empty, which is no integer: one box appears and the driver keeps 1, the
        // last valid value.
        QTest::keyClick(fm.edtPassword, Qt::Key_Backspace);
        QCOMPARE(fm.edtPassword->text(), QString());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().icon, QMessageBox::Critical);
        QVERIFY(m_env->boxes->shown.first().text.contains(QStringLiteral("не является целым числом")));
        QCOMPARE(Driver().Password.value(), 1);

        // Leaving the field shows the driver's value again.
        fm.btnProperties->setFocus(Qt::TabFocusReason);
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
    }

    void passwordPaste_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("keyboard") << 0;
        QTest::newRow("shift+insert") << 1;
        QTest::newRow("context menu") << 2;
        QTest::newRow("middle click") << 3;
    }

    void passwordPaste()
    {
        QFETCH(int, way);
        TfmMain fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowActive(&fm));
        fm.edtPassword->setFocus();
        // Puts the text on the clipboard and, where the platform has one, on the selection that a
        // middle click pastes. The caret goes to the end, so an accepted text is added behind the
        // "1" already there.
        const auto paste = [&](const QString &text) {
            QGuiApplication::clipboard()->setText(text);
            if (QGuiApplication::clipboard()->supportsSelection())
                QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
            fm.edtPassword->end(false);
            switch (way) {
            case 0: QTest::keySequence(fm.edtPassword, QKeySequence::Paste); break;
            case 1: QTest::keyClick(fm.edtPassword, Qt::Key_Insert, Qt::ShiftModifier); break;
            case 2: {
                // The caller owns the menu, and the pointer deletes it when the case ends. Its
                // paste entry is found by object name, which does not change with the language.
                std::unique_ptr<QMenu> menu(fm.edtPassword->CreateContextMenu());
                QAction *action = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
                QVERIFY(action);
                action->trigger();
                break;
            }
            case 3: QTest::mouseClick(fm.edtPassword, Qt::MiddleButton); break;
            }
        };
        // A middle click pastes the selection. Where there is none, nothing arrives, so neither a
        // changed text nor a message may be expected.
        const bool reaches = way != 3 || QGuiApplication::clipboard()->supportsSelection();

        // One character over the accepted length. The paste is refused as a whole and not
        // shortened, so the field and the driver stay at 1.
        paste(QString(1025, QLatin1Char('1')));
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
        QCOMPARE(Driver().Password.value(), 1);
        if (reaches) {
            QCOMPARE(m_env->boxes->shown.size(), 1);
            QCOMPARE(m_env->boxes->shown.first().text, kPasswordMessage);
        } else {
            QVERIFY(m_env->boxes->shown.isEmpty()); // this platform has no selection to paste
        }

        // 1024 digits: an integer beyond the password's range, named as such and quoted by its start
        // so the box stays narrower than the screen.
        m_env->boxes->shown.clear();
        paste(QString(1024, QLatin1Char('9')));
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
        if (reaches) {
            QCOMPARE(m_env->boxes->shown.size(), 1);
            QCOMPARE(m_env->boxes->shown.first().text,
                     QStringLiteral("Поле \"Пароль\": \"%1\u2026\" не является целым числом от -2147483648 до 2147483647")
                         .arg(QString(40, QLatin1Char('9'))));
        }

        m_env->boxes->shown.clear();
        // Unlike typing, a paste is not filtered: "x5" is refused with a message, not reduced to
        // "5".
        paste(QStringLiteral("x5"));
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
        QCOMPARE(m_env->boxes->shown.size(), reaches ? 1 : 0);

        m_env->boxes->shown.clear();
        paste(QStringLiteral("25"));
        // The digits are added behind the "1" in the field, giving 125, and the driver takes the
        // same value.
        QCOMPARE(fm.edtPassword->text(), reaches ? QStringLiteral("125") : QStringLiteral("1"));
        QCOMPARE(Driver().Password.value(), reaches ? 125 : 1);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void passwordFollowsTheSettingsDialog()
    {
        // The replacement changes the password directly in the driver, as the real dialog might.
        // The window has to read it back after the dialog closes, or the field would still show
        // the old 1.
        kestrel::setPropertiesDialog([](TKestrel &drv) {
            drv.Password = 7;
            return 0;
        });
        TfmMain fm;
        fm.btnProperties->click();
        QCOMPARE(fm.edtPassword->text(), QStringLiteral("7"));
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void languageMenu()
    {
        TfmMain fm;
        fm.miEnglish->trigger();
        QVERIFY(fm.miEnglish->isChecked());
        QVERIFY(!fm.miRussian->isChecked());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().caption, QStringLiteral("Внимание"));
        QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("Для измения языка необходимо перезапустить приложение"));
        QCOMPARE(m_env->boxes->shown.first().icon, QMessageBox::Information);
        QCOMPARE(GetLanguage(), QStringLiteral("RU")); // until the next start
        QFile ini(GetLanguageParamsFileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Compared byte for byte: the file holds this one section and key, in the form the other
        // tests write to start in English.
        QCOMPARE(ini.readAll(), QByteArray("[Locale]\nLang=EN\n"));
        // The caption still has its Russian form, so the choice has not half translated the window
        // that is open.
        QCOMPARE(fm.windowTitle(), baseCaption() + QStringLiteral(" [Serial: COM1 Baudrate 115200]"));
    }

    void englishCatalogueTranslatesTheWindow()
    {
        ShellFixture::writeLanguageFile("[Locale]\nLang=EN\n");
        {
            // The window and the about box go out of scope before the language is put back, so
            // neither of them lives through the switch.
            TfmMain fm;
            QVERIFY(fm.windowTitle().startsWith(QStringLiteral("Driver test Kestrel ")));
            QVERIFY(fm.windowTitle().endsWith(QStringLiteral(" [Serial: COM1 Baudrate 115200]")));
            QCOMPARE(fm.ListBox->item(0)->text(), QStringLiteral("  01. Status"));
            QCOMPARE(fm.ListBox->item(11)->text(), QStringLiteral("  12. Tolvar"));
            QCOMPARE(fm.btnClose->text(), QStringLiteral("Close"));
            QCOMPARE(fm.miFile->title(), QStringLiteral("File"));
            QCOMPARE(fm.miExit->text(), QStringLiteral("E&xit"));
            QVERIFY(fm.miEnglish->isChecked());
            QVERIFY(!fm.miRussian->isChecked());
            TfmAbout about(&fm);
            QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        }
        UseLanguage(QStringLiteral("RU"));
    }

    // The registration page in English: boxes, lists, groups, the reasons dialog, the INN
    // check and the report labels all come from the catalogue.
    void englishRegistrationPage()
    {
        ShellFixture::writeLanguageFile("[Locale]\nLang=EN\n");
        {
            TfmMain fm;
            auto *page = fm.Pages()->PageByClass<TfmFNFiscalization>();
            QVERIFY(page);
            QCOMPARE(page->windowTitle(), QStringLiteral("FN fiscalization"));
            QCOMPARE(page->chbTax[0]->text(), QStringLiteral("General"));
            QCOMPARE(page->chbWorkMode[0]->text(), QStringLiteral("Encryption"));
            QCOMPARE(page->chkWorkModeEx[7]->text(), QStringLiteral("Register with vending machine (1.2) *"));
            QCOMPARE(page->cbINNType->itemText(0), QStringLiteral("Sole trader (12 digits)"));
            QCOMPARE(page->cbTimeZone->itemText(0), QStringLiteral("Time zone 1 (MSK-1, UTC+2)"));
            QCOMPARE(page->cbReasonCode->itemText(1), QStringLiteral("2. OFD change"));
            QCOMPARE(page->Groups->TabText(0), QStringLiteral("Details"));
            QCOMPARE(page->Memo->accessibleName(), QStringLiteral("Report"));
            QStringList labels;
            for (QLabel *label : page->findChildren<QLabel *>())
                labels << label->text();
            QVERIFY2(labels.contains(QStringLiteral("* Needs FFD 1.2 and an FN that supports OSU")),
                     qPrintable(labels.join(QLatin1Char('|'))));

            // Created here, under the English catalogue. Check boxes are found by an index counted
            // from 0 while the captions count from 1, so index 31 is reason 32.
            CreateReasonCodes();
            QCOMPARE(fmReasonCodes()->FindCheckBox(31)->accessibleName(), QStringLiteral("32. Other reasons"));
            QCOMPARE(fmReasonCodes()->FindCheckBox(0)->accessibleName(), QStringLiteral("1. FN replacement"));
            FreeReasonCodes();

            // The first kind of INN in the list asks for 12 digits. Three are refused with a
            // single message, which is what brings the translated text up.
            page->edtINN->setText(QStringLiteral("123"));
            page->findChild<QPushButton *>(QStringLiteral("btnBuildRegistration"))->click();
            QCOMPARE(m_env->boxes->shown.size(), 1);
            QCOMPARE(m_env->boxes->shown.at(0).text, QStringLiteral("The INN must be 12 characters long"));

            // The report lines are built without a register, straight from the tax value 1, to
            // check labels that exist only in the report and not on the page.
            TReportLines r;
            fnreport::AddTaxBlock(r, 1);
            QVERIFY2(r.Lines().at(1).startsWith(QStringLiteral("   General tax system")), qPrintable(r.Lines().at(1)));
        }
        UseLanguage(QStringLiteral("RU"));
        LoadQtTranslations(QStringLiteral("RU"));
    }

    void splitterLimit()
    {
        TfmMain fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        // Widths of 120 and 200 are accepted and 201 is not, so 200 is the upper limit. A refused
        // move returns false and leaves the list as it was; it does not go to the nearest allowed
        // width.
        QVERIFY(fm.Splitter->MoveTo(120));
        QCOMPARE(fm.ListBox->width(), 120);
        QVERIFY(fm.Splitter->MoveTo(200));
        QCOMPARE(fm.ListBox->width(), 200);
        QVERIFY(!fm.Splitter->MoveTo(201));
        QCOMPARE(fm.ListBox->width(), 200);
        QVERIFY(!fm.Splitter->MoveTo(59)); // the splitter's minimum size
        QCOMPARE(fm.ListBox->width(), 200);
    }

    void aboutBox()
    {
        TfmMain fm;
        TfmAbout about(&fm);
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.lblDriverVersion->text(), GetModuleVersion());
        QCOMPARE(about.lblTestVersion->text(), GetModuleVersion());
        QVERIFY(about.lblURL->text().contains(QLatin1String(AboutWebAddress)));
        QVERIFY(about.btnOK->isDefault());
        // Queued before exec(), which returns only when the dialog closes. The click is delivered
        // by the dialog's own event loop; clicking first would find no dialog running, and
        // clicking afterwards would never be reached.
        QTimer::singleShot(0, &about, [&about] { about.btnOK->click(); });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
    }

    void driverCreationFailureSkipsTheRemainingSteps()
    {
        // Must be set before the window is built, because the constructor creates the driver. It
        // is cleared straight afterwards so that later windows get a driver again.
        TKestrel::setCreateFailure(QStringLiteral("нет драйвера"));
        TfmMain fm;
        TKestrel::setCreateFailure(QString());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("Ошибка создания объекта драйвера: нет драйвера"));
        QCOMPARE(fm.ListBox->count(), 12); // the steps before it ran
        // The password is filled in from the driver at a later step. The empty field shows that
        // the steps after the failure were skipped, while the twelve groups show that those before
        // it ran.
        QCOMPARE(fm.edtPassword->text(), QString());
        QVERIFY(!DriverExists());
    }

    // The settings were never loaded: closing the window keeps what the user had stored.
    void failedStartKeepsStoredSettings()
    {
        ShellFixture::store({{QStringLiteral("PageIndex"), 4}, {QStringLiteral("TabIndex"), 0},
                             {QStringLiteral("MPWidth"), 900}, {QStringLiteral("MPHeigth"), 640}});
        // The error strikes just before the stored settings are read. The window then holds
        // defaults, and storing them on closing would overwrite what the user had.
        TfmMain::BeforeLoadParams = [] { throw UserError(QStringLiteral("сбой")); };
        {
            TfmMain fm;
            // The hook is static and would make later windows fail too, so it is removed as soon
            // as this one is built.
            TfmMain::BeforeLoadParams = nullptr;
            QCOMPARE(m_env->boxes->shown.size(), 1);
            // The window now differs from the stored 900x640. If closing stored its state
            // regardless, MPWidth would read 700 below.
            fm.resize(700, 500);
        }
        auto key = OpenParamsKey(false);
        QVERIFY(key);
        QCOMPARE(key->value(QStringLiteral("PageIndex")).toInt(), 4);
        QCOMPARE(key->value(QStringLiteral("MPWidth")).toInt(), 900);
        QCOMPARE(key->value(QStringLiteral("MPHeigth")).toInt(), 640);
    }

    void applicationShowsEscapedExceptions()
    {
        TfmMain fm;
        // The exceptions are thrown from timers, so they leave a handler called by the event loop
        // and reach the application object, not the code of this test.
        QTimer::singleShot(0, &fm, [] { throw UserError(QStringLiteral("сбой обработчика")); });
        QTimer::singleShot(0, &fm, [] { Abort(); });
        QTRY_COMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("сбой обработчика"));
    }
};

int main(int argc, char **argv)
{
    // Has to be this class and not a plain QApplication: applicationShowsEscapedExceptions relies
    // on it to turn an exception that leaves a handler into a message box. It also has to exist
    // before any widget is created.
    TApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    tst_fmuMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fmuMain.moc"
