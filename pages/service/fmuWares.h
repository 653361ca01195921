#pragma once
// "Товары": one ware of the register's ware base (read, update, remove) and the cash registers
// kept for it.

#include "shell/forms/untPages.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class TfmWares : public TPage
{
    Q_OBJECT
public:
    explicit TfmWares(QWidget *AOwner = nullptr);

    QSpinBox *edtWareCode;
    QLineEdit *edtPrice;
    QSpinBox *edtDepartment;
    std::array<QComboBox *, 4> cbTax{};
    QLineEdit *edtStringForPrinting;
    QPlainTextEdit *memOut;
    QPushButton *btnReadWare;
    QPushButton *btnUpdateWare;
    QPushButton *btnRemoveWare;
    QPushButton *btnGetWareBaseCashRegs;

    void btnReadWareClick();
    void btnUpdateWareClick();
    void btnRemoveWareClick();
    void btnGetWareBaseCashRegsClick();
};
