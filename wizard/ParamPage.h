#pragma once
// The wizard's page base and the ordered list of pages the frame owns.

#include "wizard/core/untController.h"

#include <QList>
#include <QWidget>

namespace morwen {

class TParamPages;

// A wizard page: a borderless form the frame shows in its middle area. The caption shown in
// the frame's top band is the page's window title.
class TParamPage : public QWidget
{
    Q_OBJECT

public:
    explicit TParamPage(QWidget *parent = nullptr);
    ~TParamPage() override;

    // Moves the page from its current list (if any) to the end of AOwner (if given).
    void SetOwner(TParamPages *AOwner);
    TParamPages *Owner() const { return FOwner; }

    // The page that led here; Back returns to it.
    TParamPage *PrevPage = nullptr;

    // Hooks the frame runs inside its error guard. Next validates and stores the entries and
    // names the following page in Controller().NextPageClass; it refuses by raising.
    virtual void Next() {}
    virtual void Prev() {}
    virtual void Home() {}
    // The frame is closing.
    virtual void CloseEvent() {}
    // Fills the page each time it becomes the shown page.
    virtual void FormShow() {}
    // The frame has switched to another page (a refused Next or Back leaves the page shown
    // and calls nothing here).
    virtual void FormHide() {}

private:
    TParamPages *FOwner = nullptr;
};

// The frame's pages in registration order; the list owns them.
class TParamPages
{
public:
    TParamPages() = default;
    ~TParamPages();
    TParamPages(const TParamPages &) = delete;
    TParamPages &operator=(const TParamPages &) = delete;

    int Count() const { return int(FList.size()); }
    // The page at a position; none for a position outside the list.
    TParamPage *GetItem(int Index) const;
    int IndexOf(const TParamPage *APage) const;
    // The first page, in registration order, of class AClass or a class derived from it.
    TParamPage *PageByClass(TParamPageClass AClass) const;
    int IndexOfClass(TParamPageClass AClass) const;
    void CloseEvent();

private:
    friend class TParamPage;
    QList<TParamPage *> FList;
};

} // namespace morwen
