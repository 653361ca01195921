#pragma once
// The taxpayer's INN and the register's registration number (RNM), with both checks.

#include "wizard/ParamPage.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace morwen {

class TfmINN : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmINN(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLabel *lblHint = nullptr;
    QLabel *lblInfo = nullptr;

private:
    void CheckDeviceRNM();
};

} // namespace morwen
