#include "shell/forms/PageControl.h"

#include <QScrollArea>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOptionTab>
#include <QVBoxLayout>

class TTabRows : public QWidget
{
public:
    explicit TTabRows(TPageControl *Owner) : QWidget(Owner), FOwner(Owner)
    {
        setObjectName(QStringLiteral("qt_pagecontrol_tabs"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFocusPolicy(Qt::TabFocus);
    }

    QStringList Texts;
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
        const QSize content(fontMetrics().size(Qt::TextShowMnemonic, text).width() + hframe,
                            fontMetrics().height() + vframe);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, content, this);
    }
    int rowHeight() const { return tabSize(QStringLiteral("X")).height(); }
    int tabWidth(int i) const { return tabSize(Texts.at(i)).width(); }

    // Tabs fill each row from the left; a tab that does not fit starts the next row.
    QList<QRect> layoutFor(int width) const
    {
        QList<QRect> rects;
        int x = 0, y = 0;
        const int h = rowHeight();
        for (int i = 0; i < Texts.size(); ++i) {
            const int w = qMin(tabWidth(i), qMax(width, 1));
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
        return rects.isEmpty() ? rowHeight() : rects.last().bottom() + 1;
    }
    QSize sizeHint() const override { return QSize(200, heightForWidth(qMax(width(), 200))); }
    QSize minimumSizeHint() const override { return QSize(60, heightForWidth(qMax(width(), 60))); }

    void relayout() { updateGeometry(); update(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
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
        const auto rects = layoutFor(width());
        for (int i = 0; i < rects.size(); ++i)
            if (rects.at(i).contains(e->position().toPoint())) {
                FOwner->userSelect(i);
                return;
            }
    }

    void keyPressEvent(QKeyEvent *e) override
    {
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

TPageControl::TPageControl(QWidget *Parent) : QWidget(Parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs = new TTabRows(this);
    layout->addWidget(FTabs);
    FStack = new QStackedLayout;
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
    auto *sheet = new QScrollArea(this);
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setWidgetResizable(true);
    sheet->setWidget(Content);
    addSheetWidget(sheet, Caption);
    return sheet;
}

QWidget *TPageControl::addSheetWidget(QWidget *sheet, const QString &Caption)
{
    FStack->addWidget(sheet);
    FTabs->Texts.append(Caption);
    if (FTabs->Current < 0)
        FTabs->Current = 0;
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
    FTabs->update();
}

QString TPageControl::TabText(int Index) const { return FTabs->Texts.value(Index); }

void TPageControl::SetTabText(int Index, const QString &Text)
{
    if (Index < 0 || Index >= FTabs->Texts.size())
        return;
    FTabs->Texts[Index] = Text;
    FTabs->relayout();
}

QRect TPageControl::TabRect(int Index) const
{
    const auto rects = FTabs->layoutFor(FTabs->width());
    if (Index < 0 || Index >= rects.size())
        return {};
    return rects.at(Index).translated(FTabs->pos());
}

void TPageControl::userSelect(int Index)
{
    if (Index == FTabs->Current)
        return;
    Q_EMIT Changing();
    SetActivePageIndex(Index);
    Q_EMIT Changed(Index);
}
