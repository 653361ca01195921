#pragma once
// "НИ": the tax inspector's operations on registers with a fiscal memory: fiscalization, the
// parameters of a past one, the range of the memory, fiscal reports by dates or shifts, the
// interruption of a full report and the operational report.

#include "shell/forms/untPages.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

class TfmTaxOfficer : public TPage
{
    Q_OBJECT
public:
    explicit TfmTaxOfficer(QWidget *AOwner = nullptr);

    QLineEdit *edtNewPasswordTI;
    QLineEdit *edtRNM;
    QLineEdit *edtINN;
    QSpinBox *seRegistrationNumber;
    QLineEdit *edtFreeRegistration;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtDate;
    QSpinBox *seFirstSessionNumber;
    QSpinBox *seLastSessionNumber;
    QDateEdit *dtpFirstSessionDate;
    QDateEdit *dtpLastSessionDate;
    QComboBox *cbReportType;
    QPushButton *btnFiscalization;
    QPushButton *btnGetFiscalizationParameters;
    QPushButton *btnGetRangeDatesAndSessions;
    QPushButton *btnFiscalReportForDatesRange;
    QPushButton *btnFiscalReportForSessionRange;
    QPushButton *btnInterruptFullReport;
    QPushButton *btnPrintOperationalTaxReport;

    // Asked before a button's request: ConfirmNI, and for fiscalization first whether to go
    // on with what cannot be undone.
    bool AskNI();
    bool AskFiscalization();

    void btnFiscalizationClick();
    void btnGetFiscalizationParametersClick();
    void btnGetRangeDatesAndSessionsClick();
    void btnFiscalReportForDatesRangeClick();
    void btnFiscalReportForSessionRangeClick();
    void btnInterruptFullReportClick();
    void btnPrintOperationalTaxReportClick();

private:
    // The range the driver returned, into the spin edits and date pickers.
    void ShowRange();
};
