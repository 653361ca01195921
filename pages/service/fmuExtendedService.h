#pragma once
// "Расширенное": one-button service settings of the register (tape width, FN timeout and
// workaround, sensor sensitivity, logging, print-layout presets), its raw service commands
// (DFU mode, SD card, last document date, 100 Mbit, the upgrade board's version) and the
// FN's OSU support.

#include "shell/forms/untPages.h"

class QComboBox;
class QLineEdit;

class TfmExtendedService : public TPage
{
    Q_OBJECT
public:
    explicit TfmExtendedService(QWidget *AOwner = nullptr);

    QComboBox *cbLogSettings;
    QLineEdit *edtFwVersion;
    QLineEdit *edtOSUSupport;

    // Row 1 of the table: GetFieldStruct and WriteTable, each Checked, with the driver's
    // operator password.
    void SetTableValue(int Table, int Field, int Value);
    // The same written with the service password; the driver's Password is put back in every
    // case. The whole runs under the driver's sequence lock, so no worker sends meanwhile.
    void SetServiceTableValue(int Table, int Field, int Value);

    void btnDFUModeClick();
    void btnFormatSDClick();
    void btnSetLastFDDateClick();
    void btnFNBugOnClick();
    void btnFNBugOffClick();
    void btn100MbitOnClick();
    void btn100MbitOffClick();
    void btnNarrowTapeClick();
    void btnWideTapeClick();
    void btnFNTimeout2Click();
    void btnFNTimeout30Click();
    void btnWriteLogSettingsClick();
    void btnLowerSensorClick();
    void btnNormalSensorClick();
    void btnClassicPrintClick();
    void btnCompactPrintClick();
    void btnFwVersionClick();
    void btnOSUSupportClick();

private:
    void SendServiceCommand(const QByteArray &Bytes);
};
