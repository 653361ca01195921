// The wizard frame driven through its buttons with small pages of its own: page lookup by
// class, refused steps, Back and Home, the Brisk marker and the caption.

#include "support/EmulatorFixture.h"

#include "common/VersionInfo.h"
#include "common/widgets/MessageBoxes.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/TKestrel.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace morwen;

namespace {

// Each hook counts its call before running the optional callback, so a hook that raises is still
// counted. Prev has a counter but no callback. A test makes a page refuse by setting a callback
// that throws.
class TestPage : public TParamPage
{
    Q_OBJECT

public:
    // What Next names when no onNext is given.
    TParamPageClass names = nullptr;
    // When set, this runs instead of the assignment from names, so a callback that leaves
    // NextPageClass alone makes a step with no successor.
    std::function<void()> onNext;
    std::function<void()> onShow;
    std::function<void()> onHome;
    std::function<void()> onClose;
    int nextCalls = 0, prevCalls = 0, homeCalls = 0, showCalls = 0, closeCalls = 0;

    void Next() override
    {
        ++nextCalls;
        if (onNext)
            onNext();
        else
            Controller().NextPageClass = names;
    }
    void Prev() override { ++prevCalls; }
    void Home() override
    {
        ++homeCalls;
        if (onHome)
            onHome();
    }
    void CloseEvent() override
    {
        ++closeCalls;
        if (onClose)
            onClose();
    }
    void FormShow() override
    {
        ++showCalls;
        if (onShow)
            onShow();
    }
};

class PgConnect : public TestPage
{
    Q_OBJECT
public:
    // The titles matter: the tests compare them with the text of pnlTop to see whether the caption
    // followed the page.
    PgConnect() { setWindowTitle(QStringLiteral("Подключите устройство")); }
};
class PgSearch : public TestPage
{
    Q_OBJECT
public:
    PgSearch() { setWindowTitle(QStringLiteral("Поиск устройств")); }
};
class PgWorkType : public TestPage
{
    Q_OBJECT
public:
    PgWorkType() { setWindowTitle(QStringLiteral("Выберите тип работы")); }
};
// Not registered itself: a lookup by it finds the first registered subclass.
class PgStatusBase : public TestPage
{
    Q_OBJECT
public:
    PgStatusBase() { setWindowTitle(QStringLiteral("Проверка состояния")); }
};
// Stands in the list twice, at positions 3 and 5, so a lookup by this class has to choose between
// two instances.
class PgCloseCheck : public PgStatusBase
{
    Q_OBJECT
};
// The second subclass of PgStatusBase. A lookup by the base has to stop at PgCloseCheck, which
// stands earlier in the list.
class PgRegCheck : public PgStatusBase
{
    Q_OBJECT
};
class PgOther : public TestPage
{
    Q_OBJECT
public:
    PgOther() { setWindowTitle(QStringLiteral("Версия ФФД")); }
};
// Kept out of every page list. It serves as a class that no lookup can find and, in
// backWalksTheChain, as a predecessor the frame does not know.
class PgUnregistered : public TestPage
{
    Q_OBJECT
};
// Larger than the 730 by 458 that startShowsFirstPage asks for, so the frame can only pass the
// size check in closeAndDestroy by growing.
class PgLarge : public TestPage
{
    Q_OBJECT
public:
    PgLarge() { setMinimumSize(900, 600); }
};

// The values are indexes into TestSetup's Pages, so both must keep the same order: posOther is 4
// because PgOther is the fifth entry. A page put in the middle needs its enumerator at the same
// place.
enum Pos { posConnect, posSearch, posWorkType, posCloseCheck, posOther, posCloseCheck2, posRegCheck };

TWizardSetup TestSetup(const QString &folder = QString())
{
    TWizardSetup s;
    s.Pages = {TPageEntry::Of<PgConnect>(), TPageEntry::Of<PgSearch>(),     TPageEntry::Of<PgWorkType>(),
               TPageEntry::Of<PgCloseCheck>(), TPageEntry::Of<PgOther>(), TPageEntry::Of<PgCloseCheck>(),
               TPageEntry::Of<PgRegCheck>()};
    // Differs from the class of the second page on purpose: a check of NextPageClass after a start
    // or Home then shows that this value was used and not simply the next page in the list.
    s.StartNextClass = PageClass<PgWorkType>();
    s.ProgramFolder = folder;
    return s;
}

} // namespace

// QTest runs each private slot as a test, with init and cleanup around every data row. The
// emulator lives as long as this object, while the frame and the message boxes are made anew for
// each run.
class TestWizardFrame : public QObject
{
    Q_OBJECT

    EmulatorFixture emulator;
    std::unique_ptr<TfmMain> frame;
    std::unique_ptr<ScriptedMessageBoxes> boxes;

    // The cast is unchecked. It holds because every page class the tests register derives from
    // TestPage.
    TestPage *page(int i) const { return static_cast<TestPage *>(frame->Pages()->GetItem(i)); }
    // Finds the button by object name. A name that does not match gives null, which the callers
    // dereference without a check.
    QPushButton *button(const char *name) const { return frame->findChild<QPushButton *>(QLatin1String(name)); }
    QString topCaption() const { return frame->findChild<QLabel *>(QStringLiteral("pnlTop"))->text(); }
    // Called by each test and not by init, since some tests pass their own setup or must change
    // the controller before the frame is constructed, as brisk does.
    void start(const TWizardSetup &setup = TestSetup())
    {
        frame = std::make_unique<TfmMain>(setup);
        frame->show();
    }
    // Walks forward through the given positions from the first page.
    void walk(const QList<int> &positions)
    {
        // Starting from the page now shown lets a test walk again after Back or Home.
        int from = frame->PageIndex();
        for (int to : positions) {
            // The step goes by class, so only the first page of a class can be a target:
            // posCloseCheck2 would end on posCloseCheck and fail the comparison below.
            page(from)->names = page(to)->metaObject();
            QTest::mouseClick(button("btnNext"), Qt::LeftButton);
            // A failing QCOMPARE returns from walk alone. The test that called it carries on, so
            // later failures in the same run may only follow from this one.
            QCOMPARE(frame->PageIndex(), to);
            from = to;
        }
    }
    // A snapshot of all back links in list order. Comparing two of them shows whether a step
    // changed any link, not just that of the current page.
    QList<TParamPage *> prevPages() const
    {
        QList<TParamPage *> list;
        for (int i = 0; i < frame->Pages()->Count(); ++i)
            list << frame->Pages()->GetItem(i)->PrevPage;
        return list;
    }

private Q_SLOTS:
    void init()
    {
        boxes = std::make_unique<ScriptedMessageBoxes>();
        // The controller outlives the frame, so values left by the previous test are cleared here.
        // Otherwise they could satisfy a check that the new frame should have earned.
        Controller().NextPageClass = nullptr;
        Controller().CurrentPage = nullptr;
    }
    void cleanup()
    {
        // The frame goes before the boxes, so the object that records messages outlives the window
        // that may show them.
        frame.reset();
        boxes.reset();
        // A destroyed frame must have taken itself and its page off the controller, or the next
        // test would start with dangling pointers.
        QVERIFY(Controller().Frame() == nullptr);
        QVERIFY(Controller().CurrentPage == nullptr);
    }

    void startShowsFirstPage()
    {
        start();
        QCOMPARE(frame->PageIndex(), 0);
        QCOMPARE(Controller().CurrentPage, page(posConnect));
        // init cleared this to null, so the value can only come from the setup's StartNextClass.
        QCOMPARE(Controller().NextPageClass, PageClass<PgWorkType>());
        QCOMPARE(topCaption(), QStringLiteral("Подключите устройство"));
        QVERIFY(!button("btnPrev")->isEnabled());
        QVERIFY(button("btnNext")->isEnabled());
        QCOMPARE(page(posConnect)->showCalls, 1);
        for (int i = 1; i < frame->Pages()->Count(); ++i)
            QVERIFY2(!page(i)->isVisible(), qPrintable(QString::number(i)));
        QVERIFY(frame->width() >= 730 && frame->height() >= 458);
    }

    // Each row gives the class, the index PageByClass should find and the page Next should show.
    // The two indexes differ only for an unregistered class, where the lookup finds nothing but
    // the step falls back to the first page.
    void lookup_data()
    {
        QTest::addColumn<TParamPageClass>("cls");
        QTest::addColumn<int>("listIndex"); // PageByClass; -1 for none
        QTest::addColumn<int>("shown");     // where Next leads
        QTest::newRow("first page") << PageClass<PgConnect>() << int(posConnect) << int(posConnect);
        QTest::newRow("work type") << PageClass<PgWorkType>() << int(posWorkType) << int(posWorkType);
        QTest::newRow("two instances: the first") << PageClass<PgCloseCheck>() << int(posCloseCheck) << int(posCloseCheck);
        QTest::newRow("base class: first subclass") << PageClass<PgStatusBase>() << int(posCloseCheck) << int(posCloseCheck);
        QTest::newRow("second subclass") << PageClass<PgRegCheck>() << int(posRegCheck) << int(posRegCheck);
        QTest::newRow("any page class") << PageClass<TestPage>() << int(posConnect) << int(posConnect);
        QTest::newRow("unregistered") << PageClass<PgUnregistered>() << -1 << int(posConnect);
    }
    void lookup()
    {
        QFETCH(TParamPageClass, cls);
        QFETCH(int, listIndex);
        QFETCH(int, shown);
        start();
        // For the unregistered row this compares with GetItem(-1), so it relies on an index out of
        // range and an unknown class giving the same result.
        QCOMPARE(frame->Pages()->PageByClass(cls), frame->Pages()->GetItem(listIndex));
        QCOMPARE(Controller().FindPageByClass(cls), frame->Pages()->GetItem(listIndex));

        // No row leads to posOther, so the step below always changes the page and its back link is
        // always a new one.
        walk({posOther});
        page(posOther)->names = cls;
        QTest::mouseClick(button("btnNext"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), shown);
        QCOMPARE(Controller().CurrentPage, page(shown));
        QCOMPARE(page(shown)->PrevPage, page(posOther));
        QCOMPARE(topCaption(), page(shown)->windowTitle());
        // Back depends on the position and not on the link: when the step lands on page 0, its
        // PrevPage is posOther, yet the button is disabled.
        QCOMPARE(button("btnPrev")->isEnabled(), shown != 0);
        QVERIFY(boxes->shown.isEmpty());
    }

    void refusedNext_data()
    {
        // The number selects the case in refusedNext's switch; 4 reaches the default branch, which
        // calls Abort.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box"); // empty: no box at all
        QTest::newRow("wizard error") << 0 << QStringLiteral("ИНН ОФД не валидный!");
        QTest::newRow("driver error") << 1 << QStringLiteral("Ошибка 2, Неверный пароль");
        QTest::newRow("driver failure") << 2 << QStringLiteral("Драйвер не установлен");
        QTest::newRow("other exception") << 3 << QStringLiteral("bad conversion");
        QTest::newRow("silent abort") << 4 << QString();
    }
    void refusedNext()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        start();
        walk({posSearch, posWorkType});
        // Taken after the walk, when the links 0 to 1 and 1 to 2 are already set, so the
        // comparison after the refusal covers real links as well as empty ones.
        const QList<TParamPage *> before = prevPages();
        page(posWorkType)->onNext = [kind] {
            // The page names its successor before it refuses.
            Controller().NextPageClass = PageClass<PgRegCheck>();
            // Every branch leaves by an exception. In row 1, for instance, EDriverError carries
            // code 2 and its full text, and the operator should see that text unchanged in one
            // critical box while page 2 stays.
            switch (kind) {
            case 0: throw EWizardError(QStringLiteral("ИНН ОФД не валидный!"));
            case 1: throw EDriverError(2, QStringLiteral("Ошибка 2, Неверный пароль"));
            case 2: throw KestrelError(QStringLiteral("Драйвер не установлен"));
            case 3: throw std::runtime_error("bad conversion");
            default: Abort();
            }
        };
        QTest::mouseClick(button("btnNext"), Qt::LeftButton);
        QCOMPARE(page(posWorkType)->nextCalls, 1);
        QCOMPARE(frame->PageIndex(), int(posWorkType));
        QCOMPARE(Controller().CurrentPage, page(posWorkType));
        QVERIFY(page(posWorkType)->isVisible());
        // NextPageClass already names PgRegCheck when the exception comes, so the frame must not
        // act on it after a hook that raised.
        QVERIFY(!page(posRegCheck)->isVisible());
        QCOMPARE(page(posRegCheck)->showCalls, 0);
        QCOMPARE(prevPages(), before);
        if (box.isEmpty()) {
            // Abort is the quiet way to refuse: the step is dropped like the others, but nothing
            // is shown.
            QVERIFY(boxes->shown.isEmpty());
        } else {
            QCOMPARE(boxes->shown.size(), 1);
            QCOMPARE(boxes->shown.first().text, box);
            QCOMPARE(boxes->shown.first().icon, QMessageBox::Critical);
        }
        // The page can still be left once it accepts.
        page(posWorkType)->onNext = nullptr;
        // With onNext cleared, the page takes its successor from names again.
        page(posWorkType)->names = PageClass<PgRegCheck>();
        QTest::mouseClick(button("btnNext"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posRegCheck));
    }

    void nextNamingNothingStays_data()
    {
        QTest::addColumn<bool>("namesItself");
        QTest::newRow("names nothing") << false;
        QTest::newRow("names its own class") << true;
    }
    void nextNamingNothingStays()
    {
        QFETCH(bool, namesItself);
        start();
        walk({posSearch, posOther});
        // Remembered so that a page shown again in place, which would run FormShow a second time,
        // is noticed even though the index is the same.
        const int shows = page(posOther)->showCalls;
        // A stale class from an earlier step must not count as named.
        Controller().NextPageClass = PageClass<PgConnect>();
        // Naming its own class resolves to the page already shown and must count as staying. Taken
        // as a real step, it would make the page its own predecessor and Back could never leave
        // it.
        if (namesItself)
            page(posOther)->names = PageClass<PgOther>();
        else
            page(posOther)->onNext = [] {}; // leaves NextPageClass alone
        QTest::mouseClick(button("btnNext"), Qt::LeftButton);
        QCOMPARE(page(posOther)->nextCalls, 1);
        QCOMPARE(frame->PageIndex(), int(posOther));
        QCOMPARE(Controller().CurrentPage, page(posOther));
        // The link must still lead to posSearch, which the Back click at the end relies on.
        QCOMPARE(page(posOther)->PrevPage, page(posSearch));
        QCOMPARE(page(posOther)->showCalls, shows);
        // Back still leaves the page.
        QTest::mouseClick(button("btnPrev"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posSearch));
    }

    // The walk goes 0, 1, 2, 6, and Back has to return 6, 2, 1, 0, which is the path taken and not
    // the list order.
    void backWalksTheChain()
    {
        start();
        walk({posSearch, posWorkType, posRegCheck});
        QTest::mouseClick(button("btnPrev"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posWorkType));
        QCOMPARE(page(posRegCheck)->prevCalls, 1);
        QCOMPARE(Controller().CurrentPage, page(posWorkType));
        // Going back must not rewrite the link of the page it reaches. If posWorkType now pointed
        // to posRegCheck, the next Back would go forward again.
        QCOMPARE(page(posWorkType)->PrevPage, page(posSearch));
        QTest::mouseClick(button("btnPrev"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posSearch));
        QTest::mouseClick(button("btnPrev"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posConnect));
        QCOMPARE(topCaption(), QStringLiteral("Подключите устройство"));
        QVERIFY(!button("btnPrev")->isEnabled());
        QVERIFY(!page(posSearch)->isVisible());
        // Once at the start and once on the return: going back runs FormShow as well.
        QCOMPARE(page(posConnect)->showCalls, 2);

        // A page with no page behind it (or one from outside the list) goes back to the start.
        walk({posOther});
        // Declared before the click and alive through it, so the link is a valid pointer that
        // merely belongs to no registered page.
        PgUnregistered stray;
        page(posOther)->PrevPage = &stray;
        QTest::mouseClick(button("btnPrev"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posConnect));
        QCOMPARE(Controller().CurrentPage, page(posConnect));
    }

    void home()
    {
        start();
        walk({posSearch, posWorkType, posCloseCheck});
        // A click on a disabled button does nothing, so Home is enabled first to make sure the
        // click counts.
        Controller().EnableHome(true);
        QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("btnHome")), Qt::LeftButton);
        QCOMPARE(page(posCloseCheck)->homeCalls, 1);
        QCOMPARE(frame->PageIndex(), int(posConnect));
        QCOMPARE(Controller().CurrentPage, page(posConnect));
        // The last step of the walk set this to the class of posCloseCheck, so Home must have put
        // the start value back.
        QCOMPARE(Controller().NextPageClass, PageClass<PgWorkType>());
        QVERIFY(!button("btnPrev")->isEnabled());
        QVERIFY(!page(posCloseCheck)->isVisible());

        // The controller's Home skips the page's own Home; Next afterwards is the first page's.
        walk({posOther});
        Controller().Home();
        QCOMPARE(page(posOther)->homeCalls, 0);
        QCOMPARE(frame->PageIndex(), int(posConnect));
        QCOMPARE(Controller().CurrentPage, page(posConnect));
        // Compared after the next click to show that Next reaches the hook of the first page and
        // not that of the page Home has just left.
        const int otherNext = page(posOther)->nextCalls;
        page(posConnect)->names = PageClass<PgSearch>();
        QTest::mouseClick(button("btnNext"), Qt::LeftButton);
        QCOMPARE(page(posOther)->nextCalls, otherNext);
        QCOMPARE(frame->PageIndex(), int(posSearch));
        QCOMPARE(page(posSearch)->PrevPage, page(posConnect));
    }

    void homeRefusedStays()
    {
        start();
        walk({posSearch});
        // Home is a hook like the others: a raising Home leaves the page shown.
        page(posSearch)->onHome = [] { throw EWizardError(QStringLiteral("Поиск не остановлен")); };
        QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("btnHome")), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posSearch));
        QCOMPARE(Controller().CurrentPage, page(posSearch));
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown.first().text, QStringLiteral("Поиск не остановлен"));
    }

    // A raising FormShow differs from a raising Next: the switch is not undone. Caption,
    // visibility, current page and Back all belong to the new page, and the error is only
    // reported.
    void showRaisingCompletesTheSwitch()
    {
        start();
        page(posSearch)->onShow = [] {
            Controller().EnableNext(false);
            throw EWizardError(QStringLiteral("Ошибка 93, Нет такого поля"));
        };
        // The comparison inside walk already checks that the index moved to posSearch although its
        // FormShow threw.
        walk({posSearch});
        QCOMPARE(topCaption(), QStringLiteral("Поиск устройств"));
        QVERIFY(page(posSearch)->isVisible());
        QVERIFY(!page(posConnect)->isVisible());
        QCOMPARE(Controller().CurrentPage, page(posSearch));
        QVERIFY(button("btnPrev")->isEnabled());
        // What the show did before it raised stays done.
        QVERIFY(!button("btnNext")->isEnabled());
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown.first().text, QStringLiteral("Ошибка 93, Нет такого поля"));
        QTest::mouseClick(button("btnPrev"), Qt::LeftButton);
        QCOMPARE(frame->PageIndex(), int(posConnect));
    }

    void controllerNextFollowsTheButton()
    {
        start();
        page(posConnect)->names = PageClass<PgSearch>();
        Controller().EnableNext(false);
        QVERIFY(!button("btnNext")->isEnabled());
        // While the button is disabled, neither the controller nor the Enter key may get past it.
        // The count of 0 below shows that the page's hook was not even called.
        Controller().Next();
        QTest::keyClick(frame.get(), Qt::Key_Return);
        QCOMPARE(page(posConnect)->nextCalls, 0);
        QCOMPARE(frame->PageIndex(), int(posConnect));

        Controller().EnableNext(true);
        Controller().Next();
        QCOMPARE(page(posConnect)->nextCalls, 1);
        QCOMPARE(frame->PageIndex(), int(posSearch));
        // Enter not taken by a control presses Next.
        page(posSearch)->names = PageClass<PgOther>();
        QTest::keyClick(frame.get(), Qt::Key_Return);
        QCOMPARE(frame->PageIndex(), int(posOther));

        // All three are switched off by hand, so the checks after the page change can only pass if
        // showing a page sets them again.
        Controller().EnableSettings(false);
        Controller().EnableHome(false);
        Controller().EnablePrev(false);
        QVERIFY(!frame->findChild<QToolButton *>(QStringLiteral("btnMenu"))->isEnabled());
        QVERIFY(!frame->findChild<QToolButton *>(QStringLiteral("btnHome"))->isEnabled());
        QVERIFY(!button("btnPrev")->isEnabled());
        // Showing another page enables them again.
        Controller().Home();
        // Back is not checked here, because Home leads to the first page, where it stays disabled.
        QVERIFY(frame->findChild<QToolButton *>(QStringLiteral("btnMenu"))->isEnabled());
        QVERIFY(frame->findChild<QToolButton *>(QStringLiteral("btnHome"))->isEnabled());
    }

    // Only a regular file of that name counts. The row with content holds Mode=0 and still expects
    // Brisk, so the text inside has no say.
    void brisk_data()
    {
        QTest::addColumn<int>("marker"); // 0 none, 1 empty file, 2 file with text, 3 a folder
        QTest::addColumn<bool>("brisk");
        QTest::newRow("no marker") << 0 << false;
        QTest::newRow("empty marker") << 1 << true;
        QTest::newRow("marker with content") << 2 << true;
        QTest::newRow("folder of that name") << 3 << false;
    }
    void brisk()
    {
        QFETCH(int, marker);
        QFETCH(bool, brisk);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("Brisk.ini"));
        if (marker == 1 || marker == 2) {
            // Being local to this block, the file is closed before the frame looks for it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (marker == 2)
                f.write("[Brisk]\nMode=0\n");
        } else if (marker == 3) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Brisk.ini")));
        }
        // Set to the opposite of what is expected, so the frame has to assign the flag in both
        // directions and cannot pass by leaving it alone.
        Controller().BriskMode = !brisk;
        start(TestSetup(dir.path() + QLatin1Char('/')));
        QCOMPARE(Controller().BriskMode, brisk);
        // A 64-bit build with the marker should give "Morwen ", the module version, " (64-bit)"
        // and " [Brisk]", in that order.
        const QString base = QStringLiteral("Morwen ") + GetModuleVersion()
            + (sizeof(void *) == 8 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)"));
        QCOMPARE(frame->windowTitle(), brisk ? base + QStringLiteral(" [Brisk]") : base);
    }

    void noProgramFolderIsNoBrisk()
    {
        // Starts as true so that a frame that skipped the assignment for an empty folder would
        // fail.
        Controller().BriskMode = true;
        start(TestSetup(QString()));
        QVERIFY(!Controller().BriskMode);
    }

    void closeAndDestroy()
    {
        TWizardSetup setup = TestSetup();
        // Appended at the end, as index 7, so the Pos values stay correct for the pages before it.
        setup.Pages.append(TPageEntry::Of<PgLarge>());
        start(setup);
        // The frame grows to its largest page.
        QVERIFY(frame->width() >= 900);
        QVERIFY(frame->height() >= 600);

        frame->close();
        // Pages that were never shown must get their close hook too, and each exactly once.
        for (int i = 0; i < frame->Pages()->Count(); ++i)
            QCOMPARE(page(i)->closeCalls, 1);

        // QPointer turns null when its object is destroyed. The pointers have to be collected
        // before the reset, since the page list goes with the frame.
        QList<QPointer<TParamPage>> pages;
        for (int i = 0; i < frame->Pages()->Count(); ++i)
            pages << frame->Pages()->GetItem(i);
        frame.reset();
        for (const auto &p : pages)
            QVERIFY(p.isNull());
    }

    // The Home button shows a home, not the style's home folder.
    void homeIcon()
    {
        start();
        auto *home = frame->findChild<QToolButton *>(QStringLiteral("btnHome"));
        QVERIFY(!home->icon().isNull());
        // Both icons are drawn at the button's icon size, so the images differ by their content
        // and not by their scale.
        const QImage shown = home->icon().pixmap(home->iconSize()).toImage();
        const QImage folder = frame->style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(home->iconSize()).toImage();
        QVERIFY(shown != folder);
        // Something is drawn: not a blank square.
        int inked = 0;
        // Counts the pixels that are not fully transparent. In an image 32 pixels wide, at least
        // 33 are needed, which is more than one full row.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                inked += qAlpha(shown.pixel(x, y)) > 0;
        QVERIFY(inked > shown.width());
    }

    void settingsButton()
    {
        start();
        // Starting the wizard must not create the driver; the test creates it on the next line.
        QVERIFY(!DriverExists());
        CreateDriver();
        QCOMPARE(Driver().Connect(), 0);
        QVERIFY(Driver().Connected.value());
        kestrel::emu::Control::clearCalls();
        // The link is closed before the driver's own dialog opens.
        int dialogs = 0;
        // Starts as true so that the later check fails if the dialog is never reached.
        bool connectedInDialog = true;
        // The connection state is read inside the handler, because only there does it show that
        // the link was closed before the dialog and not after it.
        kestrel::setPropertiesDialog([&](TKestrel &drv) {
            ++dialogs;
            connectedInDialog = drv.Connected.value();
            return 0;
        });
        QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("btnMenu")), Qt::LeftButton);
        // The handler refers to local variables of this test, so it is removed before they go out
        // of scope.
        kestrel::setPropertiesDialog({});
        QCOMPARE(dialogs, 1);
        QVERIFY(!connectedInDialog);
        QVERIFY(boxes->shown.isEmpty());
        // The frame frees the shared driver object with itself.
        frame.reset();
        QVERIFY(!DriverExists());
    }

    void closeGoesOnPastAFailingPage()
    {
        start();
        // Each page has its say even when one of them raises on close.
        page(posSearch)->onClose = [] { throw std::runtime_error("probe still running"); };
        // Two pages in a row fail in different ways, and pages 3 to 6 after them must still be
        // called.
        page(posWorkType)->onClose = [] { Abort(); };
        frame->close();
        for (int i = 0; i < frame->Pages()->Count(); ++i)
            QCOMPARE(page(i)->closeCalls, 1);
        // Two pages raised but one box is expected: the runtime error is reported, while Abort
        // stays silent here as it does in Next.
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown.first().text, QStringLiteral("probe still running"));
    }
};

// The classes with Q_OBJECT are defined in this .cpp, so their generated code has to be included
// at the end, after the definitions.
QTEST_MAIN(TestWizardFrame)
#include "tst_fmuMain.moc"
