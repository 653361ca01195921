/*
 * Runs the wizard's frame: it builds the controls and pages once, then moves between pages as the
 * buttons are clicked. A page's position in FPages is the index used for switching, and position 0
 * is the start page. On Next the current page names its successor's class in the shared
 * controller; the frame finds that page, notes in its PrevPage where it was reached from, and
 * switches. Back follows PrevPage, and Home returns to position 0. An error in a page's Next, Prev
 * or Home hook cancels the move.
 */
#include "wizard/fmuMain.h"

#include "common/VersionInfo.h"
#include "common/widgets/SettingsNotice.h"
#include "wizard/core/untDriver.h"
#include "wizard/WizardFonts.h"
#include "wizard/WizardGuard.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace morwen {

namespace {

// A house outline in the button's text colour, for desktops whose icon theme has no "go-home"
// (the style's own home icon is a folder).
QIcon DrawnHomeIcon(const QPalette &APalette)
{
    QIcon icon;
    // The outline is laid out on a 24 by 24 grid and scaled: by 1 for the small pixmap and by 2
    // for the 48-pixel one, so both share the coordinates below.
    for (const int size : {24, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        QPen pen(APalette.color(QPalette::Active, QPalette::ButtonText), 2.0);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        QPainterPath roof;
        roof.moveTo(2.5, 12.0);
        roof.lineTo(12.0, 3.0);
        roof.lineTo(21.5, 12.0);
        p.drawPath(roof);
        QPainterPath walls;
        walls.moveTo(5.5, 10.0);
        walls.lineTo(5.5, 21.0);
        walls.lineTo(18.5, 21.0);
        walls.lineTo(18.5, 10.0);
        p.drawPath(walls);
        p.drawRect(QRectF(10.0, 14.5, 4.0, 6.5));
        // Painting has to be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QFrame *Bevel(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TfmMain::TfmMain(QWidget *parent) : TfmMain(DefaultWizardSetup(), parent) {}

TfmMain::TfmMain(const TWizardSetup &ASetup, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    // The driver's settings file, when skipped, is told once the window is up.
    TellSkippedSettingsFiles(this, QStringLiteral("Внимание"));
    // The controls come first because FormCreate adds the pages to FSiteLayout, which is made
    // here.
    CreateControls();
    FormCreate(ASetup);
}

TfmMain::~TfmMain()
{
    TController &c = Controller();
    // The controller outlives this frame, so pointers into it are withdrawn. The comparison keeps
    // a frame that has registered itself since from being unset.
    if (c.Frame() == this)
        c.SetFrame(nullptr);
    // The page list is still needed for this test, so it comes before FPages is deleted.
    if (FPages && FPages->IndexOf(c.CurrentPage) >= 0)
        c.CurrentPage = nullptr;
    // An exception leaving a destructor would end the program abruptly, so a failure while freeing
    // the driver is swallowed.
    try {
        FreeDriver();
    } catch (...) {
        // nothing can be reported while the program ends
    }
    // Done in the body, before the QWidget base destroys pnlSite and the pages that the stacked
    // layout has parented to it.
    delete FPages;
}

void TfmMain::CreateControls()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(39);
    pnlTop->setIndent(16);
    pnlTop->setAutoFillBackground(true);
    QPalette pal = pnlTop->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    pnlTop->setPalette(pal);
    pnlTop->setFont(BoldArial(15));
    main->addWidget(pnlTop);
    main->addWidget(Bevel(this, "bvl2"));

    pnlSite = new QWidget(this);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    FSiteLayout = new QStackedLayout(pnlSite);
    FSiteLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the page area the spare height; the caption band and the button bar have
    // fixed heights.
    main->addWidget(pnlSite, 1);

    main->addWidget(Bevel(this, "bvl1"));
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(64);
    main->addWidget(pnlBottom);

    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(12, 0, 12, 0);

    btnHome = new QToolButton(pnlBottom);
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnHome->setToolTip(QStringLiteral("Вернуться в начало"));
    btnHome->setAccessibleName(btnHome->toolTip());
    btnHome->setIcon(QIcon::fromTheme(QStringLiteral("go-home"), DrawnHomeIcon(btnHome->palette())));
    btnMenu = new QToolButton(pnlBottom);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setToolTip(QStringLiteral("Настройки драйвера"));
    btnMenu->setAccessibleName(btnMenu->toolTip());
    btnMenu->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    for (QToolButton *b : {btnHome, btnMenu}) {
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(40, 40);
        b->setAutoRaise(true);
    }

    // The same width on both sides keeps the Back/Next pair centred in the frame.
    pnlButtons = new QWidget(pnlBottom);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedWidth(297);
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnPrev = new QPushButton(QStringLiteral("< Назад"), pnlButtons);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(QStringLiteral("Далее >"), pnlButtons);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // In Qt the default button answers Enter by itself only inside a QDialog. This frame is a
    // plain QWidget, so keyPressEvent does that work.
    btnNext->setDefault(true);
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);

    bottom->addWidget(btnHome);
    bottom->addStretch(1);
    bottom->addWidget(pnlButtons);
    bottom->addStretch(1);
    bottom->addWidget(btnMenu);

    connect(btnNext, &QPushButton::clicked, this, &TfmMain::btnNextClick);
    connect(btnPrev, &QPushButton::clicked, this, &TfmMain::btnPrevClick);
    connect(btnHome, &QToolButton::clicked, this, &TfmMain::btnHomeClick);
    connect(btnMenu, &QToolButton::clicked, this, &TfmMain::btnMenuClick);
}

void TfmMain::FormCreate(const TWizardSetup &ASetup)
{
    TController &c = Controller();
    // Only the presence of the marker counts; its content is not read.
    const QString folder = ASetup.ProgramFolder;
    // The empty folder is ruled out first because QDir takes an empty path as the current
    // directory, where a marker would then be found by accident.
    c.BriskMode = !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("Brisk.ini"))).isFile();

    QString caption = QStringLiteral("Morwen ") + GetModuleVersion()
        + (sizeof(void *) == 8 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)"));
    if (c.BriskMode)
        caption += QStringLiteral(" [Brisk]");
    setWindowTitle(caption);

    FPages = new TParamPages;
    FIndex = -1;
    FStartNextClass = ASetup.StartNextClass;
    // The order of the setup's list becomes the page indexes, so the start page has to be the
    // first one registered.
    for (const TPageEntry &entry : ASetup.Pages)
        RegisterPage(entry);

    // The frame ends at least as large as its largest page.
    layout()->activate();
    // Runs after the pages are added so that their minimum sizes count. If they need 800 by 400,
    // the frame becomes 800 by 458, taking the larger value in either direction.
    resize(QSize(730, 458).expandedTo(minimumSizeHint()));

    // The controller is given the start page and this frame here, before the window is first shown
    // and any page hook can run.
    c.CurrentPage = FPages->GetItem(0);
    c.SetFrame(this);
}

void TfmMain::RegisterPage(const TPageEntry &AEntry)
{
    // An entry with no factory, or whose factory returns null, takes no position, so the pages
    // after it move up by one.
    TParamPage *page = AEntry.Create ? AEntry.Create() : nullptr;
    if (!page)
        return;
    page->SetOwner(FPages);
    FSiteLayout->addWidget(page);
    // Only the selected page is ever visible.
    page->hide();
}

void TfmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Handling them would throw the operator back to the start page.
    if (event->spontaneous())
        return;
    if (!FCentred) {
        FCentred = true;
        if (QScreen *s = screen()) {
            // The frame geometry includes the title bar and borders, so the window is centred as
            // the operator sees it. FCentred limits this to the first show; a position chosen
            // later is kept.
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    FormShow();
}

void TfmMain::FormShow()
{
    TController &c = Controller();
    c.NextPageClass = FStartNextClass;
    c.CurrentPage = FPages->GetItem(0);
    SelectPage(0);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // The search page stops its search here.
    FPages->CloseEvent();
    event->accept();
}

void TfmMain::keyPressEvent(QKeyEvent *event)
{
    // Next is the default button: Enter not taken by the focused control presses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // With Next disabled, Enter is still accepted below, so it has no effect here and does not
        // travel on to a parent.
        if (btnNext->isEnabled())
            btnNext->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfmMain::SelectPage(int Index)
{
    // Restrictions set by the previous page are lifted first. The new page's FormShow runs at the
    // end and can switch buttons off again through the frame interface.
    btnNext->setEnabled(true);
    btnPrev->setEnabled(true);
    btnHome->setEnabled(true);
    btnMenu->setEnabled(true);

    TParamPage *page = FPages->GetItem(Index);
    if (!page)
        return;
    // Selecting the page already shown resets the buttons but runs neither FormHide nor FormShow.
    const bool switching = Index != FIndex;
    TParamPage *old = switching ? FPages->GetItem(FIndex) : nullptr;
    if (switching) {
        FSiteLayout->setCurrentWidget(page);
        page->show();
        pnlTop->setText(page->windowTitle());
        if (old && old != page)
            old->hide();
        FIndex = Index;
    }
    // Back is off on the start page. This is set before FormShow, so a page's own choice has the
    // last word.
    btnPrev->setEnabled(Index != 0);
    // The switch is complete before the pages run their hooks, so a failing hook leaves the
    // frame on the new page with its error shown.
    if (old && old != page)
        RunGuarded(this, [old] { old->FormHide(); });
    // The outcome of FormHide is not consulted: the new page is shown and filled even when the old
    // one fails to close down.
    if (switching)
        RunGuarded(this, [page] { page->FormShow(); });
}

void TfmMain::SelectCurrent(int Index)
{
    // CurrentPage moves first, so hooks run by SelectPage already find the new page in the
    // controller.
    Controller().CurrentPage = FPages->GetItem(Index);
    SelectPage(Index);
}

void TfmMain::btnNextClick()
{
    TController &c = Controller();
    TParamPage *cur = c.CurrentPage;
    if (FPages->IndexOf(cur) < 0)
        return;
    // A page that names no class stays; leaving the old value would send it to itself.
    c.NextPageClass = nullptr;
    // A hook that throws stops the move here, before PrevPage or the current page changes.
    if (!RunGuarded(this, [cur] { cur->Next(); }))
        return;
    if (!c.NextPageClass)
        return;
    int index = FPages->IndexOfClass(c.NextPageClass);
    // A class with no registered page leads to the start page rather than nowhere.
    if (index < 0)
        index = 0;
    TParamPage *target = FPages->GetItem(index);
    // A page that names its own class stays put; going on would make it its own PrevPage, and Back
    // could then not leave it.
    if (!target || target == cur)
        return;
    target->PrevPage = cur;
    SelectCurrent(index);
}

void TfmMain::btnPrevClick()
{
    TParamPage *cur = Controller().CurrentPage;
    if (FPages->IndexOf(cur) < 0)
        return;
    if (!RunGuarded(this, [cur] { cur->Prev(); }))
        return;
    // The target keeps its own PrevPage, so repeated Back walks the chain that led here.
    int index = FPages->IndexOf(cur->PrevPage);
    // A page without a registered predecessor goes back to the start page.
    if (index < 0)
        index = 0;
    SelectCurrent(index);
}

void TfmMain::btnHomeClick()
{
    TParamPage *cur = Controller().CurrentPage;
    // A page can hold the operator by throwing from Home. If the current page is not one of this
    // frame's, the hook is skipped and the start page is still shown.
    if (FPages->IndexOf(cur) >= 0 && !RunGuarded(this, [cur] { cur->Home(); }))
        return;
    ShowStart();
}

void TfmMain::ShowStart()
{
    // Restores the starting value that a passed Next has overwritten. Unlike the Home button, this
    // route does not ask the current page.
    Controller().NextPageClass = FStartNextClass;
    SelectCurrent(0);
}

void TfmMain::btnMenuClick()
{
    RunGuarded(this, [] {
        // The settings can be opened before any page has needed the driver, so it is created on
        // demand.
        if (!DriverExists())
            CreateDriver();
        TKestrel &drv = Driver();
        // The link is dropped first, so it is not held while the operator changes the connection
        // settings.
        drv.Disconnect();
        drv.ShowProperties();
    });
}

void TfmMain::SetNextEnabled(bool AEnable)
{
    if (btnNext->isEnabled() != AEnable)
        btnNext->setEnabled(AEnable);
}

void TfmMain::SetPrevEnabled(bool AEnable)
{
    if (btnPrev->isEnabled() != AEnable)
        btnPrev->setEnabled(AEnable);
}

void TfmMain::SetHomeEnabled(bool AEnable)
{
    btnHome->setEnabled(AEnable);
}

void TfmMain::SetSettingsEnabled(bool AEnable)
{
    btnMenu->setEnabled(AEnable);
}

bool TfmMain::IsNextEnabled() const
{
    return btnNext->isEnabled();
}

TParamPage *TfmMain::PageByClass(TParamPageClass AClass) const
{
    return FPages->PageByClass(AClass);
}

} // namespace morwen
