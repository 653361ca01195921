#pragma once
// "РНМ": the registration number computed from the register's number, the INN and the
// register's serial number; the serial number can come from the connected register.

#include "shell/forms/untPages.h"

class QLineEdit;

class TfmRNM : public TPage
{
    Q_OBJECT
public:
    explicit TfmRNM(QWidget *AOwner = nullptr);

    QLineEdit *edtINN;
    QLineEdit *edtSerial;
    QLineEdit *edtNumber;
    QLineEdit *edtRNM;
    QPushButton *btnGenerateRNM;
    QPushButton *btnReadSerialNumber;

    void btnGenerateRNMClick();
    void btnReadSerialNumberClick();
};
