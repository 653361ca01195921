/*
 * Runs the main window: a list of page groups on the left, the chosen group beside it and a panel
 * with the last request's result below. The constructor builds the frame and selects the language;
 * FinishCreation, at once or after the first paint, adds the pages, initialises them and restores
 * the stored state. Choosing a list row leads through ListBoxClick to ShowPage, which keeps FPage
 * as the one group shown. Requests report their start and end to PagesChanged, which fills the
 * panel. The destructor saves the state before it frees pages and driver.
 */
#include "shell/main/fmuMain.h"

#include "common/VersionInfo.h"
#include "common/widgets/MessageBoxes.h"
#include "common/widgets/SettingsNotice.h"
#include "shell/core/ComPort.h"
#include "shell/core/FieldNumbers.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/ParamsStore.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/untControlParams.h"
#include "shell/forms/untRequest.h"
#include "shell/forms/untTranslate.h"
#include "shell/main/fmuAbout.h"
#include "shell/main/PasswordEdit.h"
#include "shell/main/Splitter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kListItemHeight = 22;
constexpr QSize kDesignSize(745, 510);
constexpr qreal kDesignFontHeight = 13;
// Limits dragging only; SetListWidth applies its own bounds, which follow the window's width.
constexpr int kMaxSplitterListWidth = 200;

// Milliseconds on a monotonic clock, wrapping like a 32-bit tick count.
quint32 TickCount()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    // Unsigned subtraction of two counts stays right across one wrap: from 4294967290 to 10 gives
    // 16 ms.
    return quint32(clock.elapsed());
}

QPixmap HeaderPicture()
{
    QPixmap pixmap(120, 41);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(pixmap.rect().adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Kestrel"));
    return pixmap;
}

QLineEdit *AddStatusField(QGridLayout *Grid, QWidget *Parent, const char *Name, const QString &Caption, int Row,
                          int Column)
{
    auto *label = new QLabel(Caption, Parent);
    // Skips the three-letter prefix of Name, so "edtResult" gets a label named "lblResult". Name
    // must have at least three characters.
    label->setObjectName(QStringLiteral("lbl") + QLatin1String(Name + 3));
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setReadOnly(true);
    label->setBuddy(edit);
    Grid->addWidget(label, Row, Column);
    Grid->addWidget(edit, Row, Column + 1);
    return edit;
}

// A frame's bytes as hex text ("10 1E 00"), or, when that is longer than the field holds, its
// first whole bytes and how many there were: the field would cut it silently.
QString FrameText(const QString &Hex, int MaxLength)
{
    if (Hex.size() <= MaxLength)
        return Hex;
    // A byte takes two digits and a space, except that the last has no space: "10 1E 00" is 8
    // characters, and (8 + 1) / 3 gives 3.
    const QString mark = QStringLiteral(" … ") + Translate("всего байт: %1").arg((Hex.size() + 1) / 3);
    // Room for whole bytes beside the mark. For 20000 bytes, a limit of 32767 and a mark of 20
    // characters this gives 10916 bytes, or 32747 characters, and the result fills the field
    // exactly. If the mark alone is too long, no bytes are kept.
    const qsizetype bytes = qMax<qsizetype>(0, (MaxLength - mark.size() + 1) / 3);
    return Hex.left(qMax<qsizetype>(0, bytes * 3 - 1)) + mark;
}

// The main window is a dialog class for Qt, but a plain application window to assistive
// technology.
QAccessibleInterface *MainWindowAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *window = qobject_cast<TfmMain *>(Object))
        return new QAccessibleWidget(window, QAccessible::Window);
    // Null leaves other objects to the remaining factories and Qt's own defaults.
    return nullptr;
}

// Ok tells a stored 0 from a missing or non-numeric entry, both of which return 0 with Ok false;
// callers then keep the value they had.
int ReadInt(QSettings &Registry, const char *Name, bool *Ok)
{
    *Ok = false;
    if (!Registry.contains(QLatin1String(Name)))
        return 0;
    return Registry.value(QLatin1String(Name)).toInt(Ok);
}

} // namespace

// Optional hook, shared by all windows of the class, that runs between the pages' initialisation
// and the restoring of stored values.
std::function<void()> TfmMain::BeforeLoadParams;

TfmMain::TfmMain(QWidget *AOwner, TCreation Creation) : TBaseForm(AOwner, Qt::Window)
{
    // A static initialiser runs once per process, so a second window does not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MainWindowAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    SetDialogKeys(false);
    CreateControls();
    try {
        BindTranslationDomain();
        // The language has to be in use before TranslateComponent replaces the source texts that
        // CreateControls set.
        UseLanguage(GetLanguage());
        LoadQtTranslations(GetLanguage());
        TranslateComponent(this);
        // Shown before LoadParams, the window opens where it was closed all the same.
        if (Creation == CreateWindowFirst)
            if (auto registry = OpenParamsKey(false))
                RestoreWindowGeometry(*registry);
    } catch (...) {
        // The window opens all the same; the remaining steps are skipped.
        FCreationDone = true;
        HandleException(this, std::current_exception());
    }
    if (Creation == CreateWhole)
        FinishCreation();
}

void TfmMain::FinishCreation()
{
    // Settings files skipped at start (the language file, the stored controls, the driver's)
    // and later are told once the start is done, not in the middle of it.
    TellSkippedSettingsFiles(this, GetRes("Внимание"), GetRes);
    if (FCreationDone)
        return;
    // Set before the work rather than after it, so a second call cannot build the pages twice, not
    // even when the first one failed halfway.
    FCreationDone = true;
    try {
        // Needed before CreatePages, which passes this object to every group and page as owner.
        FPages = std::make_unique<TPages>();
        PageNotifier()->OnChange = [this](TPageNotifier *Sender, TChangeType ChangeType) {
            PagesChanged(Sender, ChangeType);
        };
        CreatePages();
        InitializePages();
        if (BeforeLoadParams)
            BeforeLoadParams();
        // Comes after the pages exist, since the stored group and tab are checked against the
        // actual counts, and after Initialize, so that stored values are applied on top of the
        // initial ones.
        LoadParams();
        edtPassword->OnPasteCheck = [this](const QString &Text) { CheckPasswordPaste(Text); };
        // Reads the translated title before UpdateCaption replaces it with the longer one holding
        // version and connection.
        SetApplicationTitle(windowTitle() + QLatin1Char(' ') + QStringLiteral("Kestrel"));
        UpdateCaption();
        UpdateLanguage();
        // If this changes the text, textChanged runs edtPasswordChange, which writes the same
        // number back to the driver.
        edtPassword->setText(QString::number(Driver().Password.value()));
    } catch (...) {
        // The window stays open; the remaining steps are skipped.
        HandleException(this, std::current_exception());
    }
}

TfmMain::~TfmMain()
{
    // Saving comes first, while the controls and pages still exist. No exception may leave a
    // destructor, so a failed save is dropped.
    try {
        SaveParams();
    } catch (...) {
    }
    // The callback holds this window's pointer, so it is cleared before the pages go; a late
    // notification would otherwise reach a window being destroyed.
    if (PageNotifier()->OnChange)
        PageNotifier()->OnChange = nullptr;
    // FPage points into the pages that the next line frees. The driver goes after them.
    FPage = nullptr;
    FPages.reset();
    try {
        FreeDriver();
    } catch (...) {
        // A worker still holds the driver: it goes with the program.
    }
}

// Creates the fixed frame without any page. Texts are source texts here, for the constructor to
// translate afterwards, and every control has a Qt parent that frees it.
void TfmMain::CreateControls()
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(N_("Тест драйвера"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    root->setMenuBar(MainMenu);
    miFile = MainMenu->addMenu(N_("Файл"));
    miFile->setObjectName(QStringLiteral("miFile"));
    miShowProperties = miFile->addAction(N_("Свойства драйвера..."));
    miShowProperties->setObjectName(QStringLiteral("miShowProperties"));
    miFile->addSeparator();
    miExit = miFile->addAction(N_("В&ыход"));
    miExit->setObjectName(QStringLiteral("miExit"));
    miLanguage = MainMenu->addMenu(N_("Язык"));
    miLanguage->setObjectName(QStringLiteral("miLanguage"));
    miRussian = miLanguage->addAction(N_("Русский"));
    miRussian->setObjectName(QStringLiteral("miRussian"));
    miRussian->setCheckable(true);
    miRussian->setChecked(true);
    miEnglish = miLanguage->addAction(QStringLiteral("English"));
    miEnglish->setObjectName(QStringLiteral("miEnglish"));
    miEnglish->setCheckable(true);
    miHelp = MainMenu->addMenu(N_("Справка"));
    miHelp->setObjectName(QStringLiteral("miHelp"));
    miAbout = miHelp->addAction(N_("О программе..."));
    miAbout->setObjectName(QStringLiteral("miAbout"));

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(41);
    pnlTop->setAutoFillBackground(true);
    QPalette topPalette = pnlTop->palette();
    topPalette.setColor(QPalette::Window, QColor(0, 124, 176));
    pnlTop->setPalette(topPalette);
    auto *topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *imgLogo = new QLabel(pnlTop);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(HeaderPicture());
    topLayout->addStretch(1);
    topLayout->addWidget(imgLogo);
    root->addWidget(pnlTop);

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QHBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    ListBox = new QListWidget(pnlMain);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mainLayout->addWidget(ListBox);
    Splitter = new TSplitter(ListBox, pnlMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->MinSize = 60;
    // Both hooks are set, so a drag is first refused above the splitter's limit, and an accepted
    // width then goes through SetListWidth and its bounds instead of being set directly.
    Splitter->OnCanResize = [this](int NewSize) { return SplitterCanResize(NewSize); };
    Splitter->OnMoved = [this](int NewSize) { SetListWidth(NewSize); };
    mainLayout->addWidget(Splitter);
    pnlSite = new QWidget(pnlMain);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    auto *siteLayout = new QVBoxLayout(pnlSite);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(pnlSite, 1);
    root->addWidget(pnlMain, 1);
    SetListWidth(165);

    pnlInfo = new QFrame(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setFrameShape(QFrame::StyledPanel);
    pnlInfo->setFixedHeight(86);
    auto *grid = new QGridLayout(pnlInfo);
    grid->setContentsMargins(6, 4, 6, 4);
    edtResult = AddStatusField(grid, pnlInfo, "edtResult", N_("Результат:"), 0, 0);
    // AddStatusField put the edit in one cell; adding it again moves it so that it spans columns 1
    // to 5. The time, operator and password captions therefore start at column 6.
    grid->addWidget(edtResult, 0, 1, 1, 5);
    edtInput = AddStatusField(grid, pnlInfo, "edtInput", N_("Передано:"), 1, 0);
    grid->addWidget(edtInput, 1, 1, 1, 5);
    edtOutput = AddStatusField(grid, pnlInfo, "edtOutput", N_("Принято:"), 2, 0);
    grid->addWidget(edtOutput, 2, 1, 1, 5);
    edtTime = AddStatusField(grid, pnlInfo, "edtTime", N_("Время:"), 0, 6);
    edtOperator = AddStatusField(grid, pnlInfo, "edtOperator", N_("Оператор:"), 1, 6);

    auto *lblPassword = new QLabel(N_("Пароль:"), pnlInfo);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new TPasswordEdit(pnlInfo);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setMaxLength(100);
    edtPassword->setEchoMode(QLineEdit::Password);
    SetTag(edtPassword, TagNotStored);
    lblPassword->setBuddy(edtPassword);
    grid->addWidget(lblPassword, 2, 6);
    grid->addWidget(edtPassword, 2, 7);

    btnProperties = new QPushButton(N_("Настройка свойств"), pnlInfo);
    btnProperties->setObjectName(QStringLiteral("btnProperties"));
    btnClose = new QPushButton(N_("Закрыть"), pnlInfo);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // In a dialog, Enter pressed in a field would otherwise click one of these buttons.
    for (QPushButton *b : {btnProperties, btnClose})
        b->setAutoDefault(false);
    grid->addWidget(btnProperties, 0, 8);
    grid->addWidget(btnClose, 1, 8);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(7, 1);
    root->addWidget(pnlInfo);

    // Any change of the current entry (click, arrow keys, typing) shows its group, so the
    // group stored at exit is the one the user saw.
    connectHandler(ListBox, &QListWidget::currentRowChanged, this, &TfmMain::ListBoxClick);
    connectHandler(btnProperties, &QPushButton::clicked, this, &TfmMain::btnPropertiesClick);
    connectHandler(miShowProperties, &QAction::triggered, this, &TfmMain::miShowPropertiesClick);
    connectHandler(btnClose, &QPushButton::clicked, this, &TfmMain::btnCloseClick);
    connectHandler(miExit, &QAction::triggered, this, &TfmMain::btnCloseClick);
    connectHandler(miAbout, &QAction::triggered, this, &TfmMain::btnAboutClick);
    connectHandler(miRussian, &QAction::triggered, this, &TfmMain::miRussianClick);
    connectHandler(miEnglish, &QAction::triggered, this, &TfmMain::miEnglishClick);
    // Fires for setText from the program as well as for typing, so every change of the field
    // reaches the driver.
    connectHandler(edtPassword, &QLineEdit::textChanged, this, &TfmMain::edtPasswordChange);
    connectHandler(edtPassword, &TPasswordEdit::Exit, this, &TfmMain::edtPasswordExit);

    resize(StartSize());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

QSize TfmMain::StartSize()
{
    // Forms drawn in pixels grow with the font, as on a screen with larger fonts.
    const qreal scale = qMax<qreal>(1.0, QFontMetricsF(QApplication::font()).height() / kDesignFontHeight);
    // A font 19.5 high gives a scale of 1.5 and a window of 1118 by 765. Fonts lower than the
    // design height keep the scale at 1.
    return QSize(qRound(kDesignSize.width() * scale), qRound(kDesignSize.height() * scale));
}

TfmTabbedPage *TfmMain::AddTabbedPage(const QString &Caption)
{
    auto *group = new TfmTabbedPage(this);
    // Further forms of one class are named after the first one, "_" and a running number.
    if (FGroupCount > 0)
        group->setObjectName(group->objectName() + QLatin1Char('_') + QString::number(FGroupCount));
    ++FGroupCount;
    TranslateComponent(group);
    group->SetOwner(FPages.get());
    // Makes the group a child of the site panel instead of a window of its own; it stays hidden
    // until ShowPage picks it.
    group->setParent(pnlSite);
    pnlSite->layout()->addWidget(group);
    group->hide();

    // The number is the row plus one, padded to two digits: with four entries present the next one
    // starts "  05. ".
    auto *item = new QListWidgetItem(QStringLiteral("  %1. %2").arg(ListBox->count() + 1, 2, 10, QLatin1Char('0')).arg(Caption));
    item->setSizeHint(QSize(0, kListItemHeight));
    // The entry carries its group as a QObject pointer, which GroupPage reads back and casts; the
    // list and the groups need no second index.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(group)));
    ListBox->addItem(item);
    return group;
}

void TfmMain::AddTabItem(TfmTabbedPage *Group, TPage *Page)
{
    if (Page->objectName().isEmpty()) {
        // The form name: the class name without its leading "T".
        QString name = QString::fromLatin1(Page->metaObject()->className());
        if (name.startsWith(QLatin1Char('T')))
            name.remove(0, 1);
        // TfmReboot becomes "fmReboot". A name the page gave itself is left as it is.
        Page->setObjectName(name);
    }
    // The stored language was selected in the first creation step.
    TranslateComponent(Page);
    Page->SetOwner(FPages.get());
    // Visible with its sheet, not shown on its own: showing it would lay it out now, in a
    // group that may never be opened.
    Group->PageControl->AddScrollSheet(Page->windowTitle(), Page);
}

TfmTabbedPage *TfmMain::GroupPage(int Index) const
{
    // item returns null for row -1 or a row past the end, so callers get null when nothing is
    // selected.
    QListWidgetItem *item = ListBox->item(Index);
    return item ? qobject_cast<TfmTabbedPage *>(item->data(Qt::UserRole).value<QObject *>()) : nullptr;
}

void TfmMain::InitializePages()
{
    for (int i = 0; i < FPages->Count(); ++i)
        FPages->GetItem(i)->Initialize();
}

void TfmMain::LoadParams()
{
    ResetComboBoxes(this);
    int pageIndex = 0;
    int tabIndex = 0;
    if (auto registry = OpenParamsKey(false)) {
        LoadControlParams(QStringLiteral("fmMain"), this, *registry);
        bool ok = false;
        int value = ReadInt(*registry, "PageIndex", &ok);
        // A row outside the list falls back to the first group. The tab is only taken over here,
        // because its limit depends on the group chosen and is checked below.
        if (ok)
            pageIndex = value < 0 || value >= ListBox->count() ? 0 : value;
        value = ReadInt(*registry, "TabIndex", &ok);
        if (ok)
            tabIndex = value;
        RestoreWindowGeometry(*registry);
    }
    // From here on what is saved at exit is what was read, plus the user's changes.
    FParamsLoaded = true;
    // The stored tab is selected before its group is shown, so the page that appears is the
    // one whose UpdatePage runs.
    if (TfmTabbedPage *group = GroupPage(pageIndex)) {
        if (tabIndex >= 0 && tabIndex < group->PageControl->PageCount())
            group->PageControl->SetActivePageIndex(tabIndex);
        // A change of row already runs ListBoxClick and shows the group. If the row was current
        // before, no signal comes and the direct ShowPage call below does it; after a signal that
        // call returns at once.
        ListBox->setCurrentRow(pageIndex);
        ShowPage(group);
    }
}

void TfmMain::RestoreWindowGeometry(QSettings &Registry)
{
    bool ok = false;
    int value = 0;
    QSize size = this->size();
    QPoint pos = this->pos();
    if (value = ReadInt(Registry, "MPWidth", &ok); ok)
        size.setWidth(value);
    // The key must be spelled as SaveParams writes it, or the stored height is no longer found.
    // Each of the four values is optional, and a missing one keeps the window's present value.
    if (value = ReadInt(Registry, "MPHeigth", &ok); ok)
        size.setHeight(value);
    if (value = ReadInt(Registry, "MPTop", &ok); ok)
        pos.setY(value);
    if (value = ReadInt(Registry, "MPLeft", &ok); ok)
        pos.setX(value);
    resize(size.expandedTo(minimumSizeHint()));
    move(pos);
}

void TfmMain::SaveParams()
{
    // After a failed or unfinished start the controls hold defaults, and saving them would
    // overwrite the user's stored values.
    if (!FParamsLoaded)
        return;
    auto registry = OpenParamsKey(true);
    if (!registry)
        return;
    SaveControlParams(QStringLiteral("fmMain"), this, *registry);
    registry->setValue(QStringLiteral("PageIndex"), ListBox->currentRow());
    registry->setValue(QStringLiteral("TabIndex"), GetTabIndex());
    registry->setValue(QStringLiteral("MPWidth"), width());
    registry->setValue(QStringLiteral("MPHeigth"), height());
    registry->setValue(QStringLiteral("MPTop"), y());
    registry->setValue(QStringLiteral("MPLeft"), x());
    registry->sync();
}

void TfmMain::ShowPage(TPage *Page)
{
    if (Page == FPage)
        return;
    // The old page hands over its values before the new one is refreshed. If this throws, nothing
    // has changed yet and the old page stays the current one.
    if (FPage)
        FPage->UpdateObject();
    if (Page) {
        Page->setVisible(true);
        Page->UpdatePage();
    }
    if (FPage)
        FPage->hide();
    FPage = Page;
    UpdateListBox();
}

void TfmMain::UpdateListBox()
{
    if (!FPage)
        return;
    // A window 745 wide and a page needing 500 leave the list at most 225. The lower limit wins
    // when less is left, which also keeps the bounds of qBound in order.
    FListMaxWidth = qMax(width() - FPage->minimumWidth() - 20, FListMinWidth);
    // Applies the new limit to the present width: a narrower window can shrink the list, but a
    // wider one does not grow it back.
    SetListWidth(ListBox->width());
}

void TfmMain::SetListWidth(int Width)
{
    ListBox->setFixedWidth(qBound(FListMinWidth, Width, FListMaxWidth));
}

bool TfmMain::SplitterCanResize(int NewSize) const { return NewSize <= kMaxSplitterListWidth; }

int TfmMain::GetTabIndex() const
{
    TfmTabbedPage *group = GroupPage(ListBox->currentRow());
    if (!group || group->PageControl->PageCount() == 0)
        return 0;
    return group->PageControl->ActivePageIndex();
}

void TfmMain::SetTab(int Value)
{
    TfmTabbedPage *group = GroupPage(ListBox->currentRow());
    if (group && Value >= 0 && Value < group->PageControl->PageCount())
        group->PageControl->SetActivePageIndex(Value);
}

QString TfmMain::GetDefCaption() const
{
    // The pointer size gives the build's width: 8 bytes read as "(64-bit)".
    return Translate("Тест драйвера") + QLatin1Char(' ') + QStringLiteral("Kestrel") + QLatin1Char(' ') +
           GetFileVersionInfoStr() + QStringLiteral(" (%1-bit)").arg(int(sizeof(void *) * 8));
}

void TfmMain::UpdateCaption()
{
    TDriver &driver = Driver();
    QString caption = GetDefCaption();
    // Types 1 and 2 share one form; a type not listed below leaves the caption without a
    // connection part.
    const int connectionType = driver.ConnectionType;
    switch (connectionType) {
    case 0:
        caption += QStringLiteral(" [Serial: COM%1 Baudrate %2]")
                       .arg(driver.ComNumber.value())
                       .arg(IntToBaudRate(driver.BaudRate));
        break;
    case 1:
    case 2:
        caption += QStringLiteral(" [DCOM:%1 COM%2 Baudrate %3]")
                       .arg(driver.ComputerName.value())
                       .arg(driver.ComNumber.value())
                       .arg(IntToBaudRate(driver.BaudRate));
        break;
    case 6:
        caption += QStringLiteral(" [TCP: %1: %2]").arg(driver.IPAddress.value()).arg(driver.TCPPort.value());
        break;
    default:
        break;
    }
    setWindowTitle(caption);
}

void TfmMain::UpdateLanguage()
{
    const bool english = GetLanguage() == QLatin1String("EN");
    miEnglish->setChecked(english);
    miRussian->setChecked(!english);
}

void TfmMain::PagesChanged(TPageNotifier *Sender, TChangeType ChangeType)
{
    try {
        const QObject *source = Sender ? Sender->Source() : nullptr;
        if (ChangeType == ctStart) {
            FTickCount = TickCount();
            FStarts[source].append(FTickCount);
            edtInput->clear();
            edtOutput->clear();
            edtResult->clear();
            edtTime->clear();
            edtOperator->clear();
            // Paint the cleared panel now, but handle no input: a queued click must not
            // start a second request inside this one.
            pnlInfo->repaint();
        } else {
            TDriver &driver = Driver();
            const auto lock = driver.Lock(); // one call's outputs, not a worker's mixed in
            const int code = driver.ResultCode;
            const QString description = driver.ResultCodeDescription;
            // Each from its start: a description's "(code)" and a frame's command byte come first.
            ShowFieldText(edtInput, FrameText(driver.ECRInput, edtInput->maxLength()));
            ShowFieldText(edtOutput, FrameText(driver.ECROutput, edtOutput->maxLength()));
            ShowFieldText(edtResult, QStringLiteral("(%1) %2").arg(code).arg(description));
            // The request's own start: one run inside another's loop has its own.
            quint32 start = FTickCount;
            // Starts are stacked per source. If a source starts at 1000 and again at 1400, an end
            // at 1500 takes 1400 and shows 100, and an end at 2000 takes 1000 and shows 1000.
            // Erasing an emptied list keeps takeLast from meeting an empty one; an end without a
            // recorded start uses the latest tick count.
            if (auto starts = FStarts.find(source); starts != FStarts.end()) {
                start = starts->takeLast();
                if (starts->isEmpty())
                    FStarts.erase(starts);
            }
            edtTime->setText(QString::number(quint32(TickCount() - start)) + QLatin1Char(' ') + GetRes("мс"));
            edtOperator->setText(QString::number(driver.OperatorNumber.value()));
            // The request may have changed the connection settings that the title shows.
            UpdateCaption();
        }
    } catch (...) {
        // A broken driver must never stop a page's final step.
    }
}

void TfmMain::closeEvent(QCloseEvent *Event)
{
    // A page's long loop runs inside this window's message handling: closing now would free
    // the pages under it, so the loops are asked to stop and the window closes once they have.
    if (TLongLoop::Running()) {
        Event->ignore();
        TLongLoop::StopAll();
        // Repeated attempts to close while a loop is stopping register only one callback.
        if (!FCloseWaiting) {
            FCloseWaiting = true;
            // The window may be gone by the time the loops end, hence the QPointer. The zero timer
            // lets the loop's own calls return before the window closes.
            TLongLoop::WhenDone([window = QPointer<TfmMain>(this)] {
                if (window)
                    QTimer::singleShot(0, window, [window] {
                        // Cleared before close, so that a loop started in the meantime can make
                        // the window wait again.
                        window->FCloseWaiting = false;
                        window->close();
                    });
            });
        }
        return;
    }
    TBaseForm::closeEvent(Event);
}

void TfmMain::resizeEvent(QResizeEvent *Event)
{
    TBaseForm::resizeEvent(Event);
    // Does nothing until a page is shown, so resizing during construction is harmless to the list
    // width.
    UpdateListBox();
}

void TfmMain::ListBoxClick()
{
    if (TfmTabbedPage *group = GroupPage(ListBox->currentRow()))
        ShowPage(group);
}

void TfmMain::btnPropertiesClick()
{
    TDriver &driver = Driver();
    driver.ShowProperties();
    // The dialog may have changed the password and other properties, so the field and the current
    // page are read again.
    edtPassword->setText(QString::number(driver.Password.value()));
    if (FPage)
        FPage->UpdatePage();
}

void TfmMain::miShowPropertiesClick() { Driver().ShowProperties(); }

void TfmMain::btnCloseClick() { close(); }

void TfmMain::btnAboutClick() { ShowAboutBox(); }

void TfmMain::ShowAboutBox()
{
    TfmAbout about(this);
    ExecModal(about);
}

void TfmMain::miRussianClick() { ChooseLanguage(QStringLiteral("RU")); }

void TfmMain::miEnglishClick() { ChooseLanguage(QStringLiteral("EN")); }

void TfmMain::ChooseLanguage(const QString &Code)
{
    const bool toEnglish = Code == QLatin1String("EN");
    // The item chosen has toggled itself; the other one still marks the language before.
    const bool wasEnglish = toEnglish ? !miRussian->isChecked() : miEnglish->isChecked();
    const QString notStored = SetLanguage(Code);
    // With English in use and Russian clicked, miEnglish is still checked, so wasEnglish is true
    // and a failed store puts the mark back on English. Both marks are set each time, since
    // clicking the checked item unchecks it; setChecked emits no triggered signal, so this does
    // not call itself.
    const bool english = notStored.isEmpty() ? toEnglish : wasEnglish;
    miEnglish->setChecked(english);
    miRussian->setChecked(!english);
    // Thrown only after the marks are right again, as nothing below would run.
    if (!notStored.isEmpty())
        throw UserError(notStored);
    ShowRestartMessage();
}

void TfmMain::ShowRestartMessage()
{
    ShowMessage(this, GetRes("Внимание"), GetRes("Для измения языка необходимо перезапустить приложение"),
                QMessageBox::Information);
}

void TfmMain::edtPasswordChange()
{
    const int value = IntOf(edtPassword);
    Driver().Password = value;
}

// Shows the number the driver holds once the field is left, so text such as "0030" standing for 30
// is replaced by "30".
void TfmMain::edtPasswordExit() { edtPassword->setText(QString::number(Driver().Password.value())); }

void TfmMain::CheckPasswordPaste(const QString &Text)
{
    // Bounds the length before the text is parsed: 1024 characters go on to FieldInt, 1025 are
    // refused here.
    if (Text.size() > 1024)
        throw UserError(GetRes("Некорректное значение в поле ") + QStringLiteral("\"Password\""));
    // The result is dropped; the call matters only for the exception that refuses the paste.
    FieldInt(Text, FieldName(edtPassword));
}
