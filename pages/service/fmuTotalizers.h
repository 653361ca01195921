#pragma once
// "Регистры": one operation, cash or extended cash register by number.

#include "shell/forms/untPages.h"

class QLineEdit;
class QSpinBox;

class TfmTotalizers : public TPage
{
    Q_OBJECT
public:
    explicit TfmTotalizers(QWidget *AOwner = nullptr);

    QSpinBox *seRegisterNumber;
    QLineEdit *edtRegName;
    QLineEdit *edtRegContent;
    QPushButton *btnGetOperationReg;
    QPushButton *btnGetCashReg;
    QPushButton *btnGetCashRegEx;

    void btnGetOperationRegClick();
    void btnGetCashRegClick();
    void btnGetCashRegExClick();

private:
    // Shows the name and the value, or clears both on a non-zero code.
    void Show(int ResultCode, const QString &Name, const QString &Value);
};
