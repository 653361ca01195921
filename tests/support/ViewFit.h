#pragma once
// What an item view cuts off at its present size: each column that ends past the view's
// visible width, and, for a plain list, each entry wider than the list. Read after the view is
// shown and laid out; filled views are measured as filled.

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QListView>
#include <QStringList>
#include <QTableView>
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
