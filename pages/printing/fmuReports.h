#pragma once
// "Отчеты": the register's reports (X, Z, Z into and from the buffer, departments, taxes,
// cashiers, hours, wares, operation registers), opening the shift with the key-update state,
// and the FN's report on the state of settlements.

#include "shell/forms/untPages.h"

class QPlainTextEdit;
class TReportLines;

class TfmReports : public TPage
{
    Q_OBJECT
public:
    explicit TfmReports(QWidget *AOwner = nullptr);

    QPlainTextEdit *memResult;
    QPushButton *btnPrintReportWithoutCleaning;
    QPushButton *btnPrintReportWithCleaning;
    QPushButton *btnPrintZReportInBuffer;
    QPushButton *btnPrintZReportFromBuffer;
    QPushButton *btnPrintDepartmentReport;
    QPushButton *btnPrintTaxReport;
    QPushButton *btnPrintCashierReport;
    QPushButton *btnPrintHourlyReport;
    QPushButton *btnPrintWareReport;
    QPushButton *btnPrintOperationReg;
    QPushButton *btnOpenSession;
    QPushButton *btnFNBuildCalculationStateReport;

    void btnOpenSessionClick();
    void btnFNBuildCalculationStateReportClick();

private:
    // Empties the memo, runs Report and shows what it added, also when it ends with an abort.
    void RunReport(const std::function<void(TReportLines &)> &Report);
};
