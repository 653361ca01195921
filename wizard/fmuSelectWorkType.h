#pragma once
// What to do with the connected register: register, re-register with or without a new FN,
// print the calculation-state report, close the FN archive, or set up the OFD link.

#include "wizard/ParamPage.h"

class QLabel;
class QListWidget;

namespace morwen {

class TfmSelectWorkType : public TParamPage
{
    Q_OBJECT

public:
    // The entries' codes; an entry keeps its code whatever the list leaves out.
    enum TWorkType {
        wtRegistration = 0,
        wtReRegistration = 1,
        wtReRegistrationNewFN = 2,
        wtCalculationReport = 3,
        wtCloseFN = 4,
        wtOFDSetting = 5,
    };

    explicit TfmSelectWorkType(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    // The code of the selected entry; -1 with none.
    int SelectedWorkType() const;
    void SelectWorkType(int ACode);

    QLabel *lblDevice = nullptr;
    QListWidget *listBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The page an entry leads to; none when that page is not part of the wizard.
    TParamPageClass TargetOf(int ACode) const;
    void FillList(bool AOFDEnabled);
    void FormResize();
};

} // namespace morwen
