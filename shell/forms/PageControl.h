#pragma once
// A page control whose tabs wrap into several rows when they do not fit, so every tab stays
// visible without scroll arrows. The tab sheets are direct, unnamed children of the control.
// To assistive technology the rows are a page-tab list with one pressable page tab per caption.

#include <QStringList>
#include <QWidget>

class QScrollArea;
class QStackedLayout;
class TTabRows;

class TPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *Parent = nullptr);

    // A new, empty tab sheet at the end.
    QWidget *AddSheet(const QString &Caption);
    // A new tab sheet at the end that shows Content, scrolled when it does not fit.
    QScrollArea *AddScrollSheet(const QString &Caption, QWidget *Content);
    // A new, empty tab sheet at the end that may be given less height than its controls take
    // (they scroll up and down then), never less width. Its controls keep the stored names a
    // sheet of AddSheet gives them.
    QWidget *AddShrinkingSheet(const QString &Caption);
    int PageCount() const;
    QWidget *Sheet(int Index) const;
    QWidget *ActiveSheet() const;

    int ActivePageIndex() const;
    // Selects a tab without the change signals (as when restoring the stored tab).
    void SetActivePageIndex(int Index);

    QString TabText(int Index) const;
    void SetTabText(int Index, const QString &Text);
    // Screen rectangle of a tab, in this control's coordinates (for tests and tool tips).
    QRect TabRect(int Index) const;

Q_SIGNALS:
    // The user changes the tab: before and after the change.
    void Changing();
    void Changed(int Index);

private:
    friend class TTabRows;
    void userSelect(int Index);
    QWidget *addSheetWidget(QWidget *Sheet, const QString &Caption);

    TTabRows *FTabs;
    QStackedLayout *FStack;
};
