// The work-type, status-check, serial, client-type, FFD and OFD pages in the wizard frame,
// against the emulated register: what each page shows, where Next leads, and what reaches
// the register.

#include "support/EmulatorFixture.h"
#include "support/FnShift.h"
#include "support/WizardFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuOfdExchange.h"
#include "kestrel/ResultCodes.h"
#include "wizard/core/OFDTemplates.h"
#include "wizard/core/StatusChecks.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuCheckStatus.h"
#include "wizard/fmuConnectDevice.h"
#include "wizard/fmuFFD.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuMain.h"
#include "wizard/fmuOFDParams.h"
#include "wizard/fmuSelectClientType.h"
#include "wizard/fmuSelectNetType.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/fmuSerial.h"
#include "wizard/LaterPages.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace morwen;
using kestrel::Op;
using kestrel::emu::Control;
namespace fiscal = kestrel::emu::fiscal;
namespace ofd = kestrel::emu::ofd;

namespace {

// The first page: its Next leads wherever the test says.
class PgStart : public TParamPage
{
    Q_OBJECT
public:
    // Set by show() before it presses Next. Next() below hands the class to the controller, so a
    // test can jump to a page without walking the road that normally leads there.
    TParamPageClass names = nullptr;
    void Next() override { Controller().NextPageClass = names; }
};

// Flattens the emulator's call log into operation names, in the order recorded. Tests ask it
// whether an operation occurred, or compare two positions to prove order. It covers everything
// since the last clearCalls(), so a test that wants one click's traffic clears the log just before
// that click.
QStringList callNames()
{
    QStringList names;
    for (const auto &c : Control::calls())
        names << c.op;
    return names;
}

// The frame's fixed order of pages: position, class, caption.
struct PageRow
{
    // Equals the row's index in the table below. It is stored as well so that defaultPageList()
    // can name a page as "position:class" in its checks and messages.
    int position;
    const char *cls;
    const char *caption;
};
// Class names stand without their namespace and are matched exactly, including the TFm/Tfm
// difference in the status pages. One class may fill two positions: TFmCheckStatusBeforeCloseFN
// stands at 26 and at 29. Reordering rows changes what defaultPageList() accepts.
const PageRow kPageTable[] = {
    {0, "TfmConnectDevice", "Подключите устройство"},
    {1, "TfmSearchDevice", "Поиск устройств"},
    {2, "TfmSelectWorkType", "Выберите тип работы"},
    {3, "TfmSelectClientType", "Выберите тип работы"},
    {4, "TfmEnterSerial", "Введите заводской номер"},
    {5, "TfmOFDParams", "Настройки ОФД"},
    {6, "TfmUserParams", "Настройки места установки ККТ"},
    {7, "TfmWorkMode", "Тип налогообложения и режим работы ККТ"},
    {8, "TfmINN", "Введите ИНН и РНМ ККТ"},
    {9, "TfmFiscalizationBefore", "Регистрация ККТ"},
    {10, "TfmFiscalizationInfo", "Печать чека о фискализации"},
    {11, "TfmSelectNetType", "Выберите тип подключения к ОФД"},
    {12, "TfmEthernetParams", "Параметры Ethernet"},
    {13, "TfmRNDISParams", "Настройки подключения RNDIS"},
    {14, "TfmWiFiParams", "Настройки подключения WiFi"},
    {15, "TfmCheckRNDIS", "Проверка связи по RNDIS"},
    {16, "TfmOFDExchangeState", "Проверка отправки данных в ОФД"},
    {17, "TfmFinalMessage", "Завершение"},
    {18, "TfmSelectPortType", "Выберите тип подключения к ККТ"},
    {19, "TfmTCPParams", "Параметры подключения по TCP"},
    {20, "TfmCheckEthernet", "Проверка связи по Ethernet"},
    {21, "TfmBeforeCloseFN", "Закрытие архива ФН"},
    {22, "TfmFFD", "Версия ФФД"},
    {23, "TfmCloseFN", "Закрытие архива ФН"},
    {24, "TfmKKTParamsBrisk", "Сохранить параметры ФР (Brisk)"},
    {25, "TfmOpenRegParamsBrisk", "Открыть файл с парметрами (Brisk)"},
    {26, "TFmCheckStatusBeforeCloseFN", "Проверка состояния"},
    {27, "TfmRegParamsBrisk", "Параметры регистрации (Brisk)"},
    {28, "TfmCalculationStateReport", "Отчет о текущем состоянии расчетов"},
    {29, "TFmCheckStatusBeforeCloseFN", "Проверка состояния"},
    {30, "TFmCheckStatusBeforeRegistration", "Проверка состояния"},
    {31, "TFmCheckStatusBeforeReRegistration", "Проверка состояния"},
};

} // namespace

// Each test starts from the state init() restores. Most then adjust the emulated register, build a
// frame with newFrame(), jump to a page with show(), press buttons, and read the outcome from the
// widgets, the controller's record, the message boxes or the emulator. The controller is shared by
// the tests, so state that a test relies on has to be set in init() or in the test itself.
class TestWorkPages : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, across all its tests; the per-test clean state comes from
    // the static reset() in init().
    EmulatorFixture m_emu;
    // Null until newFrame() runs, so page() and show() may be used only after it.
    // defaultPageList() builds its own local frame and leaves this one empty.
    std::unique_ptr<TfmMain> m_frame;
    // Owned here, while the wizard's message-box hook holds just the raw pointer. The hook
    // therefore has to be cleared before this object goes, which cleanup() does.
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;

    // The cast is unchecked and relies on the lookup returning a page of class T or of a subclass.
    // Ask only for classes listed in newFrame().
    template <class T> T *page() const { return static_cast<T *>(m_frame->Pages()->PageByClass(PageClass<T>())); }
    // Reads the controller rather than the frame, so it reports the page that the wizard's own
    // logic takes as current.
    TParamPage *current() const { return Controller().CurrentPage; }

    // Builds a small wizard around the pages under test. Register settings may be made before it
    // or between two show() calls; what belongs to the driver, such as a password, has to come
    // after it, because the driver is created here.
    void newFrame()
    {
        TWizardSetup setup;
        // PgStart must stay first: show() takes item 0 and casts it to PgStart without a check.
        // TfmConnectDevice is listed because the work-type page's Back points at it. Where a road
        // goes on past these pages, the tests compare Controller().NextPageClass instead of the
        // current page.
        setup.Pages = {TPageEntry::Of<PgStart>(),
                       TPageEntry::Of<TfmConnectDevice>(),
                       TPageEntry::Of<TfmSelectWorkType>(),
                       TPageEntry::Of<TfmSelectClientType>(),
                       TPageEntry::Of<TfmEnterSerial>(),
                       TPageEntry::Of<TfmOFDParams>(),
                       TPageEntry::Of<TfmFFD>(),
                       TPageEntry::Of<TFmCheckStatusBeforeCloseFN>(),
                       TPageEntry::Of<TFmCheckStatusBeforeRegistration>(),
                       TPageEntry::Of<TFmCheckStatusBeforeReRegistration>(),
                       TPageEntry::Of<TfmKKTParamsBrisk>(),
                       TPageEntry::Of<TfmSelectNetType>()};
        setup.StartNextClass = PageClass<TfmSelectWorkType>();
        m_frame = std::make_unique<TfmMain>(setup);
        // The tests never delete the driver themselves; cleanup() verifies that it is gone once
        // the frame has been destroyed.
        CreateDriver();
        m_frame->show();
    }

    // Shows the page of class T straight from the first page.
    template <class T> T *show()
    {
        // Home comes first because the test may be standing on another page; it is PgStart's Next
        // that has to run. This also lets a test show the same page twice and see what a second
        // entry does to it.
        m_frame->btnHomeClick();
        static_cast<PgStart *>(m_frame->Pages()->GetItem(0))->names = PageClass<T>();
        m_frame->btnNextClick();
        // On failure QCOMPARE executes a bare return, which would not compile in a function
        // returning a pointer. The void lambda gives it something to return from. The failure is
        // recorded, but show() itself carries on and still returns the page looked up by class.
        [&] { QCOMPARE(current(), page<T>()); }();
        return page<T>();
    }

    // Gives an empty string when no box has been shown, so it can serve both as the value compared
    // and as the failure message of a check that expects no boxes.
    QString lastBox() const { return m_boxes->shown.isEmpty() ? QString() : m_boxes->shown.last().text; }

private Q_SLOTS:
    // Runs before every test and every data row. The scripted boxes are installed before any frame
    // exists, so a question or error raised while a page is being shown is already caught and
    // recorded.
    void init()
    {
        EmulatorFixture::reset();
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        setMessageBoxes(m_boxes.get());
        // The controller outlives the frame, so what one test left in it would reach the next. The
        // three OFD and FN flags are assigned after ClearRegParams() so that they hold these
        // values whatever the clearing leaves in them.
        TController &c = Controller();
        c.KKTName = QStringLiteral("ОРВЕЛЛА-Ф");
        c.KKTSN = QStringLiteral("0000000000123456");
        c.BriskMode = false;
        c.IsOFDSettingMode = false;
        c.ClearRegParams();
        c.RegParams.OFDEnabled = true;
        c.RegParams.FirstTime = false;
        c.RegParams.NewFN = false;
        // Template files on disk would outlive a test and appear as extra entries in the OFD
        // page's list. ofdShowFromRegisterAndRecord() counts on one entry, and other tests select
        // templates by index.
        QDir(TemplatesFolder()).removeRecursively();
    }

    // The order matters. The frame goes first, while the boxes its pages may call still exist;
    // then the hook is cleared, and only then is the object behind it destroyed.
    void cleanup()
    {
        m_frame.reset();
        setMessageBoxes(nullptr);
        m_boxes.reset();
        // An empty function drops the test's clock. It must not survive into the next test: the
        // one in syncDateTimeAtMidnight() captures local variables by reference, and they are gone
        // once that test returns.
        SetPCClock({});
        // Checked after the frame is destroyed, so a driver left behind fails the test that left
        // it rather than disturbing a later one.
        QVERIFY(!DriverExists());
    }

    // The wizard's own list follows the fixed order: each registered page stands where its
    // position puts it, with its caption; lookups by class find the first instance.
    void defaultPageList()
    {
        const TWizardSetup setup = DefaultWizardSetup();
        QCOMPARE(setup.StartNextClass, PageClass<TfmSelectWorkType>());
        // Moves only forward. For each page it skips table rows until the class matches, so
        // positions without a registered page are tolerated, while a page standing too early in
        // the wizard's list drives the row past the end and fails. After the match at 26 the row
        // becomes 27, so the second TFmCheckStatusBeforeCloseFN can match only at 29.
        int row = 0;
        QStringList classes;
        for (const TPageEntry &entry : setup.Pages) {
            // Created outside a frame, so this loop owns the page and destroys it before the next
            // one is made.
            std::unique_ptr<TParamPage> pg(entry.Create());
            // className() includes the namespace, and the table does not; the last section after
            // "::" is compared.
            const QString cls = QString::fromLatin1(pg->metaObject()->className()).section(QStringLiteral("::"), -1);
            QCOMPARE(pg->metaObject(), entry.Class);
            while (row < int(std::size(kPageTable)) && cls != QLatin1String(kPageTable[row].cls))
                ++row;
            QVERIFY2(row < int(std::size(kPageTable)), qPrintable(cls + QStringLiteral(" out of order")));
            QCOMPARE(pg->windowTitle(), QString::fromUtf8(kPageTable[row].caption));
            classes << QStringLiteral("%1:%2").arg(kPageTable[row].position).arg(cls);
            ++row;
        }
        // The walk above would accept a list with pages missing, even an empty one. This loop
        // demands the pages covered by these tests, each at its exact position, including both
        // places of the check before closing.
        for (const char *mine : {"2:TfmSelectWorkType", "3:TfmSelectClientType", "4:TfmEnterSerial", "5:TfmOFDParams",
                                 "22:TfmFFD", "26:TFmCheckStatusBeforeCloseFN", "29:TFmCheckStatusBeforeCloseFN",
                                 "30:TFmCheckStatusBeforeRegistration", "31:TFmCheckStatusBeforeReRegistration"})
            QVERIFY2(classes.contains(QLatin1String(mine)), mine);

        // Built with the full default list and never shown; only its page lookups are used, so no
        // driver is created for it.
        TfmMain frame(setup);
        const TParamPages &pages = *frame.Pages();
        // Two instances of the check before closing; every lookup finds the first (26), never 29.
        const int closing = pages.IndexOfClass(PageClass<TFmCheckStatusBeforeCloseFN>());
        // Collected by exact class, independently of the lookup being tested, so the expected
        // first index does not come from IndexOfClass() itself.
        QList<int> instances;
        for (int i = 0; i < pages.Count(); ++i)
            if (pages.GetItem(i)->metaObject() == PageClass<TFmCheckStatusBeforeCloseFN>())
                instances << i;
        QCOMPARE(instances.size(), 2);
        QCOMPARE(closing, instances.first());
        // The status-check base is never registered itself: each subclass finds only its own page.
        QCOMPARE(pages.IndexOfClass(PageClass<TfmCheckStatus>()), closing);
        // Class lookup accepts subclasses, as the base-class check above shows. Comparing the
        // exact meta-object makes sure that asking for one status page does not return a sibling
        // that stands earlier in the list.
        QVERIFY(pages.PageByClass(PageClass<TFmCheckStatusBeforeRegistration>())->metaObject()
                == PageClass<TFmCheckStatusBeforeRegistration>());
    }

    // The two rows differ in the model parameter that gives the OFD table's number. Zero means the
    // register has none; 19 is the table from which the OFD page tests later read the server and
    // port.
    void workTypeEntries_data()
    {
        QTest::addColumn<int>("ofdTable");
        QTest::addColumn<bool>("ofdEntry");
        QTest::newRow("no OFD table") << 0 << false;
        QTest::newRow("OFD table 19") << 19 << true;
    }
    void workTypeEntries()
    {
        QFETCH(int, ofdTable);
        QFETCH(bool, ofdEntry);
        // Set before the page is shown, because the page reads the parameter on entry and builds
        // its list from the answer.
        Control::setModelParam(73, ofdTable);
        newFrame();
        // Filled in before show() so that the emptiness checked below proves that entering the
        // page cleared the record, and not that it had been empty from the start.
        Controller().RegParams.INN = QStringLiteral("7704211201");
        auto *pg = show<TfmSelectWorkType>();
        QStringList expected{QStringLiteral("Регистрация новой ККТ"), QStringLiteral("Перерегистрация ККТ без замены ФН"),
                             QStringLiteral("Перерегистрация ККТ с заменой ФН")};
        expected << QStringLiteral("Отчет о текущем состоянии расчетов") << QStringLiteral("Закрытие архива ФН");
        if (ofdEntry)
            expected << QStringLiteral("Настройка связи с ОФД");
        QStringList shown;
        for (int i = 0; i < pg->listBox->count(); ++i)
            shown << pg->listBox->item(i)->text();
        QCOMPARE(shown, expected);
        QCOMPARE(pg->listBox->currentRow(), 0);
        // init() sets this flag to true, so in the row without an OFD table the false must have
        // been written by the page.
        QCOMPARE(Controller().RegParams.OFDEnabled, ofdEntry);
        // A new run starts with an empty record.
        QVERIFY(Controller().RegParams.INN.isEmpty());
        QCOMPARE(pg->lblDevice->text(), QStringLiteral("ОРВЕЛЛА-Ф, зав. номер 0000000000123456"));
        // The page connects to read the model parameter and must release the link afterwards, also
        // when the read fails, as workTypeFailingRead() checks.
        QVERIFY(!Driver().Connected.value());
        // Back always leads to the connection page.
        QCOMPARE(pg->PrevPage, page<TfmConnectDevice>());
    }

    // A failed read on entry is reported in a box with the error's number and text. The page is
    // still reached, since show() checks that it became current, and the link is closed.
    void workTypeFailingRead()
    {
        newFrame();
        // Injected once the frame stands and just before show(), so that it meets the page's own
        // read.
        Control::injectResult(Op::ReadModelParamValue, kestrel::rc::BadParams);
        show<TfmSelectWorkType>();
        QCOMPARE(lastBox(), QStringLiteral("Ошибка 51, %1").arg(kestrel::rc::text(kestrel::rc::BadParams)));
        QVERIFY(!Driver().Connected.value());
    }

    // The code is what SelectWorkType() takes; the values used here agree with the entries' places
    // in the six-entry list of workTypeEntries(), so 5 is the OFD-link entry. The three flags are
    // the values expected after Next, not inputs.
    void workTypeNext_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("brisk");
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<bool>("ofdMode");
        QTest::addColumn<QString>("target");
        QTest::newRow("registration") << 0 << false << true << false << false << "TFmCheckStatusBeforeRegistration";
        QTest::newRow("registration, Brisk") << 0 << true << true << false << false << "TFmCheckStatusBeforeRegistration";
        QTest::newRow("re-registration") << 1 << false << false << false << false << "TFmCheckStatusBeforeReRegistration";
        QTest::newRow("new FN") << 2 << false << false << true << false << "TFmCheckStatusBeforeReRegistration";
        // The Brisk variant's re-registration skips the status check.
        QTest::newRow("re-registration, Brisk") << 1 << true << false << false << false << "TfmKKTParamsBrisk";
        QTest::newRow("new FN, Brisk") << 2 << true << false << true << false << "TfmKKTParamsBrisk";
        // The OFD-link road leaves the registration flags alone.
        QTest::newRow("OFD link") << 5 << false << false << true << true << "TfmOFDParams";
    }
    void workTypeNext()
    {
        QFETCH(int, code);
        QFETCH(bool, brisk);
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        QFETCH(bool, ofdMode);
        QFETCH(QString, target);
        newFrame();
        Controller().BriskMode = brisk;
        auto *pg = show<TfmSelectWorkType>();
        // Left over from an earlier run: an FN change and the OFD-link road.
        Controller().RegParams.NewFN = true;
        // Planted after show(), because entering the page clears the record. The registration rows
        // expect false here and so prove that Next resets it. In the OFD-link row NewFN stays
        // true, the value planted above, and FirstTime stays false, as init() left it.
        Controller().IsOFDSettingMode = true;
        pg->SelectWorkType(code);
        QCOMPARE(pg->SelectedWorkType(), code);
        ofd::setReachable(false); // keeps the status pages from touching the queue
        m_frame->btnNextClick();
        // Compared by name, as the data row can carry text but no class pointer; className()
        // brings the namespace with it, hence the prefix.
        QCOMPARE(QString::fromLatin1(current()->metaObject()->className()), QStringLiteral("morwen::") + target);
        QCOMPARE(current()->PrevPage, pg);
        const TController &c = Controller();
        QCOMPARE(c.RegParams.FirstTime, firstTime);
        QCOMPARE(c.RegParams.NewFN, newFN);
        QCOMPARE(c.IsOFDSettingMode, ofdMode);
    }

    // An open shift and unsent messages both block Next, each with its own text; the last row,
    // with neither, lets it through. The combination of an open shift with waiting messages is not
    // among the rows.
    void statusMatrix_data()
    {
        QTest::addColumn<bool>("shiftOpen");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("next");
        QTest::newRow("shift open") << true << 0 << "Внимание! Смена не закрыта.\r\nПродолжение невозможно" << false;
        QTest::newRow("closed, 3 unsent") << false << 3
                                          << "Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\r\nПродолжение невозможно"
                                          << false;
        QTest::newRow("closed, none") << false << 0
                                      << "Смена закрыта. Все сообщения отправлены в ОФД.\r\nНажмите \"Далее\" для продолжения"
                                      << true;
    }
    void statusMatrix()
    {
        QFETCH(bool, shiftOpen);
        QFETCH(int, unsent);
        QFETCH(QString, text);
        QFETCH(bool, next);
        if (shiftOpen)
            openFnShift();
        // Seeded before the page is shown, since the page counts the queue on entry. If the OFD
        // answered, that first look could already deliver a document: with 2 seeded,
        // statusRefreshDrainsQueue() finds 1 on the page. The exact "3 шт." therefore depends on
        // the OFD being unreachable.
        seedUnsentReceipts(unsent);
        // The OFD does not answer: the queue stays as it is while the page looks.
        ofd::setReachable(false);
        newFrame();
        auto *pg = show<TFmCheckStatusBeforeRegistration>();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        QCOMPARE(pg->lblOFDStatus->text(), text);
        // The colour carries the verdict: black goes with an enabled Next, red with a blocked one.
        // It is read from the label's palette, so a page that coloured its text by some other
        // means would fail here.
        QCOMPARE(pg->lblOFDStatus->palette().color(QPalette::WindowText), next ? QColor(Qt::black) : QColor(Qt::red));
        QCOMPARE(m_frame->IsNextEnabled(), next);
        // isVisibleTo(pg) asks whether the button is hidden within its page and does not depend on
        // the window being on screen. Skip is offered just for unsent messages: an open shift has
        // to be closed first and cannot be skipped.
        QCOMPARE(pg->btnSkip->isVisibleTo(pg), unsent > 0 && !shiftOpen);
        QCOMPARE(pg->btnCloseSession->isEnabled(), shiftOpen);
        QCOMPARE(pg->btnUpdataState->isEnabled(), unsent > 0);
        // The page must not leave the driver's background exchange suspended, or the waiting
        // messages would not go out while the operator is looking at it.
        QVERIFY(!Driver().OFDExchangeSuspended.value());
        // With messages waiting the link stays open for the driver's exchange.
        QCOMPARE(Driver().Connected.value(), unsent > 0);
        QVERIFY(!pg->lblTimeKKT->text().isEmpty());
        QVERIFY(!pg->lblTimePC->text().isEmpty());

        // Skip moves on although Next is disabled. From the check before registration it leads to
        // the serial page, whose Back must return here.
        if (unsent > 0 && !shiftOpen) {
            QTest::mouseClick(pg->btnSkip, Qt::LeftButton);
            QCOMPARE(current(), page<TfmEnterSerial>());
            QCOMPARE(current()->PrevPage, pg);
        }
    }

    // Once the OFD answers, each refresh lets the driver's exchange deliver one document.
    void statusRefreshDrainsQueue()
    {
        seedUnsentReceipts(2);
        newFrame();
        // Showing the page already lets one of the two documents out, so the text says 1. The
        // button's refresh delivers the second, the text changes to the all-sent one and Next
        // opens. The refresh button disables itself once nothing is waiting.
        auto *pg = show<TFmCheckStatusBeforeReRegistration>();
        QVERIFY(pg->lblOFDStatus->text().contains(QStringLiteral("(1 шт.)")));
        QTest::mouseClick(pg->btnUpdataState, Qt::LeftButton);
        QVERIFY(pg->lblOFDStatus->text().startsWith(QStringLiteral("Смена закрыта.")));
        QVERIFY(m_frame->IsNextEnabled());
        QVERIFY(!pg->btnUpdataState->isEnabled());
        m_frame->btnNextClick();
        // The re-registration check goes straight to the client type, while the check before a
        // first registration goes to the serial page, as statusMatrix() shows for its Skip.
        QCOMPARE(current(), page<TfmSelectClientType>());
    }

    void clockDifference()
    {
        // The register runs 3600 s behind real time and the computer's clock is fixed 5 s ahead of
        // it, so they differ by 3605 s, shown as 60 min 5 s. Minutes are not folded into hours.
        // The register's clock keeps running while the fixed one stands still, so a passing second
        // gives 4 s, which is accepted too.
        Control::setClockOffset(-3600);
        newFrame();
        // The computer's clock is ahead of the register by an hour and a bit.
        const QDateTime fixed = QDateTime::currentDateTime().addSecs(5);
        SetPCClock([fixed] { return fixed; });
        auto *pg = show<TFmCheckStatusBeforeRegistration>();
        const QString diff = pg->lblTimeDiff->text();
        QVERIFY2(diff == QStringLiteral("60 мин. 5 сек.") || diff == QStringLiteral("60 мин. 4 сек."), qPrintable(diff));
        QCOMPARE(pg->lblTimeDiff->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    // The computer's clock is read once: date and time of one moment, even at midnight.
    void syncDateTimeAtMidnight()
    {
        newFrame();
        auto *pg = show<TFmCheckStatusBeforeRegistration>();
        const QDateTime before(QDate(2030, 12, 31), QTime(23, 59, 50));
        const QDateTime after(QDate(2031, 1, 1), QTime(0, 0, 1));
        // Counts clock reads: the first gets ten seconds before midnight, later ones a second
        // after it. Code that read the clock separately for date and time would combine 31
        // December with 00:00:01 and set the register almost a day back.
        int reads = 0;
        // Installed after show(), so that the reads the page makes to display the time do not use
        // up the first value.
        SetPCClock([&] { return reads++ == 0 ? before : after; });
        QTest::mouseClick(pg->btnSyncDateTime, Qt::LeftButton);
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        QDateTime kkt;
        Control::withDevice(kestrel::emu::MainDevice, [&kkt](kestrel::emu::Device &d) { kkt = d.now(); });
        // Two seconds are allowed because the register's clock goes on running between the write
        // and this reading.
        QVERIFY2(qAbs(kkt.secsTo(before)) <= 2, qPrintable(kkt.toString(Qt::ISODate)));
        // The log was not cleared after show(), so the names are filtered down to the three clock
        // commands. Comparing the whole list proves their order, with the date confirmed before
        // the time is sent, and also that none is repeated.
        QCOMPARE(callNames().filter(QRegularExpression(QStringLiteral("^(SetDate|ConfirmDate|SetTime)$"))),
                 (QStringList{QStringLiteral("SetDate"), QStringLiteral("ConfirmDate"), QStringLiteral("SetTime")}));
        QVERIFY(!Driver().Connected.value());
    }

    void syncRefusedWithOpenShift()
    {
        openFnShift();
        newFrame();
        auto *pg = show<TFmCheckStatusBeforeRegistration>();
        // The button stays usable with a shift open; the refusal comes back as a numbered error
        // box. The failure path has to close the link just as success does.
        QTest::mouseClick(pg->btnSyncDateTime, Qt::LeftButton);
        QCOMPARE(lastBox(), QStringLiteral("Ошибка 55, %1").arg(kestrel::rc::text(kestrel::rc::Unsupported)));
        QVERIFY(!Driver().Connected.value());
    }

    // An open receipt (mode 8) is cancelled before the closing report.
    void closeShiftCancelsReceipt()
    {
        openFnShift();
        // Leaves a receipt begun and not finished in the emulator. Without it there would be
        // nothing to cancel, which is the case closeShiftWithoutReceipt() covers.
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) { d.beginDocument(fiscal::DocReceipt); });
        ofd::setReachable(false);
        newFrame();
        // Set after newFrame(), since that creates the driver the property belongs to.
        Driver().SysAdminPassword = 30;
        auto *pg = show<TFmCheckStatusBeforeRegistration>();
        QVERIFY(pg->btnCloseSession->isEnabled());
        // Drops the traffic made by showing the page, so the positions found below belong to the
        // click on the close button.
        Control::clearCalls();
        QTest::mouseClick(pg->btnCloseSession, Qt::LeftButton);
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        const QStringList calls = callNames();
        const int cancel = calls.indexOf(QStringLiteral("SysAdminCancelCheck"));
        const int report = calls.indexOf(QStringLiteral("PrintReportWithCleaning"));
        // indexOf() gives -1 for a missing name. Requiring cancel to be at least 0 and report to
        // be greater also proves that the report was sent, without a separate check.
        QVERIFY2(cancel >= 0 && report > cancel, qPrintable(calls.join(' ')));
        QCOMPARE(fiscal::state().sessionState, 0);
        QVERIFY(Control::printedLines().contains(QStringLiteral("ЧЕК АННУЛИРОВАН")));
        // The closing report joined the queue; the OFD does not answer.
        QVERIFY(pg->lblOFDStatus->text().contains(QStringLiteral("неотправленные")));
        // The page refreshes itself after closing the shift: without any further click its status
        // text and buttons already describe the closed shift.
        QVERIFY(!pg->btnCloseSession->isEnabled());
    }

    void closeShiftWithoutReceipt()
    {
        openFnShift();
        newFrame();
        auto *pg = show<TFmCheckStatusBeforeReRegistration>();
        // Cleared so that the absence checked below is about this click. Cancelling must depend on
        // the register's state: with a shift open but no receipt begun, the closing report goes
        // out alone.
        Control::clearCalls();
        QTest::mouseClick(pg->btnCloseSession, Qt::LeftButton);
        QVERIFY(!callNames().contains(QStringLiteral("SysAdminCancelCheck")));
        QCOMPARE(fiscal::state().sessionState, 0);
    }

    void serialOfBlankRegister()
    {
        // Sixteen zeros are how a register without a serial number reports it. In that state the
        // page opens the edit and hides the "already entered" label.
        EmulatorFixture::setSerial(QStringLiteral("0000000000000000"));
        newFrame();
        auto *pg = show<TfmEnterSerial>();
        QVERIFY(pg->edtSerial->isEnabled());
        QVERIFY(!pg->lblSerialEntered->isVisibleTo(pg));
        // Typed keys: digits only.
        pg->edtSerial->setFocus();
        // Typing drops the letter and the semicolon, leaving "12". Home followed by Delete then
        // removes the first character and leaves "2", so the filter lets editing keys through.
        QTest::keyClicks(pg->edtSerial, QStringLiteral("1a;2"));
        QCOMPARE(pg->edtSerial->text(), QStringLiteral("12"));
        // Editing keys and shortcuts still work.
        QTest::keyClick(pg->edtSerial, Qt::Key_Home);
        QTest::keyClick(pg->edtSerial, Qt::Key_Delete);
        QCOMPARE(pg->edtSerial->text(), QStringLiteral("2"));
        QTest::keyClick(pg->edtSerial, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pg->edtSerial, Qt::Key_Backspace);
        QVERIFY(pg->edtSerial->text().isEmpty());
        // A pasted scanner line is cut on Enter, and Enter does not press Next.
        pg->edtSerial->setText(QStringLiteral("A1;B2;0012345678"));
        // setText() goes round the key filter, as a paste does. On Enter the text after the last
        // semicolon is kept: "A1;B2;0012345678" becomes "0012345678". A scanner usually ends its
        // line with Enter, so that key must not also start the irreversible write.
        QTest::keyClick(pg->edtSerial, Qt::Key_Return);
        QCOMPARE(pg->edtSerial->text(), QStringLiteral("0012345678"));
        QCOMPARE(current(), pg);

        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmSelectClientType>());
        // The number reaches the register as text, with its leading zeros and its ten characters,
        // not padded to sixteen.
        QCOMPARE(EmulatorFixture::serialOf(kestrel::emu::MainDevice), QStringLiteral("0012345678"));
        QCOMPARE(lastBox(), QStringLiteral("Заводской номер успешно введен!\r\nПерезагрузите устройство"));
        QVERIFY(!Driver().Connected.value());

        // Shown again, the page finds the number written.
        m_frame->btnPrevClick();
        // Entering the page a second time reads the register again, so it now takes the "already
        // entered" form, with the edit locked and the written number in it.
        QCOMPARE(current(), pg);
        QVERIFY(pg->lblSerialEntered->isVisibleTo(pg));
        QVERIFY(!pg->edtSerial->isEnabled());
        QCOMPARE(pg->edtSerial->text(), QStringLiteral("0012345678"));
    }

    void serialEmptyEditWritesNothing()
    {
        EmulatorFixture::setSerial(QStringLiteral("0000000000000000"));
        newFrame();
        auto *pg = show<TfmEnterSerial>();
        pg->edtSerial->clear();
        // Next with an empty edit is no error: the wizard goes on without a number, without a box
        // and without a write.
        Control::clearCalls();
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmSelectClientType>());
        QVERIFY(!callNames().contains(QStringLiteral("SetSerialNumber")));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void serialAlreadyEntered()
    {
        newFrame();
        auto *pg = show<TfmEnterSerial>();
        QVERIFY(pg->lblSerialEntered->isVisibleTo(pg));
        // The register keeps the non-blank number it has after reset, so the page only displays
        // it. Next must then pass through without sending SetSerialNumber again.
        QCOMPARE(pg->edtSerial->text(), EmulatorFixture::serialOf(kestrel::emu::MainDevice));
        Control::clearCalls();
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmSelectClientType>());
        QVERIFY(!callNames().contains(QStringLiteral("SetSerialNumber")));
    }

    // The edit keeps the operator's entry through Back and Next on one register, but never
    // offers one register's serial number to another, nor to the next run: Next would write it
    // for good.
    void serialOfAnotherRegister()
    {
        newFrame();
        auto *pg = show<TfmEnterSerial>();
        QCOMPARE(pg->edtSerial->text(), EmulatorFixture::serialOf(kestrel::emu::MainDevice));
        const QString blank(16, QLatin1Char('0'));
        // Blanking the number under the running wizard stands for connecting another register. On
        // the next entry the first register's number must be gone from the edit, or Next would
        // offer to write it to this one.
        EmulatorFixture::setSerial(blank);
        show<TfmEnterSerial>();
        QVERIFY(pg->edtSerial->isEnabled());
        QCOMPARE(pg->edtSerial->text(), QString());
        pg->edtSerial->setText(QStringLiteral("0012345678"));
        // Home and a second entry on the same blank register keep the typed text. Returning to the
        // first page alone does not count as a new run.
        show<TfmEnterSerial>();
        QCOMPARE(pg->edtSerial->text(), QStringLiteral("0012345678"));
        // Passing through the work-type page starts a new run, and the typed number is dropped
        // with it. The final Next then finds an empty edit, so nothing is written and the register
        // stays blank.
        show<TfmSelectWorkType>();
        show<TfmEnterSerial>();
        QCOMPARE(pg->edtSerial->text(), QString());
        Control::clearCalls();
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmSelectClientType>());
        QVERIFY(!callNames().contains(QStringLiteral("SetSerialNumber")));
        QCOMPARE(EmulatorFixture::serialOf(kestrel::emu::MainDevice), blank);
    }

    void clientType()
    {
        newFrame();
        auto *pg = show<TfmSelectClientType>();
        QCOMPARE(pg->listBox->currentRow(), 0);
        m_frame->btnNextClick();
        // Row 0 stands for Yur true and row 1 for false. The second pass goes through Back on the
        // same page object, so Next must set the flag each time and not merely leave an earlier
        // true in place.
        QVERIFY(Controller().Yur);
        QCOMPARE(current(), page<TfmFFD>());
        m_frame->btnPrevClick();
        pg->listBox->setCurrentRow(1);
        m_frame->btnNextClick();
        QVERIFY(!Controller().Yur);
    }

    // The register stores the version as a number: 4 is shown as 1.2 and 2 as 1.05. The page
    // offers just those two, so a stored 3 falls back to 1.05 rather than leaving the box without
    // a choice.
    void ffdShowSelectsRegisterValue_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.2") << "standard" << 4 << "ФФД 1.2";
        QTest::newRow("1.05") << "standard" << 2 << "ФФД 1.05";
        QTest::newRow("1.1 is not offered") << "standard" << 3 << "ФФД 1.05";
        QTest::newRow("Kelvory 1.2") << "kelvory" << 4 << "ФФД 1.2";
    }
    void ffdShowSelectsRegisterValue()
    {
        QFETCH(QString, profile);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        // Chosen before the value is stored, because the place depends on the model: table 10,
        // field 4 for the Kelvory profile and table 17, field 17 for the others.
        Control::setProfile(profile);
        if (profile == QLatin1String("kelvory"))
            Control::setTableValue(10, 1, 4, stored);
        else
            Control::setTableValue(17, 1, 17, stored);
        newFrame();
        auto *pg = show<TfmFFD>();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        QCOMPARE(pg->cbbFFD->currentText(), shown);
    }

    // An answer of 0 means that no reply is scripted, since no question is expected. Among these
    // profiles only C.5 raises the question, and only when FFD 1.2 is chosen. The neighbouring C.3
    // and C.4 rows pin down where the warning must stay away.
    void ffdWarning_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("index"); // 0 FFD 1.05, 1 FFD 1.2
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("moves");
        QTest::newRow("model 152") << "model152" << 1 << 0 << false << true;
        QTest::newRow("Kelvory") << "kelvory" << 1 << 0 << false << true;
        QTest::newRow("D.2") << "fw-D.2" << 1 << 0 << false << true;
        QTest::newRow("C.4") << "fw-C.4" << 1 << 0 << false << true;
        QTest::newRow("C.3") << "fw-C.3" << 1 << 0 << false << true;
        QTest::newRow("E.3") << "fw-E.3" << 1 << 0 << false << true;
        QTest::newRow("C.5, OK") << "fw-C.5" << 1 << int(QMessageBox::Ok) << true << true;
        QTest::newRow("C.5, Cancel") << "fw-C.5" << 1 << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("C.5, FFD 1.05") << "fw-C.5" << 0 << 0 << false << true;
    }
    void ffdWarning()
    {
        QFETCH(QString, profile);
        QFETCH(int, index);
        QFETCH(int, answer);
        QFETCH(bool, warned);
        QFETCH(bool, moves);
        Control::setProfile(profile);
        newFrame();
        auto *pg = show<TfmFFD>();
        // Chosen after show(), which selects the register's own value and would overwrite an
        // earlier choice.
        pg->cbbFFD->setCurrentIndex(index);
        m_boxes->shown.clear();
        if (answer)
            m_boxes->answer(QMessageBox::StandardButton(answer));
        // A marker value, so the checks below can tell that Next recorded the choice, or that
        // Cancel left the record untouched.
        Controller().RegParams.FFD = NotChosen;
        m_frame->btnNextClick();
        if (warned) {
            QCOMPARE(m_boxes->shown.size(), 1);
            QCOMPARE(m_boxes->shown[0].caption, QStringLiteral("Внимание!"));
            QCOMPARE(m_boxes->shown[0].text, QStringLiteral("Установленная в ККТ версия прошивки\r\nскорее всего несовместима ФФД 1.2\r\n"
                                                            "Вы уверены, что хотите продолжить?"));
            // Cancel is the default button, so an Enter pressed without reading does not carry on
            // with firmware that probably cannot work with FFD 1.2.
            QCOMPARE(m_boxes->shown[0].defaultButton, QMessageBox::Cancel);
        } else {
            QVERIFY2(m_boxes->shown.isEmpty() || moves, qPrintable(lastBox()));
        }
        if (moves) {
            QCOMPARE(current(), page<TfmOFDParams>());
            // The record takes the register's number and not the list index: index 1 becomes 4 and
            // index 0 becomes 2, the same numbers as in the previous test.
            QCOMPARE(Controller().RegParams.FFD, index == 1 ? 4 : 2);
        } else {
            // Cancel stays silently: only the question was shown.
            QCOMPARE(current(), pg);
            QCOMPARE(m_boxes->shown.size(), 1);
            QCOMPARE(Controller().RegParams.FFD, int(NotChosen));
        }
    }

    void ofdShowFromRegisterAndRecord()
    {
        // The edits are fed from several sources. These three come from table 18, server and port
        // from the register's OFD table, the site from the record filled below, and the tax office
        // address from the built-in default.
        Control::setTableValue(18, 1, 10, QStringLiteral("ОФД Регистра"));
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        Control::setTableValue(18, 1, 15, QStringLiteral("kkt@shop.ru"));
        newFrame();
        TRegParams &r = Controller().RegParams;
        // Set before show(), because with FFD 1.2 the page has the KM server edit enabled.
        r.FFD = 4;
        r.OFDUrl = QStringLiteral("www.record.ru");
        auto *pg = show<TfmOFDParams>();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        QCOMPARE(pg->edtOFDServer->text(), QStringLiteral("ofd.example.ru"));
        QCOMPARE(pg->edtOFDPort->text(), QStringLiteral("21101"));
        QCOMPARE(pg->edtOFDName->text(), QStringLiteral("ОФД Регистра"));
        QCOMPARE(pg->edtOFDUrl->text(), QStringLiteral("www.record.ru"));
        QCOMPARE(pg->edtINNOFD->text(), QStringLiteral("7704211201"));
        QCOMPARE(pg->edtTaxOfficeURL->text(), DefaultTaxOfficeURL());
        QCOMPARE(pg->edtServerKM->text(), QStringLiteral("oism.example.ru"));
        QCOMPARE(pg->edtPortKM->text(), QStringLiteral("21102"));
        QCOMPARE(pg->edtSenderEmail->text(), QStringLiteral("kkt@shop.ru"));
        QVERIFY(pg->edtServerKM->isEnabled());
        QVERIFY(pg->edtOFDServer->isEnabled());
        QVERIFY(!Driver().Connected.value());
        // With the template folder removed in init(), the list holds just the prompt, which keeps
        // index 0 when templates follow it.
        QCOMPARE(pg->cbTemplate->count(), 1);
        QCOMPARE(pg->cbTemplate->itemText(0), QStringLiteral("--Выбрать шаблон--"));
    }

    void ofdTemplatesOnThePage()
    {
        const QString folder = TemplatesFolder();
        QVERIFY(QDir().mkpath(folder));
        // The fields are filled by position: server, port, name, site, INN, tax office, KM server,
        // KM port, sender address. Most are strings of the same type, so two swapped values would
        // still compile.
        const TOFDTemplate t{QStringLiteral("t.ofd.ru"), QStringLiteral("7777"), QStringLiteral("Шаблонный ОФД"),
                             QStringLiteral("www.t.ru"), QStringLiteral("7704211201"), QStringLiteral("www.nalog.gov.ru"),
                             QStringLiteral("km.t.ru"), QStringLiteral("8888"), QString()};
        // Saved out of order so that the sorted list below cannot come from the order of creation.
        // The "b" file is expected ahead of "a": one name is put first and the rest follow
        // alphabetically.
        SaveTemplate(folder + QStringLiteral("/c.xml"), t);
        SaveTemplate(folder + QStringLiteral("/a.xml"), t);
        SaveTemplate(folder + QStringLiteral("/b ЗОЛВЕН (ОФД-Я).xml"), t);
        QFile bad(folder + QStringLiteral("/d.xml"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The name element is closed by the wrong tag, so the XML cannot be parsed. The file still
        // appears in the list under its name; the error comes when it is chosen.
        bad.write("<OFDParams><OFDName>x</OFDParams>");
        bad.close();
        Control::setTableValue(18, 1, 15, QStringLiteral("kkt@shop.ru"));
        newFrame();
        auto *pg = show<TfmOFDParams>();
        QStringList entries;
        for (int i = 0; i < pg->cbTemplate->count(); ++i)
            entries << pg->cbTemplate->itemText(i);
        QCOMPARE(entries, (QStringList{QStringLiteral("--Выбрать шаблон--"), QStringLiteral("b ЗОЛВЕН (ОФД-Я)"),
                                       QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
        const QString shownName = pg->edtOFDName->text();

        // A template without a sender address empties that edit.
        pg->cbTemplate->setCurrentIndex(2);
        QCOMPARE(pg->edtOFDServer->text(), QStringLiteral("t.ofd.ru"));
        QCOMPARE(pg->edtOFDName->text(), QStringLiteral("Шаблонный ОФД"));
        QVERIFY(pg->edtSenderEmail->text().isEmpty());
        // Back to the values shown on entry.
        pg->cbTemplate->setCurrentIndex(0);
        QCOMPARE(pg->edtOFDName->text(), shownName);
        QCOMPARE(pg->edtSenderEmail->text(), QStringLiteral("kkt@shop.ru"));
        QCOMPARE(pg->edtOFDPort->text(), QStringLiteral("21101"));

        // A malformed file shows the parser's error and changes nothing.
        pg->cbTemplate->setCurrentIndex(4);
        QVERIFY(lastBox().contains(QStringLiteral("d.xml")));
        QCOMPARE(pg->edtOFDName->text(), shownName);

        // Save then open gives the same nine texts.
        pg->edtOFDName->setText(QStringLiteral("Сохраненный"));
        const QString saved = folder + QStringLiteral("/saved.xml");
        pg->SaveTemplateFile(saved);
        // Taken from the edits after the name was changed. They are then emptied, so the texts
        // compared below can have come only from the saved file.
        const TOFDTemplate before{pg->edtOFDServer->text(), pg->edtOFDPort->text(), pg->edtOFDName->text(),
                                  pg->edtOFDUrl->text(), pg->edtINNOFD->text(), pg->edtTaxOfficeURL->text(),
                                  pg->edtServerKM->text(), pg->edtPortKM->text(), pg->edtSenderEmail->text()};
        for (QLineEdit *e : pg->findChildren<QLineEdit *>())
            e->clear();
        pg->LoadTemplateFile(saved);
        QCOMPARE(pg->edtOFDName->text(), before.OFDName);
        QCOMPARE(pg->edtSenderEmail->text(), before.SenderEmail);
        QCOMPARE(pg->edtOFDPort->text(), before.OFDPort);
        QCOMPARE(pg->edtTaxOfficeURL->text(), before.TaxOfficeURL);
    }

    // Each row spoils or changes one edit of an otherwise valid page; an empty field name changes
    // none. The ffd column holds the recorded number, 2 for 1.05 and 4 for 1.2, and decides
    // whether the KM entries are required.
    void ofdNextValidation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("all given") << "" << "" << 2 << 0 << "";
        QTest::newRow("no server") << "edtOFDServer" << "" << 2 << 0 << "Введите значение \"Сервер ОФД\"!";
        QTest::newRow("no port") << "edtOFDPort" << "" << 2 << 0 << "Введите значение \"Порт сервера ОФД\"!";
        QTest::newRow("port not a number") << "edtOFDPort" << "21x" << 2 << 0 << "Неверное значение \"Порт сервера ОФД\": 21x";
        // Ports are accepted from 1 to 65535, and the rows stand on both sides of the upper limit.
        // A missing port gets the "enter a value" text, a present but unusable one the "wrong
        // value" text with the entry quoted.
        QTest::newRow("port 0") << "edtOFDPort" << "0" << 2 << 0 << "Неверное значение \"Порт сервера ОФД\": 0";
        QTest::newRow("port 65536") << "edtOFDPort" << "65536" << 2 << 0 << "Неверное значение \"Порт сервера ОФД\": 65536";
        QTest::newRow("port 65535") << "edtOFDPort" << "65535" << 2 << 0 << "";
        QTest::newRow("no name") << "edtOFDName" << "" << 2 << 0 << "Введите значение \"Имя ОФД\"!";
        QTest::newRow("name of blanks") << "edtOFDName" << "   " << 2 << 0 << "Введите значение \"Имя ОФД\"!";
        QTest::newRow("name trimmed") << "edtOFDName" << "  ОФД Второй " << 2 << 0 << "";
        QTest::newRow("no url") << "edtOFDUrl" << "" << 2 << 0 << "Введите значение \"URL ОФД\"!";
        QTest::newRow("url of blanks") << "edtOFDUrl" << " \t " << 2 << 0 << "Введите значение \"URL ОФД\"!";
        QTest::newRow("no OFD INN") << "edtINNOFD" << "" << 2 << 0 << "Введите значение \"ИНН ОФД\"!";
        QTest::newRow("no tax url") << "edtTaxOfficeURL" << "" << 2 << 0 << "Введите значение \"URL налог. органа\"!";
        QTest::newRow("other tax url, OK") << "edtTaxOfficeURL" << "nalog.example" << 2 << int(QMessageBox::Ok) << "";
        // Cancelling the question about an unusual address brings a second box that asks for a
        // correction; lastBox() sees that one, not the question.
        QTest::newRow("other tax url, Cancel") << "edtTaxOfficeURL" << "nalog.example" << 2 << int(QMessageBox::Cancel)
                                               << "Исправьте URL налогового органа";
        QTest::newRow("FFD 1.05 without KM") << "edtServerKM" << "" << 2 << 0 << "";
        QTest::newRow("FFD 1.2 without KM server") << "edtServerKM" << "" << 4 << 0 << "Введите значение \"Сервер KM\"!";
        QTest::newRow("FFD 1.2 without KM port") << "edtPortKM" << "" << 4 << 0 << "Введите значение \"Порт сервера KM\"!";
        QTest::newRow("FFD 1.2, KM port 0") << "edtPortKM" << "0" << 4 << 0 << "Неверное значение \"Порт сервера KM\": 0";
        QTest::newRow("FFD 1.2, KM port 65536") << "edtPortKM" << "65536" << 4 << 0
                                                << "Неверное значение \"Порт сервера KM\": 65536";
        QTest::newRow("no e-mail") << "edtSenderEmail" << "" << 2 << 0 << "Введите значение \"E-mail отправителя\"!";
        // The user-data page answers the same (one check for both).
        QTest::newRow("e-mail of one blank") << "edtSenderEmail" << " " << 2 << 0
                                             << "Введите значение \"E-mail отправителя\"!";
        QTest::newRow("a@b") << "edtSenderEmail" << "a@b" << 2 << 0 << "";
        QTest::newRow("@b") << "edtSenderEmail" << "@b" << 2 << 0 << "Введен некорректный E-mail отправителя";
        QTest::newRow("a@") << "edtSenderEmail" << "a@" << 2 << 0 << "Введен некорректный E-mail отправителя";
        QTest::newRow("ab") << "edtSenderEmail" << "ab" << 2 << 0 << "Введен некорректный E-mail отправителя";
        // The last digit is a checksum. For 770421120 the weights 2, 4, 10, 3, 5, 9, 4, 6, 8 give
        // 14+28+0+12+10+9+4+12+0 = 89, and 89 mod 11 is 1, so 7704211201 is valid and an ending of
        // 2 is not. The next row has the letter O in place of a zero and gets a different message.
        QTest::newRow("invalid OFD INN") << "edtINNOFD" << "7704211202" << 2 << 0 << "ИНН ОФД не валидный!";
        QTest::newRow("OFD INN with a letter") << "edtINNOFD" << "77042112O1" << 2 << 0 << "Ошибка в ИНН ОФД";
        QTest::newRow("OFD INN trimmed") << "edtINNOFD" << " 7704211201 " << 2 << 0 << "";
    }
    void ofdNextValidation()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, ffd);
        QFETCH(int, answer);
        QFETCH(QString, message);
        // Completes what the register supplies, so that the page is acceptable before the row's
        // change. Otherwise a row could be stopped by another empty edit and show the wrong
        // message.
        Control::setTableValue(18, 1, 10, QStringLiteral("ОФД"));
        Control::setTableValue(18, 1, 11, QStringLiteral("www.ofd.ru"));
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        Control::setTableValue(18, 1, 15, QStringLiteral("kkt@shop.ru"));
        newFrame();
        Controller().RegParams.FFD = ffd;
        auto *pg = show<TfmOFDParams>();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        if (!field.isEmpty())
            pg->findChild<QLineEdit *>(field)->setText(value);
        if (answer)
            m_boxes->answer(QMessageBox::StandardButton(answer));
        m_frame->btnNextClick();
        const TRegParams &r = Controller().RegParams;
        if (message.isEmpty()) {
            // The tax office question is the one box an accepted page may show, and it appears
            // just in the row that scripts an answer.
            QVERIFY2(m_boxes->shown.size() == (answer ? 1 : 0), qPrintable(lastBox()));
            QCOMPARE(r.OFDServer, pg->edtOFDServer->text());
            QCOMPARE(r.OFDPort, pg->edtOFDPort->text().toInt());
            // Kept as the register is to hold them: without the blanks around.
            QCOMPARE(r.OFDName, pg->edtOFDName->text().trimmed());
            QCOMPARE(r.OFDUrl, pg->edtOFDUrl->text().trimmed());
            QCOMPARE(r.OFDINN, pg->edtINNOFD->text().trimmed());
            QCOMPARE(r.SenderEmail, pg->edtSenderEmail->text().trimmed());
            QCOMPARE(r.PortKM, ffd == 4 ? 21102 : 0);
            // Nothing reaches the register on the registration road.
            QCOMPARE(Control::tableValue(19, 1, 1).toString(), QStringLiteral("ofd.example.ru"));
            // The frame built by newFrame() lists no page for this step, so the class that was
            // asked for is compared.
            QCOMPARE(Controller().NextPageClass, UserParamsPageClass());
        } else {
            QCOMPARE(lastBox(), message);
            QCOMPARE(current(), pg);
            // A refused page must leave the record as it was; a value taken over before the
            // failing check would show here.
            QVERIFY(r.OFDName.isEmpty());
        }
    }

    // On the OFD-link road the page writes the server and port itself; registration-only
    // entries are not required there.
    void ofdSettingModeWritesServer()
    {
        newFrame();
        // Set before show() and after init() had cleared it. The work-type page, which normally
        // sets it, is bypassed by the jump.
        Controller().IsOFDSettingMode = true;
        auto *pg = show<TfmOFDParams>();
        pg->edtOFDServer->setText(QStringLiteral("new.ofd.ru"));
        pg->edtOFDPort->setText(QStringLiteral("7790"));
        pg->edtOFDName->clear();
        pg->edtSenderEmail->clear();
        m_frame->btnNextClick();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        QCOMPARE(Control::tableValue(19, 1, 1).toString(), QStringLiteral("new.ofd.ru"));
        QCOMPARE(Control::tableValue(19, 1, 2).toInt(), 7790);
        QVERIFY(!Driver().Connected.value());
        // Compares class names as text; with character pointers QCOMPARE looks at the contents,
        // not the addresses.
        QCOMPARE(current()->metaObject()->className(), PageClass<TfmSelectNetType>()->className());

        // A refused write keeps the page.
        show<TfmOFDParams>();
        // Injected after show(), so the refusal meets the write made by Next and not the page's
        // reads. The road is still the OFD-link one, since returning Home does not reset that
        // flag.
        Control::injectResult(Op::WriteTable, kestrel::rc::WrongPassword);
        m_frame->btnNextClick();
        QCOMPARE(current(), page<TfmOFDParams>());
        QCOMPARE(lastBox(), QStringLiteral("Ошибка 79, %1").arg(kestrel::rc::text(kestrel::rc::WrongPassword)));
        QVERIFY(!Driver().Connected.value());
    }

    // The OFD-link road writes the port at once: 0 and the values past 65535 never reach the
    // register, nor does a server longer than the register's field (a template may hold one; it
    // is shown whole, not cut).
    void ofdSettingModeRefusals_data()
    {
        // An empty message marks the accepted row. The server rows sit on both sides of the limit:
        // 64 characters are written, 65 are refused.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("port 0") << "new.ofd.ru" << "0" << "Неверное значение \"Порт сервера ОФД\": 0";
        QTest::newRow("port 70000") << "new.ofd.ru" << "70000" << "Неверное значение \"Порт сервера ОФД\": 70000";
        QTest::newRow("server of 65") << QString(65, QLatin1Char('s')) << "7790"
                                      << "Значение \"Сервер ОФД\" слишком длинное. Максимальная длина: 64";
        QTest::newRow("server of 64") << QString(64, QLatin1Char('s')) << "7790" << "";
    }
    void ofdSettingModeRefusals()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, message);
        const QString folder = TemplatesFolder();
        SaveTemplate(folder + QStringLiteral("/t.xml"), TOFDTemplate{server, port, {}, {}, {}, {}, {}, {}, {}});
        newFrame();
        Controller().IsOFDSettingMode = true;
        auto *pg = show<TfmOFDParams>();
        // Index 1 is the single template, after the prompt. Loading it is the way to get an
        // over-long server into the edit, since typing stops at the field's size.
        pg->cbTemplate->setCurrentIndex(1);
        QCOMPARE(pg->edtOFDServer->text(), server);
        Control::clearCalls();
        m_frame->btnNextClick();
        if (message.isEmpty()) {
            QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
            QCOMPARE(Control::tableValue(19, 1, 1).toString(), server);
            QCOMPARE(Control::tableValue(19, 1, 2).toInt(), 7790);
            return;
        }
        QCOMPARE(lastBox(), message);
        QCOMPARE(current(), pg);
        // Every check has to finish before the first write. In the 65-character row the port 7790
        // is valid by itself, yet it must not be written either, so both cells keep their old
        // values.
        QVERIFY(Control::calls(Op::WriteTable).isEmpty());
        QCOMPARE(Control::tableValue(19, 1, 1).toString(), QStringLiteral("ofd.example.ru"));
        QCOMPARE(Control::tableValue(19, 1, 2).toInt(), 21101);
    }

    // A template may hold more than the register's field takes: the page refuses it under its
    // own label, before the registration.
    void ofdLengthsNameThePage_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        // Label and limit are put in by two separate arg() calls, %1 first and then %2. Each limit
        // is one less than the length the row tries.
        const QString tooLong = QStringLiteral("Значение \"%1\" слишком длинное. Максимальная длина: %2");
        QTest::newRow("name of 256") << 0 << tooLong.arg(QStringLiteral("Имя ОФД")).arg(255);
        QTest::newRow("site of 65") << 1 << tooLong.arg(QStringLiteral("URL ОФД")).arg(64);
        QTest::newRow("e-mail of 65") << 2 << tooLong.arg(QStringLiteral("E-mail отправителя")).arg(64);
        QTest::newRow("all within") << 3 << QString();
    }
    void ofdLengthsNameThePage()
    {
        QFETCH(int, which);
        QFETCH(QString, message);
        TOFDTemplate t{QStringLiteral("ofd.example"), QStringLiteral("7777"), QStringLiteral("ОФД"),
                       QStringLiteral("www.ofd.ru"), QStringLiteral("7704211201"), DefaultTaxOfficeURL(),
                       QString(), QString(), QStringLiteral("kkt@shop.ru")};
        // Lengthens one text and leaves the rest valid; 3 changes nothing. The address is built as
        // "a@" plus 63 letters, 65 characters in a well-formed shape, so its length is the one
        // reason to refuse it.
        if (which == 0)
            t.OFDName = QString(256, QLatin1Char('x'));
        else if (which == 1)
            t.OFDUrl = QString(65, QLatin1Char('u'));
        else if (which == 2)
            t.SenderEmail = QStringLiteral("a@") + QString(63, QLatin1Char('b'));
        SaveTemplate(TemplatesFolder() + QStringLiteral("/t.xml"), t);
        newFrame();
        auto *pg = show<TfmOFDParams>();
        pg->cbTemplate->setCurrentIndex(1);
        // The loaded name is shown whole. If the edit had cut it, the page would quietly accept a
        // shortened name.
        QCOMPARE(pg->edtOFDName->text(), t.OFDName);
        m_frame->btnNextClick();
        if (message.isEmpty()) {
            QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
            QCOMPARE(Controller().RegParams.OFDName, t.OFDName);
            return;
        }
        QCOMPARE(lastBox(), message);
        QCOMPARE(current(), pg);
        QVERIFY(Controller().RegParams.OFDName.isEmpty());
    }

    // The OFD page's edits written to the register take what its fields hold: typing stops there,
    // and text pasted beyond it comes in whole and is refused with the field's limit, never cut.
    void ofdEditsTakeTheFieldSize_data()
    {
        // Each edit is paired with the register cell it is written to and with the label used in
        // its message. The port edits are absent: they are limited by value and not by length.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("server") << "edtOFDServer" << 19 << 1 << "Сервер ОФД";
        QTest::newRow("name") << "edtOFDName" << 18 << 10 << "Имя ОФД";
        QTest::newRow("site") << "edtOFDUrl" << 18 << 11 << "URL ОФД";
        QTest::newRow("INN") << "edtINNOFD" << 18 << 12 << "ИНН ОФД";
        QTest::newRow("tax office") << "edtTaxOfficeURL" << 18 << 13 << "URL налог. органа";
        QTest::newRow("KM server") << "edtServerKM" << 19 << 5 << "Сервер KM";
        QTest::newRow("sender e-mail") << "edtSenderEmail" << 18 << 15 << "E-mail отправителя";
    }
    void ofdEditsTakeTheFieldSize()
    {
        QFETCH(QString, edit);
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(QString, label);
        Control::setTableValue(18, 1, 10, QStringLiteral("ОФД"));
        Control::setTableValue(18, 1, 11, QStringLiteral("www.ofd.ru"));
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        Control::setTableValue(18, 1, 15, QStringLiteral("kkt@shop.ru"));
        newFrame();
        // Asked of the register's field and not written down here, so the test follows the
        // emulated tables if their sizes change.
        const int size = WizardFixture::fieldSize(table, field);
        // FFD 1.2 is needed for the KM server row, as with 1.05 that entry is not required.
        Controller().RegParams.FFD = 4;
        auto *pg = show<TfmOFDParams>();
        auto *e = pg->findChild<QLineEdit *>(edit);
        QVERIFY(e);
        e->clear();
        e->setFocus();
        // One key more than fits. Digits are used because the INN edit goes through the same step.
        QTest::keyClicks(e, QString(size + 1, QLatin1Char('7')));
        QCOMPARE(e->text().size(), size);

        // One character over the limit for the general case: with a size of 64, "a@" plus 63
        // letters makes 65. The shape also suits the sender address, so the length check is what
        // stops it. The INN gets digits instead, so that a letter is not what is refused.
        const QString longer = edit == QLatin1String("edtINNOFD") ? QStringLiteral("7704211201000")
                                                                   : QStringLiteral("a@") + QString(size - 1, QLatin1Char('x'));
        e->clear();
        QGuiApplication::clipboard()->setText(longer);
        // A real paste, not setText(), because how the edit treats pasted text is what is being
        // tested.
        e->paste();
        QCOMPARE(e->text(), longer);
        m_frame->btnNextClick();
        QCOMPARE(current(), pg);
        QCOMPARE(lastBox(), QStringLiteral("Значение \"%1\" слишком длинное. Максимальная длина: %2").arg(label).arg(size));
    }

    // A register without an OFD table: server and port are disabled and empty, and the page
    // goes on with port 0.
    void ofdWithoutOFDTable()
    {
        // Shown first for a register with an OFD table, whose server the edits then hold.
        newFrame();
        QCOMPARE(show<TfmOFDParams>()->edtOFDServer->text(), QStringLiteral("ofd.example.ru"));
        // The model changes under a running frame, so the same page object is entered again and
        // has to drop the server it still holds from the first register.
        Control::setProfile(QStringLiteral("legacy"));
        Control::setTableValue(18, 1, 10, QStringLiteral("ОФД"));
        Control::setTableValue(18, 1, 11, QStringLiteral("www.ofd.ru"));
        Control::setTableValue(18, 1, 12, QStringLiteral("7704211201"));
        // Set by hand because the work-type page, which derives it from the register, is not
        // visited.
        Controller().RegParams.OFDEnabled = false;
        auto *pg = show<TfmOFDParams>();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        QVERIFY(!pg->edtOFDServer->isEnabled());
        QVERIFY(!pg->edtOFDPort->isEnabled());
        QVERIFY(pg->edtOFDServer->text().isEmpty());
        QVERIFY(pg->edtOFDPort->text().isEmpty());
        // The lenient read: this model has no sender address field, so the page asks for none.
        QVERIFY(pg->edtSenderEmail->text().isEmpty());
        QVERIFY(!pg->edtSenderEmail->isEnabled());
        // A template fills the disabled edits too; the register takes none of them.
        const QString file = TemplatesFolder() + QStringLiteral("/t.xml");
        // The other texts are copied from the edits, so the template changes just the server and
        // port. Any value of theirs found in the record would prove that a disabled edit had been
        // read.
        SaveTemplate(file, TOFDTemplate{QStringLiteral("ofd.template"), QStringLiteral("7001"), pg->edtOFDName->text(),
                                        pg->edtOFDUrl->text(), pg->edtINNOFD->text(), pg->edtTaxOfficeURL->text(), {}, {},
                                        {}});
        pg->LoadTemplateFile(file);
        QCOMPARE(pg->edtOFDServer->text(), QStringLiteral("ofd.template"));
        m_frame->btnNextClick();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(lastBox()));
        // The edit shows the template's server, yet the record stays empty and the port is 0: what
        // counts is whether the register has the OFD table, not what the edit contains.
        QVERIFY(Controller().RegParams.OFDServer.isEmpty());
        QCOMPARE(Controller().RegParams.OFDPort, 0);
        QVERIFY(Controller().RegParams.SenderEmail.isEmpty());
        QCOMPARE(Controller().NextPageClass, UserParamsPageClass());
    }
};

QTEST_MAIN(TestWorkPages)
#include "tst_WorkPages.moc"
