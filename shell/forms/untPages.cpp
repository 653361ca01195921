/*
 * Keeps pages in an ordered registry and brackets their requests with start and stop signals. A
 * page and its TPages point at each other, and SetOwner keeps both ends in step; the page's
 * destructor goes through it, which is what lets the loop in ~TPages come to an end.
 */
#include "shell/forms/untPages.h"

#include "shell/core/SilentAbort.h"

#include <QPushButton>
#include <QScopeGuard>

#include <memory>
#include <utility>

void TPageNotifier::DoChange(TChangeType ChangeType, const QObject *Source)
{
    if (!OnChange)
        return;
    // Notifications may nest: if the handler for page A sets off one for page B, Source() answers
    // B, then A again. The guard restores it even when OnChange throws.
    const QObject *outer = std::exchange(FSource, Source);
    const auto restore = qScopeGuard([this, outer] { FSource = outer; });
    OnChange(this, ChangeType);
}

TPageNotifier *PageNotifier()
{
    static const std::unique_ptr<TPageNotifier> notifier = std::make_unique<TPageNotifier>();
    return notifier.get();
}

TPage::TPage(QWidget *AOwner) : TBaseForm(AOwner, Qt::Widget)
{
    SetDialogKeys(false);
}

TPage::~TPage()
{
    SetOwner(nullptr);
}

void TPage::EnableButtons(bool Value)
{
    PageNotifier()->DoChange(Value ? ctStop : ctStart, this);
    ForEachPushButton(this, [this, Value](QPushButton *Button) {
        if (IsStopButton(Button))
            return; // its loop's own
        if (Value) {
            Button->setEnabled(true);
            if (Button == FButton && CanFocus(Button))
                Button->setFocus();
        } else {
            // Noted before the button is disabled, because a disabled widget loses the focus.
            if (Button->hasFocus())
                FButton = Button;
            Button->setEnabled(false);
        }
    });
}

void TPage::AddStopButton(QPushButton *Button)
{
    Button->setEnabled(false);
    FStopButtons.append(Button);
}

bool TPage::IsStopButton(const QPushButton *Button) const
{
    for (const QPointer<QPushButton> &stop : FStopButtons)
        if (stop == Button)
            return true;
    return false;
}

TStopButtonOn::TStopButtonOn(QPushButton *Button) : FButton(Button) { Button->setEnabled(true); }

TStopButtonOn::~TStopButtonOn()
{
    // The button may be destroyed while the loop runs; the QPointer is null then.
    if (FButton)
        FButton->setEnabled(false);
}

void TPage::Initialize() {}
void TPage::UpdatePage() {}
void TPage::UpdateObject() {}
int TPage::LoadDefaults() { return 0; }

void TPage::Check(int ResultCode)
{
    if (ResultCode != 0)
        Abort();
}

void TPage::SetOwner(TPages *Pages)
{
    // Leaving comes before joining, so a page given its present registry again moves to the end of
    // the list, and is never in it twice.
    if (FOwner)
        FOwner->RemoveItem(this);
    FOwner = nullptr;
    if (Pages) {
        Pages->InsertItem(this);
        FOwner = Pages;
    }
}

int TPage::Index() const
{
    return FOwner ? FOwner->GetItemIndex(const_cast<TPage *>(this)) : -1;
}

TPages::~TPages()
{
    // A page leaves the list in its destructor; a group page takes its tab pages with it.
    while (!FList.isEmpty())
        delete FList.first();
}

TPage *TPages::PageByClass(const QMetaObject &AClass) const
{
    for (TPage *page : FList)
        if (page->metaObject()->inherits(&AClass))
            return page;
    return nullptr;
}

void TPages::InsertItem(TPage *Page) { FList.append(Page); }
void TPages::RemoveItem(TPage *Page) { FList.removeOne(Page); }
