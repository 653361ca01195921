#pragma once
// Test pages: the base TPage, the ordered page registry TPages, and the notifier through
// which a page tells the main window that a driver call starts (ctStart) or has ended (ctStop).

#include "shell/forms/BaseForm.h"

#include <QList>
#include <functional>

class TPages;
class TPageNotifier;

enum TChangeType { ctStart, ctStop };

using TPageNotifyEvent = std::function<void(TPageNotifier *Sender, TChangeType ChangeType)>;

class TPageNotifier
{
public:
    TPageNotifyEvent OnChange;
    // Calls OnChange with itself as sender; nothing when no handler is set. Source, the page
    // whose request starts or ends, is what Source() answers meanwhile.
    void DoChange(TChangeType ChangeType, const QObject *Source = nullptr);
    const QObject *Source() const { return FSource; }

private:
    const QObject *FSource = nullptr;
};

// The single notifier, created on the first call, freed at program end.
TPageNotifier *PageNotifier();

// A test page. Pages name themselves after their form ("fmConnection"; the page tree does it
// from the class name when the page has not) and keep their caption in windowTitle().
class TPage : public TBaseForm
{
    Q_OBJECT
public:
    explicit TPage(QWidget *AOwner = nullptr);
    ~TPage() override;

    // Signals ctStart (False) or ctStop (True) first, then disables or enables every push
    // button of the page but its stop buttons, giving the focus back to the button that had it.
    void EnableButtons(bool Value) override;
    // Makes Button the stop button ("Прервать") of one of the page's loops: off now, and
    // EnableButtons leaves it alone, so it is on only while its loop runs (TStopButtonOn).
    void AddStopButton(QPushButton *Button);
    bool IsStopButton(const QPushButton *Button) const;
    // Once for every registered page, after all pages exist.
    virtual void Initialize();
    // The page becomes the visible one: refresh controls from driver values.
    virtual void UpdatePage();
    // Another page is about to be shown: store control values into driver properties.
    virtual void UpdateObject();
    virtual int LoadDefaults();

    // A non-zero result code ends the current handler silently (EAbort).
    void Check(int ResultCode);
    // Leaves the current registry (if any) and joins Pages (if given).
    void SetOwner(TPages *Pages);
    TPages *Pages() const { return FOwner; }
    // Position in the registry, -1 when the page is in none.
    int Index() const;

protected:
    QPointer<QPushButton> FButton;

private:
    TPages *FOwner = nullptr;
    QList<QPointer<QPushButton>> FStopButtons;
};

// A stop button on for as long as its loop runs (this object lives), off again on every path.
// A worker's loop, which outlives its handler, switches its button at its start and its end.
class TStopButtonOn
{
public:
    explicit TStopButtonOn(QPushButton *Button);
    ~TStopButtonOn();
    TStopButtonOn(const TStopButtonOn &) = delete;
    TStopButtonOn &operator=(const TStopButtonOn &) = delete;

private:
    QPointer<QPushButton> FButton;
};

class TPages
{
public:
    TPages() = default;
    // Destroys every page, always the first until none is left.
    ~TPages();
    TPages(const TPages &) = delete;
    TPages &operator=(const TPages &) = delete;

    int Count() const { return FList.size(); }
    TPage *GetItem(int Index) const { return FList.at(Index); }
    int GetItemIndex(TPage *Page) const { return FList.indexOf(Page); }
    bool ValidIndex(int Value) const { return Value >= 0 && Value < Count(); }

    // The first page, in registration order, whose class is AClass or derives from it.
    TPage *PageByClass(const QMetaObject &AClass) const;
    template <class T> T *PageByClass() const
    {
        for (TPage *page : FList)
            if (auto *p = dynamic_cast<T *>(page))
                return p;
        return nullptr;
    }

private:
    friend class TPage;
    void InsertItem(TPage *Page);
    void RemoveItem(TPage *Page);

    QList<TPage *> FList;
};
