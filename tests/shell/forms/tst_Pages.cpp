// The page framework: button enabling of forms and pages, the page registry, the notifier,
// group pages and their tabs, and the request helper around a page's button handler.

#include "common/NotifyThread.h"
#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/ResultCodes.h"
#include "shell/core/LongLoop.h"
#include "shell/core/SilentAbort.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/forms/untPages.h"
#include "shell/forms/untRequest.h"
#include "support/EmulatorFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>

namespace {

// A dialog of two buttons.
class TfmDialog : public TBaseForm
{
    Q_OBJECT
public:
    TfmDialog()
    {
        auto *layout = new QVBoxLayout(this);
        btnFirst = new QPushButton(QStringLiteral("first"), this);
        btnSecond = new QPushButton(QStringLiteral("second"), this);
        layout->addWidget(btnFirst);
        layout->addWidget(btnSecond);
    }
    QPushButton *btnFirst;
    QPushButton *btnSecond;
};

// Stands in for a real page and writes each forwarded call into Log with its own object name, so a
// test can tell which page was called and in what order. It has the same two buttons as TfmDialog,
// which lets the button tests compare a page with a plain form.
class TfmProbe : public TPage
{
    Q_OBJECT
public:
    explicit TfmProbe(QWidget *AOwner = nullptr) : TPage(AOwner)
    {
        auto *layout = new QVBoxLayout(this);
        btnFirst = new QPushButton(QStringLiteral("first"), this);
        btnSecond = new QPushButton(QStringLiteral("second"), this);
        layout->addWidget(btnFirst);
        layout->addWidget(btnSecond);
    }
    void UpdatePage() override { Log.append(QStringLiteral("UpdatePage ") + objectName()); }
    void UpdateObject() override { Log.append(QStringLiteral("UpdateObject ") + objectName()); }

    QPushButton *btnFirst;
    QPushButton *btnSecond;
    QStringList Log;
};

// A page that counts how often a layout measures it.
class TfmMeasured : public TfmProbe
{
    Q_OBJECT
public:
    using TfmProbe::TfmProbe;
    QSize sizeHint() const override
    {
        ++Measured;
        return TfmProbe::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        ++Measured;
        return TfmProbe::minimumSizeHint();
    }
    // Mutable because both size hints are const. It counts calls from either of them, so zero
    // means no layout has asked for the page's size at all.
    mutable int Measured = 0;
};

// Adds nothing to its base. It gives the class lookup a page that matches both its own class and
// TfmProbe.
class TfmProbeChild : public TfmProbe
{
    Q_OBJECT
public:
    using TfmProbe::TfmProbe;
};

// A page unrelated to TfmProbe, which a lookup for TfmProbe has to pass over.
class TfmOther : public TPage
{
    Q_OBJECT
public:
    using TPage::TPage;
};

} // namespace

// The tests share one emulator fixture, one driver and one notifier, so each test must leave these
// usable for the next. Pages and forms are built anew in each test, mostly on the stack, and are
// gone before cleanup() runs.
class tst_Pages : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

private Q_SLOTS:
    // The request helper takes the driver's lock: the driver must not reach the user's data.
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    // The driver is freed here, while m_fx still exists: the fixture is a member and goes only
    // with the test object itself.
    void cleanupTestCase() { FreeDriver(); }

    // Runs after each test, also after one that failed and returned early.
    void cleanup()
    {
        // The handlers are lambdas that capture locals of the finished test by reference. One left
        // in place would be called with dangling references by the next test that switches
        // buttons.
        PageNotifier()->OnChange = nullptr;
        // A page without a parent widget is a top-level widget, so one that a test or a registry
        // failed to destroy is found here.
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    // The form marks the buttons it turns off itself and later turns on only the marked ones.
    // btnFirst goes from tag 0 to TagButtonDisabled and back to 0. btnSecond was off beforehand,
    // keeps tag 0 and so stays off.
    void baseFormKeepsButtonsDisabledBefore()
    {
        TfmDialog form;
        form.btnSecond->setEnabled(false);
        form.EnableButtons(false);
        QVERIFY(!form.btnFirst->isEnabled());
        QCOMPARE(GetTag(form.btnFirst), TagButtonDisabled);
        QCOMPARE(GetTag(form.btnSecond), 0);
        form.EnableButtons(true);
        QVERIFY(form.btnFirst->isEnabled());
        QCOMPARE(GetTag(form.btnFirst), 0);
        QVERIFY(!form.btnSecond->isEnabled());
    }

    // Unlike a plain form, a page keeps no record of what was off before: btnSecond, disabled by
    // hand first, comes back enabled with the rest.
    void pageEnablesEveryButton()
    {
        TfmProbe page;
        page.btnSecond->setEnabled(false);
        page.EnableButtons(false);
        QVERIFY(!page.btnFirst->isEnabled());
        QCOMPARE(GetTag(page.btnFirst), 0); // no marking on pages
        page.EnableButtons(true);
        QVERIFY(page.btnFirst->isEnabled());
        QVERIFY(page.btnSecond->isEnabled());
    }

    // The mark is nothing but the tag value. A button that carries it without any
    // EnableButtons(false) before looks the same as one the form turned off, and is enabled.
    void designTimeTagOneIsEnabled()
    {
        TfmDialog form;
        form.btnSecond->setEnabled(false);
        SetTag(form.btnSecond, TagButtonDisabled);
        form.EnableButtons(true);
        QVERIFY(form.btnSecond->isEnabled());
    }

    void focusGoesBackToTheRememberedButton()
    {
        TfmProbe page;
        page.show();
        // hasFocus() is true only in the active window, so the focus checks mean nothing until the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.btnSecond->setFocus();
        page.EnableButtons(false);
        // Qt takes the focus from a widget that gets disabled, which is why the page has to
        // remember the button and give the focus back itself.
        QVERIFY(!page.btnSecond->hasFocus());
        page.EnableButtons(true);
        QVERIFY(page.btnSecond->hasFocus());

        // No button had the focus this time: the one remembered from before gets it.
        page.btnFirst->setFocus();
        // Takes the focus off btnFirst before the buttons go off, so this round finds no focused
        // button and btnSecond from the first round stays the remembered one.
        page.btnFirst->clearFocus();
        page.EnableButtons(false);
        page.EnableButtons(true);
        QVERIFY(page.btnSecond->hasFocus());

        // ...unless it cannot take the focus.
        page.btnFirst->setFocus();
        page.btnFirst->clearFocus();
        page.EnableButtons(false);
        // Hidden while the buttons are off, so the remembered button exists and gets enabled but
        // cannot accept the focus.
        page.btnSecond->hide();
        page.EnableButtons(true);
        QVERIFY(!page.btnSecond->hasFocus());
    }

    void baseFormRestoresFocus()
    {
        TfmDialog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.btnSecond->setFocus();
        form.EnableButtons(false);
        form.EnableButtons(true);
        QVERIFY(form.btnSecond->hasFocus());
    }

    void notifierComesFirstInBothDirections()
    {
        TfmProbe page;
        QList<QPair<TChangeType, bool>> seen;
        // Records the state of btnFirst at the moment of the call, which shows whether the
        // notifier ran before or after the buttons were switched.
        PageNotifier()->OnChange = [&](TPageNotifier *Sender, TChangeType ChangeType) {
            QCOMPARE(Sender, PageNotifier());
            seen.append({ChangeType, page.btnFirst->isEnabled()});
        };
        page.EnableButtons(false);
        page.EnableButtons(true);
        // At ctStart the button is still enabled and at ctStop still disabled, so in both
        // directions the handler is called before the buttons change.
        const QList<QPair<TChangeType, bool>> expected{{ctStart, true}, {ctStop, false}};
        QCOMPARE(seen, expected);
    }

    void notifierWithoutHandlerDoesNothing()
    {
        PageNotifier()->OnChange = nullptr;
        PageNotifier()->DoChange(ctStart);
        PageNotifier()->DoChange(ctStop);
        TfmProbe page;
        page.EnableButtons(false);
        QVERIFY(!page.btnFirst->isEnabled());
    }

    void registryOrderAndClassLookup()
    {
        // Held by pointer so that the registry can be destroyed in the middle of the test, while
        // the test still watches one of its pages.
        auto pages = std::make_unique<TPages>();
        auto *other = new TfmOther;
        auto *child = new TfmProbeChild;
        auto *probe = new TfmProbe;
        // Pages are numbered in the order they join: other 0, child 1, probe 2. The casts give the
        // braced list a single element type, which the loop needs.
        for (TPage *p : {static_cast<TPage *>(other), static_cast<TPage *>(child), static_cast<TPage *>(probe)})
            p->SetOwner(pages.get());
        QCOMPARE(pages->Count(), 3);
        QCOMPARE(probe->Index(), 2);
        QVERIFY(pages->ValidIndex(2));
        QVERIFY(!pages->ValidIndex(3));
        QVERIFY(!pages->ValidIndex(-1));

        // The first page of the class or of one derived from it.
        QCOMPARE(pages->PageByClass<TfmProbe>(), child);
        // The lookup by meta-object must agree with the template. Both give child, at index 1,
        // although probe at index 2 is of exactly the class asked for: the order decides, not the
        // closer match.
        QCOMPARE(pages->PageByClass(TfmProbe::staticMetaObject), child);
        QCOMPARE(pages->PageByClass<TfmProbeChild>(), child);
        QCOMPARE(pages->PageByClass<TfmTabbedPage>(), nullptr);
        QCOMPARE(pages->PageByClass(TfmTabbedPage::staticMetaObject), nullptr);

        // Moving to another registry, and leaving on destruction.
        TPages second;
        // Setting a new owner also takes the page out of the old registry. There other stays at 0
        // and probe moves from 2 to 1; deleting other then moves probe to 0.
        child->SetOwner(&second);
        QCOMPARE(pages->Count(), 2);
        QCOMPARE(child->Index(), 0);
        QCOMPARE(probe->Index(), 1);
        delete other;
        QCOMPARE(pages->GetItemIndex(probe), 0);

        // QPointer turns null when its object is destroyed, so it can be asked after the registry
        // has gone. This shows that the registry owns its pages.
        QPointer<TPage> watched(probe);
        pages.reset();
        QVERIFY(watched.isNull());
    }

    void registryDestroysGroupsWithTheirTabs()
    {
        auto pages = std::make_unique<TPages>();
        auto *group = new TfmTabbedPage;
        group->SetOwner(pages.get());
        auto *tab = new TfmProbe;
        tab->SetOwner(pages.get());
        // The tab now has two owners: the registry it was added to, and the group's sheet as its
        // Qt parent. Destroying the registry must delete it once, whichever of the two gets to it
        // first.
        tab->setParent(group->PageControl->AddSheet(QStringLiteral("tab")));
        QPointer<TPage> watchedTab(tab);
        pages.reset();
        QVERIFY(watchedTab.isNull());
    }

    // Zero returns normally, while a positive and a negative code both end in EAbort, so the code
    // after a failed Check does not run.
    void checkAbortsOnNonZeroCode()
    {
        TfmProbe page;
        page.Check(0);
        QVERIFY_THROWS_EXCEPTION(EAbort, page.Check(55));
        QVERIFY_THROWS_EXCEPTION(EAbort, page.Check(-1));
    }

    void groupForwardsToTheActiveTab()
    {
        TfmTabbedPage group;
        group.UpdatePage();   // no tabs at all
        group.UpdateObject();
        auto *first = new TfmProbe;
        first->setObjectName(QStringLiteral("first"));
        first->setParent(group.PageControl->AddSheet(QStringLiteral("First")));
        auto *second = new TfmProbe;
        second->setObjectName(QStringLiteral("second"));
        second->setParent(group.PageControl->AddSheet(QStringLiteral("Second")));
        // A third sheet without a page, selected by index 2 at the end of the test.
        group.PageControl->AddSheet(QStringLiteral("Empty"));

        group.UpdatePage();
        group.UpdateObject();
        QCOMPARE(first->Log, QStringList({QStringLiteral("UpdatePage first"), QStringLiteral("UpdateObject first")}));
        first->Log.clear();

        // Selecting a tab from code calls neither.
        group.PageControl->SetActivePageIndex(1);
        QVERIFY(first->Log.isEmpty() && second->Log.isEmpty());
        QCOMPARE(group.ActivePage(), second);

        // The user's change: UpdateObject of the tab left, UpdatePage of the new tab.
        group.resize(400, 300);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        // TabRect is in the coordinates of PageControl, but the click has to go to the child
        // widget lying at that point, so the position is mapped into that child. A real click is
        // used because a change made from code calls neither method.
        const QPoint tab = group.PageControl->TabRect(0).center();
        QWidget *tabs = group.PageControl->childAt(tab);
        QVERIFY(tabs);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->mapFrom(group.PageControl, tab));
        QCOMPARE(group.PageControl->ActivePageIndex(), 0);
        // The click leaves the second tab and enters the first. Each log holds exactly one entry,
        // so the tab left is not refreshed and the new tab is not stored.
        QCOMPARE(second->Log, QStringList(QStringLiteral("UpdateObject second")));
        QCOMPARE(first->Log, QStringList(QStringLiteral("UpdatePage first")));

        // A tab that holds no page is ignored.
        group.PageControl->SetActivePageIndex(2);
        QCOMPARE(group.ActivePage(), nullptr);
        first->Log.clear();
        second->Log.clear();
        group.UpdatePage();
        group.UpdateObject();
        QVERIFY(first->Log.isEmpty() && second->Log.isEmpty());
    }

    // A page on a scroll sheet of a hidden group (every group but the shown one at start) is in
    // its sheet, visible with it and reached by the group at once, but measured and laid out
    // only when its group is shown.
    void scrollSheetsMeasureTheirPageWhenShown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("current tab") << 0;
        QTest::newRow("other tab") << 1;
    }
    void scrollSheetsMeasureTheirPageWhenShown()
    {
        QFETCH(int, tab);
        TfmTabbedPage group;
        QList<TfmMeasured *> pages;
        for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
            auto *page = new TfmMeasured;
            page->setObjectName(name);
            page->setParent(&group); // as the page tree creates them: owned by the window
            group.PageControl->AddScrollSheet(name, page);
            pages.append(page);
        }
        TfmMeasured *page = pages.at(tab);
        QCOMPARE(group.PageControl->SheetContent(tab), page);
        QVERIFY(group.PageControl->Sheet(tab)->isAncestorOf(page));
        // isHidden() tells only of an explicit hide, so it can be false here although the group,
        // and with it the page, is not on screen yet.
        QVERIFY(!page->isHidden());
        group.PageControl->SetActivePageIndex(tab);
        QCOMPARE(group.ActivePage(), page);
        group.UpdatePage();
        QCOMPARE(page->Log, QStringList(QStringLiteral("UpdatePage ") + page->objectName()));
        // Placing the page, selecting its tab and calling UpdatePage must all get by without
        // measuring it.
        QCOMPARE(page->Measured, 0);

        // Back to the first tab before showing. In the "other tab" row the page is then not on the
        // current sheet when the group appears, and it must be measured all the same.
        group.PageControl->SetActivePageIndex(0);
        group.resize(400, 300);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QVERIFY(page->Measured > 0);
        group.PageControl->SetActivePageIndex(tab);
        // Lets pending layout and resize events run after the tab change, before the sizes are
        // compared.
        QApplication::processEvents();
        auto *sheet = qobject_cast<QScrollArea *>(group.PageControl->Sheet(tab));
        QVERIFY(sheet);
        QCOMPARE(sheet->widget(), page);
        QVERIFY(page->isVisible());
        // It fills its sheet, as a resizable scroll area's widget does.
        QCOMPARE(page->size(), sheet->viewport()->size());
        QVERIFY(page->btnSecond->isVisible());
    }

    // Twelve captions do not fit side by side in a window 560 wide. The test compares each tab's
    // rectangle with all earlier ones for overlap and collects the distinct top edges, one for
    // each row.
    void tabsWrapIntoRows()
    {
        TfmTabbedPage group;
        const QStringList captions{"Расширенное", "Проверка связи", "ЛУ", "Поиск устройства", "Сервер печати",
                                   "CashControl", "Презентер", "Принтер IBM", "Команда", "Kelvory", "Тест", "Связь"};
        for (const QString &c : captions)
            group.PageControl->AddSheet(c);
        group.resize(560, 400);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QRect all;
        QSet<int> rows;
        for (int i = 0; i < captions.size(); ++i) {
            const QRect r = group.PageControl->TabRect(i);
            QVERIFY2(group.PageControl->rect().contains(r), qPrintable(captions.at(i)));
            for (int j = 0; j < i; ++j)
                QVERIFY(!r.intersects(group.PageControl->TabRect(j)));
            rows.insert(r.top());
            all |= r;
        }
        QVERIFY(rows.size() > 1);
        // The sheets start below the last row of tabs.
        QVERIFY(group.PageControl->Sheet(0)->geometry().top() >= all.bottom());
    }

    // A worker loops on one table row while page requests read another: the request helper
    // holds the driver's lock around each body and the status panel's read, so neither side
    // ever sees the other's row.
    void requestsAndWorkerKeepTheirRows()
    {
        using kestrel::emu::Control;
        Control::setTableValue(4, 6, 1, QStringLiteral("worker row"));
        Control::setTableValue(4, 7, 1, QStringLiteral("page row"));
        TfmProbe page;
        QStringList panel;
        // Plays the status panel: it reads the driver at ctStop, when the request is ending, and
        // must still find the page's last call there.
        PageNotifier()->OnChange = [&](TPageNotifier *, TChangeType c) {
            if (c == ctStop)
                panel << QString(Driver().ECRInput);
        };
        std::atomic<bool> stop{false};
        std::atomic<int> loops{0};
        std::atomic<int> workerWrong{0};
        TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *) {
            while (!stop) {
                {
                    TDriver &drv = Driver();
                    // Held from setting the row until the value is compared. These are separate
                    // steps on a driver shared with the page, so a shorter lock would let the page
                    // change the row in between. The inner braces release it before the yield.
                    auto lock = drv.Lock();
                    drv.TableNumber = 4;
                    drv.RowNumber = 6;
                    drv.FieldNumber = 1;
                    if (drv.ReadTable() != 0 || QString(drv.ValueOfFieldString) != QLatin1String("worker row"))
                        ++workerWrong;
                }
                ++loops;
                QThread::yieldCurrentThread();
            }
        }));
        worker->start();
        // Waits for one full pass, so the worker is known to be running before the first request.
        while (loops == 0)
            QThread::yieldCurrentThread();
        int pageWrong = 0;
        for (int i = 0; i < 100; ++i) {
            // Taken before the request and compared after it: the next request starts only once
            // the worker has finished at least one more pass. Without this, the 100 requests could
            // run through with hardly any worker pass among them.
            const int before = loops;
            RunRequest(&page, [&] {
                TDriver &drv = Driver();
                drv.TableNumber = 4;
                drv.RowNumber = 7;
                drv.FieldNumber = 1;
                // The sleep sits between setting the row and reading it, the very gap in which a
                // worker without the lock held against it would put row 6 in place of row 7.
                QThread::msleep(1); // every chance for the worker to slip in
                drv.Check(drv.ReadTable());
                if (QString(drv.ValueOfFieldString) != QLatin1String("page row"))
                    ++pageWrong;
            });
            // Let the worker run between requests.
            while (loops == before)
                QThread::yieldCurrentThread();
        }
        // Must come before WaitFor, as the worker loops until it sees this flag. Keep checks below
        // this point: a failed one returns from the test at once, with the worker still looping
        // over the test's locals.
        stop = true;
        worker->WaitFor();
        QVERIFY2(!worker->Failed(), qPrintable(worker->errorMessage()));
        QCOMPARE(pageWrong, 0);
        QCOMPARE(workerWrong.load(), 0);
        QCOMPARE(panel.size(), 100);
        // The size check alone would also pass with the worker's text in the panel. The filter
        // shows that all 100 entries come from the page's own row.
        QCOMPARE(panel.filter(QStringLiteral("00 CB 04 00 07 00 01")).size(), 100);
    }

    // The kind selects how the body ends, and an empty message means that no box may appear. A
    // silent abort thus looks to the user like a success, while both kinds of exception are shown.
    void requestHelperRestoresButtonsAndReports_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << 0 << QString();
        QTest::newRow("silent abort") << 1 << QString();
        QTest::newRow("user error") << 2 << QStringLiteral("Длина ИНН должна быть 12 символов");
        QTest::newRow("other exception") << 3 << QStringLiteral("broken");
    }

    void requestHelperRestoresButtonsAndReports()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        ScriptedMessageBoxes boxes;
        SetApplicationTitle(QStringLiteral("Tessel: Driver test"));
        TfmProbe page;
        QList<TChangeType> changes;
        bool enabledAtBox = false;
        PageNotifier()->OnChange = [&](TPageNotifier *, TChangeType c) { changes.append(c); };
        bool ran = false;
        RunRequest(&page, [&] {
            // A failed check inside the lambda leaves only the lambda, not the test. The flag ran
            // is set after it, so the check on ran below fails as well.
            QVERIFY(!page.btnFirst->isEnabled());
            ran = true;
            if (kind == 1)
                Abort();
            if (kind == 2)
                throw UserError(message);
            if (kind == 3)
                throw std::runtime_error(message.toStdString());
        });
        // Read once RunRequest has returned, so it tells the state that the request leaves behind,
        // for each of the four endings.
        enabledAtBox = page.btnFirst->isEnabled();
        QVERIFY(ran);
        QVERIFY(enabledAtBox);
        QCOMPARE(changes, QList<TChangeType>({ctStart, ctStop}));
        if (message.isEmpty()) {
            QVERIFY(boxes.shown.isEmpty());
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            // The box carries the exception's text unchanged, with the application's title as its
            // caption, whether it was a UserError or a standard exception.
            QCOMPARE(boxes.shown.first().text, message);
            QCOMPARE(boxes.shown.first().icon, QMessageBox::Critical);
            QCOMPARE(boxes.shown.first().caption, QStringLiteral("Tessel: Driver test"));
        }
    }

    // A request lets the driver's lock go while its body processes messages or shows a box:
    // a worker that waits for the lock goes on then, and a message runs without the lock
    // (so it may wait for a worker). The lock is held again for the body's next step.
    void requestLetsTheLockGoWhileMessagesRun()
    {
        ScriptedMessageBoxes boxes;
        TfmProbe page;
        std::atomic<bool> stop{false};
        std::atomic<int> steps{0};
        TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *) {
            while (!stop) {
                {
                    const auto lock = Driver().Lock();
                    ++steps;
                }
                QThread::yieldCurrentThread();
            }
        }));
        worker->start();
        // Waits, within a bound, for the worker to make more steps.
        const auto workerGoesOn = [&steps](const std::function<void()> &process) {
            const int before = steps;
            QElapsedTimer clock;
            clock.start();
            while (steps < before + 3 && clock.elapsed() < 10000)
                process();
            return steps >= before + 3;
        };
        // Each flag starts with the value opposite to the expected one, so a callback that never
        // runs fails the test too.
        bool heldInBody = false;
        bool heldInMessage = true;
        bool heldInBox = true;
        bool goesOnInLoop = false;
        bool goesOnInBox = false;
        bool heldAfter = false;
        // The counter runs on across tests, so only its change is compared.
        const int breaches = RequestLockBreaches();
        RunRequest(&page, [&] {
            heldInBody = TDriverLockMark::Held();
            // Queued now, but it runs only when messages are next processed, which is in the loop
            // below.
            QTimer::singleShot(0, &page, [&] { heldInMessage = TDriverLockMark::Held(); });
            const TLongLoop loop;
            goesOnInLoop = workerGoesOn([] { TLongLoop::ProcessMessages(); });
            boxes.onShow = [&](const MessageRequest &) {
                heldInBox = TDriverLockMark::Held();
                // Here the worker is waited for by yielding alone, without processing messages. It
                // can go on only because showing the box has itself let the lock go.
                goesOnInBox = workerGoesOn([] { QThread::yieldCurrentThread(); });
            };
            ShowMessage(&page, QString(), QStringLiteral("question"));
            heldAfter = TDriverLockMark::Held();
        });
        stop = true;
        worker->WaitFor();
        QVERIFY(heldInBody);
        QVERIFY(!heldInMessage);
        QVERIFY(goesOnInLoop);
        QVERIFY(!heldInBox);
        QVERIFY(goesOnInBox);
        QVERIFY(heldAfter);
        QVERIFY(!TDriverLockPause::Active());
        QCOMPARE(RequestLockBreaches(), breaches);
    }

    // Messages processed around the pause, holding the lock, are reported: the page tests
    // count them.
    void messagesUnderTheLockAreReported()
    {
        TfmProbe page;
        const int before = RequestLockBreaches();
        // Also a check: the test fails if this warning does not come. It is expected once, for the
        // direct processEvents() call.
        QTest::ignoreMessage(QtWarningMsg, "Window messages processed while a page request holds the driver's lock");
        RunRequest(&page, [] { QCoreApplication::processEvents(); });
        QCOMPARE(RequestLockBreaches(), before + 1);
        // The same processing through TLongLoop pauses the lock first, so the counter stays at
        // before + 1.
        RunRequest(&page, [] { TLongLoop::ProcessMessages(); });
        QCOMPARE(RequestLockBreaches(), before + 1);
    }

    // A worker's calls between the body's steps leave their results in the driver; the body
    // and the status panel still read the body's own last call.
    void requestKeepsItsOwnResultAcrossMessages()
    {
        using kestrel::emu::Control;
        TfmProbe page;
        int panelCode = 0;
        QString panelInput;
        PageNotifier()->OnChange = [&](TPageNotifier *, TChangeType c) {
            if (c == ctStop) {
                panelCode = Driver().ResultCode;
                panelInput = Driver().ECRInput;
            }
        };
        int codeAfter = 0;
        QString bodyInput;
        QString workerInput;
        RunRequest(&page, [&] {
            TDriver &drv = Driver();
            // Makes the body's own call fail with a code that differs from the worker's success.
            // Had the worker's result leaked into the body or the panel, they would read 0 instead
            // of BadParams.
            Control::injectResult(kestrel::Op::GetECRStatus, kestrel::rc::BadParams);
            QCOMPARE(drv.GetECRStatus(), kestrel::rc::BadParams);
            bodyInput = drv.ECRInput;
            const TLongLoop loop;
            // A worker's call, successful, while the body processes messages.
            QString error = QStringLiteral("not run");
            TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *) {
                // The body holds the lock, so the worker gets past this line only while
                // ProcessMessages lets it go. Waiting for the worker in any way that keeps the
                // lock would never end.
                const auto lock = Driver().Lock();
                error = Driver().GetShortECRStatus() == 0 ? QString() : QString(Driver().ResultCodeDescription);
                workerInput = Driver().ECRInput;
            }));
            worker->start();
            while (!worker->isFinished())
                TLongLoop::ProcessMessages();
            // The text starts as "not run", so this fails both when the worker's call went wrong
            // and when it was never made.
            QCOMPARE(error, QString());
            codeAfter = drv.ResultCode;
        });
        QCOMPARE(codeAfter, int(kestrel::rc::BadParams));
        QCOMPARE(panelCode, int(kestrel::rc::BadParams));
        // Makes the next comparison worth something: with equal inputs, the panel could show the
        // worker's call unnoticed.
        QVERIFY(workerInput != bodyInput);
        QCOMPARE(panelInput, bodyInput);
    }

    // A stop button is its loop's: on only while the loop runs, whatever the page's other
    // requests do meanwhile.
    void stopButtonIsOnOnlyWhileItsLoopRuns()
    {
        TfmProbe page;
        // Registering the button turns it off at once and takes it out of the page's usual
        // switching: the round of false and true below brings back only btnFirst.
        page.AddStopButton(page.btnSecond);
        QVERIFY(!page.btnSecond->isEnabled());
        page.EnableButtons(false);
        page.EnableButtons(true);
        QVERIFY(page.btnFirst->isEnabled());
        QVERIFY(!page.btnSecond->isEnabled());
        {
            // The button is on exactly as long as this object lives. EnableButtons(false) inside
            // the scope does not turn it off, so the user can still stop the loop while another
            // request runs.
            const TStopButtonOn running(page.btnSecond);
            QVERIFY(page.btnSecond->isEnabled());
            page.EnableButtons(false);
            QVERIFY(page.btnSecond->isEnabled());
            page.EnableButtons(true);
            QVERIFY(page.btnSecond->isEnabled());
        }
        QVERIFY(!page.btnSecond->isEnabled());
        QVERIFY(page.btnFirst->isEnabled());
    }

    void connectRequestRunsTheHandler()
    {
        ScriptedMessageBoxes boxes;
        // A class local to a function cannot have Q_OBJECT, so the handler here is a plain member
        // function, connected through its pointer.
        struct TfmClicker : TfmProbe
        {
            int Clicks = 0;
            bool EnabledInside = true;
            void btnFirstClick()
            {
                ++Clicks;
                EnabledInside = btnFirst->isEnabled();
                // Aborts the handler, so Clicks stays 1 and does not become 101. The abort must
                // end inside the request helper, with the buttons on again and no box shown.
                Check(55);
                Clicks += 100; // never reached
            }
        } page;
        connectRequest(page.btnFirst, &page, &TfmClicker::btnFirstClick);
        page.btnFirst->click();
        QCOMPARE(page.Clicks, 1);
        QVERIFY(!page.EnabledInside);
        QVERIFY(page.btnFirst->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }
};

// The moc output is included after it because the Q_OBJECT classes are defined in this source and
// not in a header.
QTEST_MAIN(tst_Pages)
#include "tst_Pages.moc"
