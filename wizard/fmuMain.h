#pragma once
// Morwen's frame: one page at a time in the middle, its caption in the band on top, and
// Back, Next, Home and the driver settings at the bottom.

#include "wizard/WizardPages.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace morwen {

class TfmMain : public QWidget, public IWizardFrame
{
    Q_OBJECT

public:
    // The wizard with its own pages.
    explicit TfmMain(QWidget *parent = nullptr);
    explicit TfmMain(const TWizardSetup &ASetup, QWidget *parent = nullptr);
    ~TfmMain() override;

    TParamPages *Pages() const { return FPages; }
    // Position of the page now shown; -1 before the first.
    int PageIndex() const { return FIndex; }

    void btnNextClick();
    void btnPrevClick();
    void btnHomeClick();
    void btnMenuClick();

    // IWizardFrame
    void SetNextEnabled(bool AEnable) override;
    void SetPrevEnabled(bool AEnable) override;
    void SetHomeEnabled(bool AEnable) override;
    void SetSettingsEnabled(bool AEnable) override;
    bool IsNextEnabled() const override;
    void NextClick() override { btnNextClick(); }
    void ShowStart() override;
    TParamPage *PageByClass(TParamPageClass AClass) const override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void FormCreate(const TWizardSetup &ASetup);
    void FormShow();
    void RegisterPage(const TPageEntry &AEntry);
    void SelectPage(int Index);
    void SelectCurrent(int Index);

    QLabel *pnlTop = nullptr;
    QWidget *pnlSite = nullptr;
    QStackedLayout *FSiteLayout = nullptr;
    QWidget *pnlBottom = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QToolButton *btnHome = nullptr;
    QToolButton *btnMenu = nullptr;

    int FIndex = -1;
    TParamPages *FPages = nullptr;
    TParamPageClass FStartNextClass = nullptr;
    bool FCentred = false;
};

} // namespace morwen
