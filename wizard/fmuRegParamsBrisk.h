#pragma once
// Brisk variant: the cashier, the FFD version and the reason of a re-registration, which the
// customer's file does not hold.

#include "wizard/ParamPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace morwen {

class TfmRegParamsBrisk : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmRegParamsBrisk(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QLineEdit *edtCashierName = nullptr;
    QLineEdit *edtCashierPosition = nullptr;
    QLineEdit *edtCashierINN = nullptr;
    QLineEdit *edtFNSSite = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QComboBox *cbbFFD = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbbReasonCode = nullptr;
};

} // namespace morwen
