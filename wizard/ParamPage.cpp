/*
 * Keeps each page's owner pointer and the owner's list in step: SetOwner is the one place that
 * changes either, and the page destructor goes through it, so a deleted page leaves no entry
 * behind.
 */
#include "wizard/ParamPage.h"

#include "wizard/WizardGuard.h"

namespace morwen {

TParamPage::TParamPage(QWidget *parent) : QWidget(parent) {}

TParamPage::~TParamPage()
{
    SetOwner(nullptr);
}

void TParamPage::SetOwner(TParamPages *AOwner)
{
    // Leaving comes before joining, so passing the current owner again moves the page to the end
    // rather than listing it twice.
    if (FOwner)
        FOwner->FList.removeOne(this);
    FOwner = AOwner;
    if (FOwner)
        FOwner->FList.append(this);
}

TParamPages::~TParamPages()
{
    // Each page leaves the list as it is destroyed.
    while (!FList.isEmpty())
        delete FList.first();
}

TParamPage *TParamPages::GetItem(int Index) const
{
    return (Index >= 0 && Index < FList.size()) ? FList.at(Index) : nullptr;
}

int TParamPages::IndexOf(const TParamPage *APage) const
{
    return APage ? int(FList.indexOf(const_cast<TParamPage *>(APage))) : -1;
}

int TParamPages::IndexOfClass(TParamPageClass AClass) const
{
    if (!AClass)
        return -1;
    for (int i = 0; i < FList.size(); ++i)
        if (FList.at(i)->metaObject()->inherits(AClass))
            return i;
    return -1;
}

TParamPage *TParamPages::PageByClass(TParamPageClass AClass) const
{
    // A class that is not found gives -1, which GetItem turns into a null page.
    return GetItem(IndexOfClass(AClass));
}

void TParamPages::CloseEvent()
{
    const QList<TParamPage *> pages = FList;
    // One failing page must not keep the others from stopping their work.
    for (TParamPage *page : pages)
        RunGuarded(page, [page] { page->CloseEvent(); });
}

} // namespace morwen
