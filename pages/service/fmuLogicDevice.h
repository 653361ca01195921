#pragma once
// "ЛУ": the driver's logical devices, named sets of link parameters kept by the driver.

#include "shell/forms/untPages.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;

class TfmLogicDevice : public TPage
{
    Q_OBJECT
public:
    explicit TfmLogicDevice(QWidget *AOwner = nullptr);

    QLineEdit *edtLDName;
    QComboBox *cbComNumber;
    QComboBox *cbBaudRate;
    QLineEdit *edtComputerName;
    QPushButton *btnBrowse;
    QSpinBox *seTimeout;
    QSpinBox *seLDNumber;
    QSpinBox *seLDIndex;
    QLineEdit *edtLDCount;
    QPushButton *btnAddLD;
    QPushButton *btnDeleteLD;
    QPushButton *btnSetParamLD;
    QPushButton *btnGetParamLD;
    QPushButton *btnSetActiveLD;
    QPushButton *btnGetActiveLD;
    QPushButton *btnGetCountLD;
    QPushButton *btnEnumLD;

    // The computer dialog: true with the chosen name, false when cancelled. Tests replace it.
    std::function<bool(QWidget *, QString &)> ComputerDialog;

    void Initialize() override;
    void btnBrowseClick();
    void btnAddLDClick();
    void btnDeleteLDClick();
    void btnSetParamLDClick();
    void btnGetParamLDClick();
    void btnSetActiveLDClick();
    void btnGetActiveLDClick();
    void btnGetCountLDClick();
    void btnEnumLDClick();

private:
    void WriteFields();
    void ReadFields();
};
