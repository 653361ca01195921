#pragma once
// Brisk variant: loads the registration parameters the customer's system prepared.

#include "wizard/ParamPage.h"

#include <functional>

class QLabel;

namespace morwen {

class TfmOpenRegParamsBrisk : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmOpenRegParamsBrisk(QWidget *parent = nullptr);

    void Next() override;

    // The open dialog: the chosen file, empty when cancelled.
    std::function<QString()> dlgOpen;

    QLabel *lbl2 = nullptr;
};

} // namespace morwen
