#pragma once
// Whether the register has sent every document to the OFD.

#include "wizard/ParamPage.h"

class QLabel;
class QPushButton;

namespace morwen {

class TfmOFDExchangeState : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmOFDExchangeState(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;
    void btnRefreshClick();

    QLabel *lblInfo = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLabel *lblWait = nullptr;

private:
    void UpdateState();
};

} // namespace morwen
