#pragma once
// Where the register is used: taxpayer name, cashier, address and place of settlement, the
// sender e-mail and the cashier's INN.

#include "wizard/ParamPage.h"

class QLabel;
class QLineEdit;

namespace morwen {

class TfmUserParams : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmUserParams(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    // Refuses the entries by raising; a declined empty place refuses as a missing value.
    void ValidateUserParams();

    QLineEdit *edtUser = nullptr;
    QLineEdit *edtOperator = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtPaymentPlace = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QLineEdit *edtCashierINN = nullptr;
    QLabel *lblCashierINNNote = nullptr;
    QLabel *lblHint = nullptr;

private:
    void LoadUserParams();
    void SaveUserParams();

    // The register has fields for the place of settlement and the sender's address (an older
    // model's table ends before them): what it cannot keep is not asked for.
    bool FHasPayPlace = true;
    bool FHasSenderEmail = true;
};

} // namespace morwen
