#pragma once
// The operator's last confirmation before the FN archive is closed: the cashier who closes it.

#include "wizard/ParamPage.h"

class QLabel;
class QLineEdit;

namespace morwen {

class TfmBeforeCloseFN : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmBeforeCloseFN(QWidget *parent = nullptr);

    void Next() override;

    QLineEdit *edtCashier = nullptr;
    QLabel *lblInfo = nullptr;
};

} // namespace morwen
