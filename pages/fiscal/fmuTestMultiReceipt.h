#pragma once
// "Тестовые чеки": the load test. Shifts of receipts through the FN receipt operations with
// values fixed, random or cycled, each shift optionally closed with a Z report, counters and
// elapsed time shown while it runs; it stops at the first failing call or on "Прервать".

#include "pages/fiscal/core/ReceiptTest.h"
#include "shell/forms/untPages.h"

#include <QRandomGenerator>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDriver;
class TPageControl;

class TfmTestMultiReceipt : public TPage
{
    Q_OBJECT
public:
    explicit TfmTestMultiReceipt(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    TPageControl *Groups;
    QComboBox *cbReceiptType;
    QComboBox *cbReceipTypeApplyType;
    QComboBox *cbDepartment;
    QComboBox *cbDepartmentApplyType;
    QComboBox *cbTax;
    QComboBox *cbTaxApplyType;
    QComboBox *cbItemType;
    QComboBox *cbItemTypeApplyType;
    QComboBox *cbItemSign;
    QComboBox *cbItemSignApplyType;
    QComboBox *cbPaymentType;
    QComboBox *cbPaymentApplyType;
    QComboBox *cbSNO;
    QComboBox *cbSNOApplyType;
    QLineEdit *edtQuantity;
    QCheckBox *chbRandomQuantity;
    QLineEdit *edtPrice;
    QCheckBox *chbRandomPrice;
    QSpinBox *seOperationCount;
    QCheckBox *chbRandomOperationCount;
    QSpinBox *seReceiptCount;
    QCheckBox *chbRandomReceiptCount;
    QCheckBox *chbCloseDay;
    QSpinBox *seDayCount;
    QCheckBox *chbUnlimitedDayCount;
    QLineEdit *edtPositionName;
    QCheckBox *chkPositionAddNumber;
    QCheckBox *chkGetExchangeStatus;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QLineEdit *edtDayCount;
    QLineEdit *edtRecCount;
    QLineEdit *edtTimeLeft;

    bool FStopFlag = false;
    TReceiptTestState FState;
    TTestReceiptParams FParams;
    int FCurrentDocumentNumber = 0;
    // The retries' clock and the random seed; tests give their own (no seed: the clock's).
    TRetryClock Clock;
    std::optional<quint32> Seed;

    TTestReceiptParams ReadParams() const;
    void OnUpdatePage();
    void btnStartClick();
    void btnStopClick() { FStopFlag = true; }

private:
    QRandomGenerator FRandom;

    void PrintDay();
    void PrintReceipt(int Receipt, int Type);
    void PrintReceiptItem(int Item, int Receipt, int Type);
    void ShowCounters();
    // Step sets its inputs and makes its call: a retry follows a pause in which other pages and
    // workers call the driver.
    int Retried(const std::function<int(TDriver &)> &Step, int Code);
    // Check, except that a storage failure of the register ends the run with an error box.
    void CheckStep(int Code);
};
