#pragma once
// Tarvik's main window: the group list, the page site, the status panel that shows the
// outcome of the last driver call, the operator password, the language menu and the about box.

#include "shell/forms/BaseForm.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/forms/untPages.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QFrame;
class TPasswordEdit;
class TSplitter;

class TfmMain : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget *AOwner = nullptr);
    ~TfmMain() override;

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
    quint32 FTickCount = 0;
    int FListMinWidth = 14;
    int FListMaxWidth = 165;
    int FGroupCount = 0;
    bool FCloseWaiting = false;
};
