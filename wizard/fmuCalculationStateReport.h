#pragma once
// Prints the FN's report on the current state of settlements.

#include "wizard/ParamPage.h"

class QLabel;

namespace morwen {

class TfmCalculationStateReport : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmCalculationStateReport(QWidget *parent = nullptr);

    void Next() override;

    QLabel *lblInfo = nullptr;
};

} // namespace morwen
