#pragma once
// "Запросы": the device status queries (long and short status, device metrics, model
// parameters, the driver's error texts and version), the state reset, the driver's tables
// dialog and the serial number, each reported into one read-only memo.

#include "shell/forms/untPages.h"

class QPlainTextEdit;
class TReportLines;

class TfmDeviceStatus : public TPage
{
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnEcrStatus;
    QPushButton *btnShortEcrStatus;
    QPushButton *btnDeviceMetrics;
    QPushButton *btnGetModelParams;
    QPushButton *btnErrorList;
    QPushButton *btnDriverVersion;
    QPushButton *btnResetPrinter;
    QPushButton *btnTables;
    QPushButton *btnSerial;

    void btnEcrStatusClick();
    void btnShortEcrStatusClick();
    void btnDeviceMetricsClick();
    void btnGetModelParamsClick();
    void btnErrorListClick();
    void btnDriverVersionClick();
    void btnResetPrinterClick();
    void btnTablesClick();
    void btnSerialClick();

private:
    // Clears the memo, runs Report and shows its lines, also when it ends with an exception.
    void RunReport(const std::function<void(TReportLines &)> &Report, bool CaretToStart);
};
