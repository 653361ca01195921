#pragma once
// The register's RNDIS settings (a network over its USB cable): always a static address.

#include "wizard/NetParamsForm.h"
#include "wizard/ParamPage.h"

namespace morwen {

class TfmRNDISParams : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmRNDISParams(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    TNetParamsControls Controls;
    QLabel *lbl5 = nullptr;
};

} // namespace morwen
