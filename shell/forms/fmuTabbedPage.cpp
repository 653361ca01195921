/*
 * Hosts pages on tabs and forwards UpdatePage and UpdateObject to the page that ActivePage finds;
 * without one, both do nothing. The tab control's Changing signal leads to UpdateObject and its
 * Changed signal to UpdatePage, both through connectHandler, so an exception from a page ends in
 * the error box.
 */
#include "shell/forms/fmuTabbedPage.h"

#include "shell/forms/untRequest.h"

#include <QVBoxLayout>

TfmTabbedPage::TfmTabbedPage(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmTabbedPage"));
    setWindowTitle(QStringLiteral("TabbedPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new TPageControl(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    connectHandler(PageControl, &TPageControl::Changing, this, &TfmTabbedPage::PageControlChanging);
    connectHandler(PageControl, &TPageControl::Changed, this, &TfmTabbedPage::PageControlChange);
}

TPage *TfmTabbedPage::ActivePage() const
{
    const int index = PageControl->ActivePageIndex();
    if (index < 0)
        return nullptr;
    QWidget *content = PageControl->SheetContent(index);
    if (auto *page = qobject_cast<TPage *>(content))
        return page;
    // The first child widget decides: if it is no TPage the answer is null, and later children are
    // not tried. Layouts and other non-widgets are passed over.
    for (QObject *child : content->children())
        if (auto *control = qobject_cast<QWidget *>(child))
            return qobject_cast<TPage *>(control);
    return nullptr;
}

void TfmTabbedPage::UpdatePage()
{
    if (TPage *page = ActivePage())
        page->UpdatePage();
}

void TfmTabbedPage::UpdateObject()
{
    if (TPage *page = ActivePage())
        page->UpdateObject();
}

void TfmTabbedPage::PageControlChanging() { UpdateObject(); }
void TfmTabbedPage::PageControlChange() { UpdatePage(); }
