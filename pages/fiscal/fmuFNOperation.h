#pragma once
// "Операции ФН": a receipt of FFD 1.05-1.2 through the driver: opening (also correction and
// 20 % variants), items, subtotal, closing with sixteen payments, ten taxes and rounding,
// cancelling, cash in and out, continued printing, the copy and the non-clearable sums.

#include "kestrel/TKestrel.h"
#include "shell/forms/untPages.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TPageControl;

class TfmFNOperation : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOperation(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    // The input groups, the result on the last tab.
    TPageControl *Groups;
    QPlainTextEdit *memResult;
    // Item.
    QLineEdit *edtName;
    QLineEdit *edtPrice;
    QCheckBox *chkSumm1EnabledPosition;
    QLineEdit *edtSumm1Position;
    QCheckBox *chbTaxValue;
    QLineEdit *edtTaxValue;
    QLineEdit *edtQuantity;
    QComboBox *cbPaymentTypeSign;
    QComboBox *cbPaymentItemSign;
    QComboBox *cbProductAssignedStatus;
    QCheckBox *chkDivisionalQuantity;
    QLineEdit *edtNumerator;
    QLineEdit *edtDenominator;
    QComboBox *cbMeasureUnit;
    QComboBox *cbTax1;
    QComboBox *cbCheckType;
    QComboBox *cbDepartment;
    // Closing.
    QLineEdit *edtStringForPrint;
    QLineEdit *edtSumm1;
    QLineEdit *edtSumm2;
    QLineEdit *edtSumm14;
    QLineEdit *edtSumm15;
    QLineEdit *edtSumm16;
    std::array<QLineEdit *, 10> edtTaxValues{}; // edtTaxValue1 .. edtTaxValue10
    QCheckBox *chkAddTaxes;
    QLineEdit *edtRoundingSumm;
    QComboBox *cbTaxSystem;

    // The payment sums 3 to 13 of the last closing, taken from the extra-payments dialog.
    std::array<Currency, 11> FSumm{};

    // The receipt type code of OpenCheck (Приход 0, Возврат прихода 2, Расход 1, Возврат расхода 3).
    int GetCheckType() const;
    void UpdateForm();

    void btnOpenCheckClick();
    void btnOpenCheckNDS20Click();
    void btnFNOpenCorrectionReceiptClick();
    void btnFNOpenCorrectionReceiptNDS20Click();
    void btnFNOperationClick();
    void btnFNOperationAgentClick();
    void btnSubtotalClick();
    void btnFNCloseCheckExClick();
    void btnCancelCheckClick();
    void btnCashIncomeClick();
    void btnCashOutcomeClick();
    void btnContinuePrintClick();
    void btnRepeatDocumentClick();
    void btnFNGetClearableSummClick();
    void btnSummExClick();

private:
    // Opens a receipt of the chosen type by one of the four opening operations.
    void OpenReceipt(int (TKestrel::*Operation)());
    void SetItemProperties();
    void UpdateExPayments();
    void SetCashSumm();
};
