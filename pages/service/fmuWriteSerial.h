#pragma once
// "Программирование": the factory serial number, the decimal point of amounts and the
// service-centre password.

#include "shell/forms/untPages.h"

class QComboBox;
class QLineEdit;

class TfmWriteSerial : public TPage
{
    Q_OBJECT
public:
    explicit TfmWriteSerial(QWidget *AOwner = nullptr);

    QLineEdit *edtSerialNumber;
    QComboBox *cbPointPosition;
    QLineEdit *edtSCPassword;
    QLineEdit *edtNewSCPassword;
    QPushButton *btnSetSerialNumber;
    QPushButton *btnSetPointPosition;
    QPushButton *btnSetSCPassword;

    void btnSetSerialNumberClick();
    void btnSetPointPositionClick();
    void btnSetSCPasswordClick();
};
