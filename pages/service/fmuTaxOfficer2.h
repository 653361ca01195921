#pragma once
// "НИ 2": the EKLZ's short reports by a range of shifts or dates and its activation
// parameters, with the tax inspector's rights.

#include "shell/forms/untPages.h"

class QDateEdit;
class QLineEdit;
class QSpinBox;

class TfmTaxOfficer2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmTaxOfficer2(QWidget *AOwner = nullptr);

    QSpinBox *seFirstSessionNumber;
    QSpinBox *seLastSessionNumber;
    QSpinBox *seRegistrationNumber;
    QDateEdit *dtpFirstSessionDate;
    QDateEdit *dtpLastSessionDate;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtSumm1;
    QLineEdit *edtSumm2;
    QLineEdit *edtSumm3;
    QLineEdit *edtSumm4;
    QLineEdit *edtECRDate;
    QLineEdit *edtEKLZNumber;
    QPushButton *btnGetShortReportInSessionRange;
    QPushButton *btnGetShortReportInDatesRange;
    QPushButton *btnReadEKLZActivizationParams;

    // Empties every output field.
    void ClearPage();

    // ConfirmNI, asked before a button's request.
    bool AskNI();

    void btnGetShortReportInSessionRangeClick();
    void btnGetShortReportInDatesRangeClick();
    void btnReadEKLZActivizationParamsClick();

private:
    // The range and the four sums of a short report, or an empty page after a failure.
    void ShowShortReport(int ResultCode);
};
