#pragma once
// Tarvik's main window: the group list, the page site, the status panel that shows the
// outcome of the last driver call, the operator password, the language menu and the about box.

#include "shell/forms/BaseForm.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/forms/untPages.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QSettings;
class QFrame;
class TPasswordEdit;
class TSplitter;

class TfmMain : public TBaseForm
{
    Q_OBJECT
public:
    // How much of its creation the constructor does: all of it, or the window alone, so that it
    // can be painted before the pages exist; FinishCreation does the rest.
    enum TCreation { CreateWhole, CreateWindowFirst };

    explicit TfmMain(QWidget *AOwner = nullptr, TCreation Creation = CreateWhole);
    ~TfmMain() override;

    // The creation steps after the window and its language: the pages created, initialised and
    // restored, the paste check, the titles, the language marks and the password. Runs once;
    // does nothing after an earlier step failed.
    void FinishCreation();
    bool CreationFinished() const { return FCreationDone; }

    QMenuBar *MainMenu;
    QMenu *miFile;
    QAction *miShowProperties;
    QAction *miExit;
    QMenu *miLanguage;
    QAction *miRussian;
    QAction *miEnglish;
    QMenu *miHelp;
    QAction *miAbout;

    QWidget *pnlTop;
    QWidget *pnlMain;
    QListWidget *ListBox;
    TSplitter *Splitter;
    QWidget *pnlSite;
    QFrame *pnlInfo;
    QLineEdit *edtResult;
    QLineEdit *edtInput;
    QLineEdit *edtOutput;
    QLineEdit *edtTime;
    QLineEdit *edtOperator;
    TPasswordEdit *edtPassword;
    QPushButton *btnProperties;
    QPushButton *btnClose;

    // The size the window opens with when none is stored: the design size, 745x510 pixels for a
    // font 13 pixels high, scaled by the application font's height (never below the design size).
    static QSize StartSize();

    TPages *Pages() const { return FPages.get(); }
    // The group page of a list entry, or none.
    TfmTabbedPage *GroupPage(int Index) const;
    // The group page now shown, or none.
    TPage *ShownPage() const { return FPage; }
    void ShowPage(TPage *Page);
    // Active tab of the selected group (0 when there is none); SetTab selects a tab of it
    // without calling its page's UpdatePage.
    int GetTabIndex() const;
    void SetTab(int Value);

    QString GetDefCaption() const;
    void UpdateCaption();
    void UpdateLanguage();
    // The splitter may give the list at most 200 pixels.
    bool SplitterCanResize(int NewSize) const;
    void ShowAboutBox();

    // Runs between the page set-up and LoadParams when set (tests make a creation step fail).
    static std::function<void()> BeforeLoadParams;

    // Status panel: handler of PageNotifier's OnChange.
    void PagesChanged(TPageNotifier *Sender, TChangeType ChangeType);

protected:
    // Waits for a running long loop (TLongLoop) before it closes.
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // The page tree: twelve groups and their pages (PageTree.cpp).
    void CreatePages();
    TfmTabbedPage *AddTabbedPage(const QString &Caption);
    void AddTabItem(TfmTabbedPage *Group, TPage *Page);
    template <class T> T *AddTabItem(TfmTabbedPage *Group)
    {
        auto *page = new T(this);
        AddTabItem(Group, page);
        return page;
    }

    void CreateControls();
    void InitializePages();
    void LoadParams();
    // The stored window size and place, so a window shown before LoadParams opens where it
    // closed.
    void RestoreWindowGeometry(QSettings &Registry);
    void SaveParams();
    void UpdateListBox();
    void SetListWidth(int Width);
    void CheckPasswordPaste(const QString &Text);

    void ListBoxClick();
    void btnPropertiesClick();
    void miShowPropertiesClick();
    void btnCloseClick();
    void btnAboutClick();
    void miRussianClick();
    void miEnglishClick();
    void edtPasswordChange();
    void edtPasswordExit();
    void ShowRestartMessage();

    std::unique_ptr<TPages> FPages;
    QPointer<TPage> FPage;
    // The tick count at the last start, and at the start of each request under way, the
    // innermost last, by the page that signalled it.
    quint32 FTickCount = 0;
    QHash<const QObject *, QList<quint32>> FStarts;
    int FListMinWidth = 14;
    int FListMaxWidth = 165;
    int FGroupCount = 0;
    // Set once LoadParams has run: a start that failed before it must not store defaults
    // over the user's settings.
    bool FParamsLoaded = false;
    bool FCloseWaiting = false;
    bool FCreationDone = false;
};
