#pragma once
// "Фискализация ФН": registration and re-registration of the register with its FN, the
// registration results, and the registration document as text or one tag.

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TPageControl;

class TfmFNFiscalization : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNFiscalization(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    QLineEdit *edtINN;
    QComboBox *cbINNType;
    QLineEdit *edtKKTRegistrationNumber;
    QComboBox *cbTimeZone;
    QCheckBox *chbTax[6] = {}; // bits 0, 1, 2, 4, 5; no box for bit 3
    QLineEdit *edtTaxType;
    QCheckBox *chbWorkMode[8];
    QLineEdit *edtWorkMode;
    QCheckBox *chkWorkModeEx[8];
    QLineEdit *edtWorkModeEx;
    QLineEdit *edtAutomatNumber;
    QComboBox *cbReportTypeInt;
    QComboBox *cbReasonCode;
    QLineEdit *edtReasonCodeEx;
    QLineEdit *edtRegistrationNumber;
    QLineEdit *edtTagNumber;
    // The input groups and, on the last tab, the report.
    TPageControl *Groups;
    QPlainTextEdit *Memo;

    // Buttons that check and ask before their request starts.
    void btnBeginRegistrationClick();
    void btnBuildRegistrationClick();
    void btnBuildReregistrationClick();
    // Requests.
    void btnGetFiscalizationResultClick();
    void btnGetFiscalizationResultByNumberClick();
    void btnGetRegistrationDocumentClick();
    void btnGetRegistrationTagClick();
    void btnReasonCodesClick();

    // The OSU warning when a box that needs OSU is checked; false when the operator declines.
    bool CheckAndQueryforOSU();
    void UpdateForm();

private:
    void Build(bool Reregistration);
    void CheckINNLength();
    quint32 ReasonCodeEx() const;
    void ShowResults(bool ByNumber);
    void UpdateTaxMask();
    void UpdateWorkModeMasks();
};
