#pragma once
// What an item view cuts off at its present size: each column that ends past the view's
// visible width, and, for a plain list, each entry wider than the list. What a tab sheet cuts
// off: each control out of the sheet's view or lower than it needs. Read after the view or the
// sheet is shown and laid out; filled views are measured as filled.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringList>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

inline QStringList ViewCuts(const QAbstractItemView *View, const QString &Where)
{
    QStringList cuts;
    const int visible = View->viewport()->width();
    const QHeaderView *header = nullptr;
    if (auto *tree = qobject_cast<const QTreeView *>(View))
        header = tree->header();
    else if (auto *table = qobject_cast<const QTableView *>(View))
        header = table->horizontalHeader();
    if (header && !header->isHidden()) {
        // Measured from the first column, wherever the view is scrolled to.
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const int end = header->sectionPosition(i) + header->sectionSize(i);
            if (end > visible)
                cuts << QStringLiteral("%1: column %2 of %3 ends at %4 px of %5")
                            .arg(Where, View->model()->headerData(i, Qt::Horizontal).toString(), View->objectName())
                            .arg(end)
                            .arg(visible);
        }
    } else if (auto *list = qobject_cast<const QListView *>(View); list && list->viewMode() == QListView::ListMode) {
        for (int row = 0; row < View->model()->rowCount(View->rootIndex()); ++row) {
            const QModelIndex index = View->model()->index(row, list->modelColumn(), View->rootIndex());
            const int need = View->sizeHintForIndex(index).width();
            if (need > visible)
                cuts << QStringLiteral("%1: \"%2\" of %3 needs %4 px of %5")
                            .arg(Where, index.data().toString(), View->objectName())
                            .arg(need)
                            .arg(visible);
        }
    }
    return cuts;
}

// Each control of a tab sheet (its rows: labels, buttons, inputs, memos, lists, group boxes) that
// ends outside the part of the sheet in view, scrolled away or clipped at its edge, or that is
// given less height or width than it needs; a sheet that has to scroll at all.
inline QStringList SheetCuts(QWidget *Sheet, const QString &Where)
{
    QWidget *area = Sheet;
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(Sheet))
        area = scroll->viewport();
    const auto isControl = [Sheet](const QWidget *W) {
        // A control's own parts (a spin box's edit, a list's viewport) go with it.
        for (const QWidget *p = W->parentWidget(); p && p != Sheet; p = p->parentWidget())
            if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
                || (qobject_cast<const QAbstractScrollArea *>(p) && !qobject_cast<const QScrollArea *>(p)))
                return false;
        return qobject_cast<const QLabel *>(W) || qobject_cast<const QAbstractButton *>(W)
               || qobject_cast<const QLineEdit *>(W) || qobject_cast<const QComboBox *>(W)
               || qobject_cast<const QAbstractSpinBox *>(W) || qobject_cast<const QGroupBox *>(W)
               || (qobject_cast<const QAbstractScrollArea *>(W) && !qobject_cast<const QScrollArea *>(W));
    };
    const auto name = [](const QWidget *W) {
        if (auto *label = qobject_cast<const QLabel *>(W); label && W->objectName().isEmpty())
            return QStringLiteral("\"%1\"").arg(label->text());
        if (auto *button = qobject_cast<const QAbstractButton *>(W))
            return QStringLiteral("%1 \"%2\"").arg(W->objectName(), button->text());
        return W->objectName();
    };
    QStringList cuts;
    const QRect visible = area->rect();
    if (auto *scroll = qobject_cast<QScrollArea *>(Sheet); scroll && scroll->widget()) {
        const QSize content = scroll->widget()->size();
        if (content.width() > visible.width() || content.height() > visible.height())
            cuts << QStringLiteral("%1: scrolls its %2x%3 in a view of %4x%5")
                        .arg(Where)
                        .arg(content.width()).arg(content.height()).arg(visible.width()).arg(visible.height());
    }
    for (QWidget *w : Sheet->findChildren<QWidget *>()) {
        if (!w->isVisible() || !isControl(w))
            continue;
        const QRect at(w->mapTo(area, QPoint(0, 0)), w->size());
        if (!visible.contains(at))
            cuts << QStringLiteral("%1: %2 at (%3,%4 %5x%6) is out of the view's %7x%8")
                        .arg(Where, name(w))
                        .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                        .arg(visible.width()).arg(visible.height());
        // The least size its layout may give it: a size the form set on purpose (a fixed "..."
        // button, a memo of so many lines) stands for the widget's own hint.
        const QSize least = w->minimumSizeHint();
        const int needHeight = w->hasHeightForWidth() ? w->heightForWidth(w->width())
                               : w->minimumHeight() > 0  ? w->minimumHeight()
                                                         : qMin(least.height(), w->maximumHeight());
        if (w->height() < needHeight)
            cuts << QStringLiteral("%1: %2 is %3 px high of %4").arg(Where, name(w)).arg(w->height()).arg(needHeight);
        // A caption squeezed below what it needs is cut at its end.
        const int needWidth = w->minimumWidth() > 0 ? w->minimumWidth() : qMin(least.width(), w->maximumWidth());
        if (w->width() < needWidth)
            cuts << QStringLiteral("%1: %2 is %3 px wide of %4").arg(Where, name(w)).arg(w->width()).arg(needWidth);
    }
    return cuts;
}
