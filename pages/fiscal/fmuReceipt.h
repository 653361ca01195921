#pragma once
// "Регистрация (устаревш.)": the register's older receipt operations: items by department and
// tax groups, storno, charges and discounts, the subtotal, cash in and out, the four closings
// (plain, with control code, with twelve extra payments, with absolute discount and charge),
// cancelling, the copy, the excise operation, continued printing and the beeper.

#include "kestrel/TKestrel.h"
#include "shell/forms/untPages.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TPageControl;

class TfmReceipt : public TPage
{
    Q_OBJECT
public:
    explicit TfmReceipt(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    TPageControl *Groups;
    // Item.
    QLineEdit *edtPrice;
    QSpinBox *seDepartment;
    QComboBox *cbCheckType;
    std::array<QComboBox *, 4> cbTaxes{}; // cbTax1 .. cbTax4
    QLineEdit *edtQuantity;
    QLineEdit *edtName;
    QSpinBox *edtWareCode;
    QCheckBox *cbUseWareCode;
    // Closing.
    std::array<QLineEdit *, 4> edtSumms{}; // edtSumm1 .. edtSumm4
    QLineEdit *edtDiscountOnCheck;
    QLineEdit *edtStringForPrint;
    QLineEdit *edtDiscountValue;
    QLineEdit *edtChargeValue;
    // Other.
    QComboBox *cbNumber;
    QSpinBox *seNumber;
    QLineEdit *edtBarcode;
    QComboBox *cbOperationType;
    QSpinBox *seExciseCode;
    // Outputs.
    QLineEdit *edtCheckSubTotal;
    QLineEdit *edtChange;
    QLineEdit *edtKPKStr;
    // The buttons whose captions follow model parameter 31.
    QPushButton *btnStorno;
    QPushButton *btnStornoCharge;
    QPushButton *btnStornoDiscount;
    QPushButton *btnCancelCheck;

    // The payment sums 5 to 16 of the last extended closing, from the extra-payments dialog.
    std::array<Currency, 12> FSumm{};

    void SetParams();
    void UpdateExPayments();
    void UpdateNumber();

    void btnSaleClick();
    void btnBuyClick();
    void btnReturnSaleClick();
    void btnReturnBuyClick();
    void btnStornoClick();
    void btnSaleExClick();
    void btnChargeClick();
    void btnStornoChargeClick();
    void btnDiscountClick();
    void btnStornoDiscountClick();
    void btnCheckSubTotalClick();
    void btnCashIncomeClick();
    void btnCashOutcomeClick();
    void btnOpenCheckClick();
    void btnCloseCheckClick();
    void btnCloseCheckWithKPKClick();
    void btnCloseCheckExClick();
    void btnCloseCheckBelClick();
    void btnRepeatDocumentClick();
    void btnCancelCheckClick();
    void btnSysAdminCancelCheckClick();
    void btnBeepClick();
    void btnExcisableOperationClick();
    void btnContinuePrintClick();
    void btnSummExClick();

private:
    void ItemOperation(int (TKestrel::*Operation)());
    // Summ1..Summ4 from the four edits.
    void SetPaymentSumms();
    void SetTaxes();
    void ShowChange(int ResultCode);
    void CashOperation(int (TKestrel::*Operation)());
    // The length checks of the closing's texts: the four sums too when AllSumms.
    void CheckClosingTexts(bool AllSumms);
    // Payments (with the dialog's sums 5 to 16 when ExtraSumms), taxes, discount and text.
    void SetClosingParams(bool ExtraSumms);
};
