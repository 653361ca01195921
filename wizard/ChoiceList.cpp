/*
 * Builds a list box, fills it and places it in its page. SetChoices fixes the height from the
 * number of entries, while the width stays as given at creation. CentreChoiceList uses that width
 * and the page's current one, so it has to run again when either changes.
 */
#include "wizard/ChoiceList.h"

#include "wizard/core/untController.h"
#include "wizard/WizardFonts.h"

#include <QListWidget>

namespace morwen {

namespace {
constexpr int kItemHeight = 30;
}

QListWidget *NewChoiceList(QWidget *AParent, const QString &AAccessibleName, int AWidth)
{
    auto *list = new QListWidget(AParent);
    list->setObjectName(QStringLiteral("listBox"));
    list->setAccessibleName(AAccessibleName);
    list->setFont(BoldArial(16));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, AParent->palette().color(QPalette::Window));
    list->setPalette(pal);
    list->resize(AWidth, kItemHeight);
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [] { Controller().Next(); });
    return list;
}

void SetChoices(QListWidget *AList, const QStringList &AItems)
{
    AList->clear();
    for (const QString &text : AItems) {
        auto *item = new QListWidgetItem(text, AList);
        item->setSizeHint(QSize(0, kItemHeight));
    }
    // Three entries give 3 * 30 + 4 = 94 pixels; an empty list keeps 4.
    AList->resize(AList->width(), int(AItems.size()) * kItemHeight + 4);
}

void CentreChoiceList(QListWidget *AList)
{
    // Without a parent the list stays put.
    if (QWidget *page = AList->parentWidget())
        AList->move((page->width() - AList->width()) / 2, AList->y());
}

} // namespace morwen
