/*
 * Pairs a painted strip of wrapping tabs with a stacked layout of sheets; one index means the same
 * tab in the captions, the stack and the accessible children. Clicks, arrow keys and the
 * accessible press action all reach userSelect, which puts the change signals around
 * SetActivePageIndex; calling the latter directly stays silent. The strip's layoutFor is the one
 * source of tab geometry for painting, hit testing, height and accessible rectangles, so these
 * agree.
 */
#include "shell/forms/PageControl.h"

#include "shell/forms/ScrollSheet.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyleOptionTab>
#include <QVBoxLayout>

// Has no meta-object of its own, so Qt sees a plain QWidget by class name; the accessibility
// factory therefore recognises it by dynamic_cast.
class TTabRows : public QWidget
{
public:
    explicit TTabRows(TPageControl *Owner) : QWidget(Owner), FOwner(Owner)
    {
        setObjectName(QStringLiteral("qt_pagecontrol_tabs"));
        // The height follows the width (heightForWidth); the sheet below takes the rest.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Focus comes by the Tab key and not by a click, so choosing a tab with the mouse leaves
        // the focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

    QStringList Texts;
    // Stays -1 until addSheetWidget adds the first sheet; from then on it is a valid index into
    // Texts and equals the stack's current index.
    int Current = -1;

    // The size the style gives a tab of this text, as a tab bar computes it.
    QSize tabSize(const QString &text) const
    {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.text = text;
        opt.shape = QTabBar::RoundedNorth;
        const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
        const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
        // TextShowMnemonic keeps the "&" of a mnemonic out of the measured width.
        const QSize content(fontMetrics().size(Qt::TextShowMnemonic, text).width() + hframe,
                            fontMetrics().height() + vframe);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, content, this);
    }
    // The content height comes from font and style, not from the caption, so a sample letter
    // serves for every row, even before there is a tab.
    int rowHeight() const { return tabSize(QStringLiteral("X")).height(); }
    int tabWidth(int i) const { return tabSize(Texts.at(i)).width(); }

    // Tabs fill each row from the left; a tab that does not fit starts the next row.
    QList<QRect> layoutFor(int width) const
    {
        // With a width of 160, a row height of 24 and tabs of 80, 70 and 60: the first two start
        // at x 0 and 80, and the third would end at 210, so it goes to x 0, y 24.
        QList<QRect> rects;
        int x = 0, y = 0;
        const int h = rowHeight();
        for (int i = 0; i < Texts.size(); ++i) {
            // A tab wider than the strip is cut to the strip's width and so fills a row alone. The
            // inner qMax keeps a tab at least one pixel wide while the strip has no width yet.
            const int w = qMin(tabWidth(i), qMax(width, 1));
            // The test for x > 0 leaves the first tab of a row in place, so no empty row can
            // arise.
            if (x > 0 && x + w > width) {
                x = 0;
                y += h;
            }
            rects.append(QRect(x, y, w, h));
            x += w;
        }
        return rects;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const auto rects = layoutFor(width);
        // QRect::bottom() is the last pixel inside, hence the 1: a second row at y 24, 24 high,
        // has its bottom at 47 and needs 48. Without tabs one row stays reserved.
        return rects.isEmpty() ? rowHeight() : rects.last().bottom() + 1;
    }
    // The rows the tabs need come from heightForWidth, which the layout asks with the real width.
    // Hints from the current width would be taken from a sheet not laid out yet (a narrow default
    // width, so many rows) and would make the main window grow when a group is first shown.
    QSize sizeHint() const override { return QSize(200, rowHeight()); }
    QSize minimumSizeHint() const override { return QSize(60, rowHeight()); }

    void relayout() { updateGeometry(); update(); }
    // A click on the tab, or its press action.
    void press(int Index) { FOwner->userSelect(Index); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // A new width can change the number of rows. The layout is asked again just when the
        // height no longer matches, which also ends the exchange once it does.
        if (heightForWidth(width()) != height())
            updateGeometry();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto rects = layoutFor(width());
        for (int i = 0; i < rects.size(); ++i) {
            QStyleOptionTab opt;
            opt.initFrom(this);
            opt.rect = rects.at(i);
            opt.text = Texts.at(i);
            opt.shape = QTabBar::RoundedNorth;
            opt.position = QStyleOptionTab::Middle;
            // initFrom copies the whole strip's focus state into the option. It is taken off here
            // and given back below to the current tab alone, so one tab shows the focus.
            opt.state &= ~QStyle::State_HasFocus;
            if (i == Current) {
                opt.state |= QStyle::State_Selected;
                if (hasFocus())
                    opt.state |= QStyle::State_HasFocus;
            }
            style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, this);
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The rectangles do not overlap, so the first hit is the right one; a click in the blank
        // end of a row finds none and changes nothing.
        const auto rects = layoutFor(width());
        for (int i = 0; i < rects.size(); ++i)
            if (rects.at(i).contains(e->position().toPoint())) {
                press(i);
                return;
            }
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        // The arrows step by one tab and do not wrap round. At either end the key falls through to
        // QWidget, which leaves it to the parent.
        if (e->key() == Qt::Key_Left && Current > 0)
            FOwner->userSelect(Current - 1);
        else if (e->key() == Qt::Key_Right && Current + 1 < Texts.size())
            FOwner->userSelect(Current + 1);
        else
            QWidget::keyPressEvent(e);
    }

private:
    TPageControl *FOwner;
};

namespace {

// One tab of the rows, as a page tab that assistive technology can find by its caption and
// press.
class TTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TTabAccessible(TTabRows *Rows, int Index) : FRows(Rows), FIndex(Index) {}

    // The QPointer clears itself when the strip is destroyed, while this interface may still be
    // registered. text, state, rect and doAction check here before they touch the strip.
    bool isValid() const override { return FRows && FIndex < FRows->Texts.size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FRows.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text T) const override
    {
        if (!isValid() || (T != QAccessible::Name && T != QAccessible::Description))
            return {};
        // remove() works in place, so it runs on a copy and the strip's caption keeps its mnemonic
        // mark.
        return T == QAccessible::Name ? QString(FRows->Texts.at(FIndex)).remove(QLatin1Char('&')) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = FIndex == FRows->Current;
        // The keyboard focus belongs to the strip as a whole; it is reported for the current tab,
        // matching what paintEvent draws.
        s.focused = s.selected && FRows->hasFocus();
        s.invisible = !FRows->isVisible();
        return s;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Accessible rectangles are in screen coordinates, so the corner is mapped from the strip
        // while the size stays.
        const QRect r = FRows->layoutFor(FRows->width()).value(FIndex);
        return QRect(FRows->mapToGlobal(r.topLeft()), r.size());
    }
    void *interface_cast(QAccessible::InterfaceType T) override
    {
        return T == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &Name) override
    {
        // Takes the same path as a mouse click, so Changing and Changed are emitted here too.
        if (isValid() && Name == pressAction())
            FRows->press(FIndex);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TTabRows> FRows;
    int FIndex;
};

// The tab rows as a page-tab list whose children are the tabs.
class TTabRowsAccessible : public QAccessibleWidget
{
public:
    explicit TTabRowsAccessible(TTabRows *Rows) : QAccessibleWidget(Rows, QAccessible::PageTabList) {}
    ~TTabRowsAccessible() override
    {
        // child() registered these interfaces with QAccessible, which holds them until they are
        // deleted by id.
        for (QAccessible::Id id : std::as_const(FTabIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return rows()->Texts.size(); }
    QAccessibleInterface *child(int Index) const override
    {
        if (Index < 0 || Index >= childCount())
            return nullptr;
        // Interfaces are made on demand and in order, so a place in FTabIds equals the tab's
        // index: asking for child 2 first makes 0, 1 and 2. Later calls return the same objects,
        // which the pointer comparison in indexOfChild relies on.
        while (FTabIds.size() <= Index)
            FTabIds.append(QAccessible::registerAccessibleInterface(new TTabAccessible(rows(), int(FTabIds.size()))));
        return QAccessible::accessibleInterface(FTabIds.at(Index));
    }
    // A tab whose interface child() has not made yet cannot match, and looking for it does not
    // create one.
    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        for (int i = 0; i < FTabIds.size(); ++i)
            if (QAccessible::accessibleInterface(FTabIds.at(i)) == Child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int X, int Y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *tab = child(i); tab && tab->rect().contains(X, Y))
                return tab;
        return nullptr;
    }

private:
    TTabRows *rows() const { return static_cast<TTabRows *>(widget()); }
    // Mutable because the const child() fills it when first asked.
    mutable QList<QAccessible::Id> FTabIds;
};

// Qt offers objects of other classes to this factory as well; nullptr leaves those to the
// remaining factories or to Qt's own.
QAccessibleInterface *TabRowsAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *rows = dynamic_cast<TTabRows *>(Object))
        return new TTabRowsAccessible(rows);
    return nullptr;
}

} // namespace

TPageControl::TPageControl(QWidget *Parent) : QWidget(Parent)
{
    // A static local runs its initialiser once, so the factory is installed once for the process,
    // however many page controls are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TabRowsAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs = new TTabRows(this);
    layout->addWidget(FTabs);
    FStack = new QStackedLayout;
    // The stack layout is created without a parent; addLayout takes ownership of it. The stretch
    // of 1 gives it the spare height.
    layout->addLayout(FStack, 1);
}

QWidget *TPageControl::AddSheet(const QString &Caption)
{
    auto *sheet = new QWidget(this);
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    return addSheetWidget(sheet, Caption);
}

QScrollArea *TPageControl::AddScrollSheet(const QString &Caption, QWidget *Content)
{
    // A page larger than the window scrolls instead of forcing the window beyond the screen.
    // The viewport is one of Qt's inner widgets, so stored control names keep one empty
    // segment for the sheet.
    auto *sheet = new TScrollSheet(this, Content);
    sheet->setFrameShape(QFrame::NoFrame);
    addSheetWidget(sheet, Caption);
    return sheet;
}

// Gives the widget that holds a page's controls, whichever way the sheet was added: the scrolled
// widget, or the sheet itself when it does not scroll. An index out of range gives null.
QWidget *TPageControl::SheetContent(int Index) const
{
    QWidget *sheet = Sheet(Index);
    if (auto *scroll = dynamic_cast<TScrollSheet *>(sheet))
        return scroll->Content();
    if (auto *scroll = qobject_cast<QScrollArea *>(sheet); scroll && scroll->widget())
        return scroll->widget();
    return sheet;
}

namespace {

// Scrolls up and down only: as wide as its content at the least.
class TShrinkingSheet : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override
    {
        QSize size = QScrollArea::minimumSizeHint();
        // With the horizontal bar off, anything narrower would cut the content. The vertical bar
        // counts even while hidden: content of 300, a bar of 16 and no frame need 316. The height
        // keeps the scroll area's own small minimum.
        if (widget())
            size.setWidth(widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width()
                          + 2 * frameWidth());
        return size;
    }
};

} // namespace

QWidget *TPageControl::AddShrinkingSheet(const QString &Caption)
{
    auto *sheet = new TShrinkingSheet(this);
    sheet->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width and grow with it; otherwise it would keep its
    // own size.
    sheet->setWidgetResizable(true);
    sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(sheet);
    // One of the sheet's inner widgets, as its viewport is: no segment in the stored names.
    content->setObjectName(QStringLiteral("qt_sheet_content"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    sheet->setWidget(content);
    addSheetWidget(sheet, Caption);
    // The content is returned and not the scroll area, so callers put their controls into its
    // layout; Sheet() gives the scroll area.
    return content;
}

QWidget *TPageControl::addSheetWidget(QWidget *sheet, const QString &Caption)
{
    // Widget and caption are appended together, which keeps stack and strip index for index.
    FStack->addWidget(sheet);
    FTabs->Texts.append(Caption);
    if (FTabs->Current < 0)
        FTabs->Current = 0;
    // Adding a sheet leaves the selection alone: with tab 1 current, a new third sheet stays
    // hidden. Just the first sheet becomes current by being added.
    FStack->setCurrentIndex(FTabs->Current);
    FTabs->relayout();
    return sheet;
}

int TPageControl::PageCount() const { return FStack->count(); }
QWidget *TPageControl::Sheet(int Index) const { return FStack->widget(Index); }
QWidget *TPageControl::ActiveSheet() const { return FStack->currentWidget(); }
int TPageControl::ActivePageIndex() const { return FStack->count() ? FTabs->Current : -1; }

void TPageControl::SetActivePageIndex(int Index)
{
    if (Index < 0 || Index >= PageCount() || Index == FTabs->Current)
        return;
    FTabs->Current = Index;
    FStack->setCurrentIndex(Index);
    // Selecting does not move tabs, as layoutFor takes no account of Current, so a repaint is
    // enough.
    FTabs->update();
    // Sent after Current has changed, so a client that asks back reads the new state. With the
    // focus on the strip the focus itself moves to another tab; otherwise just the selection does.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(FTabs, FTabs->hasFocus() ? QAccessible::Focus : QAccessible::Selection);
        event.setChild(Index);
        QAccessible::updateAccessibility(&event);
    }
}

QString TPageControl::TabText(int Index) const { return FTabs->Texts.value(Index); }

void TPageControl::SetTabText(int Index, const QString &Text)
{
    if (Index < 0 || Index >= FTabs->Texts.size())
        return;
    FTabs->Texts[Index] = Text;
    // A longer or shorter caption can move the following tabs to other rows, so the height is
    // asked for again too.
    FTabs->relayout();
}

QRect TPageControl::TabRect(int Index) const
{
    const auto rects = FTabs->layoutFor(FTabs->width());
    if (Index < 0 || Index >= rects.size())
        return {};
    // layoutFor counts from the strip's corner; adding the strip's position turns that into this
    // control's coordinates.
    return rects.at(Index).translated(FTabs->pos());
}

void TPageControl::userSelect(int Index)
{
    // Choosing the current tab again emits neither signal. During Changing, ActiveSheet() is still
    // the old sheet; by Changed it is the new one.
    if (Index == FTabs->Current)
        return;
    Q_EMIT Changing();
    SetActivePageIndex(Index);
    Q_EMIT Changed(Index);
}
