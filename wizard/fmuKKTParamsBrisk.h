#pragma once
// Brisk variant: saves the file describing the register and its FN, which the customer's
// system turns into the registration parameters.

#include "wizard/ParamPage.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace morwen {

class TfmKKTParamsBrisk : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmKKTParamsBrisk(QWidget *parent = nullptr);

    void Next() override;

    // The save dialog: the chosen file for a proposed name, empty when cancelled.
    std::function<QString(const QString &)> dlgSave;

    QLineEdit *edtFactoryCode = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbbModelFN = nullptr;
    QLabel *lbl1 = nullptr;
};

} // namespace morwen
