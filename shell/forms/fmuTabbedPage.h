#pragma once
// A group page: its tabs host test pages; UpdatePage and UpdateObject reach the active tab.

#include "shell/forms/PageControl.h"
#include "shell/forms/untPages.h"

class TfmTabbedPage : public TPage
{
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget *AOwner = nullptr);

    void UpdatePage() override;
    void UpdateObject() override;

    // The test page on the active tab: the tab sheet's first control, when it is a page.
    TPage *ActivePage() const;

    TPageControl *PageControl;

private:
    void PageControlChanging();
    void PageControlChange();
};
