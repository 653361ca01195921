#pragma once
// The register's Ethernet settings: its address by DHCP or a static one, and its TCP port.

#include "wizard/NetParamsForm.h"
#include "wizard/ParamPage.h"

namespace morwen {

class TfmEthernetParams : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmEthernetParams(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    TNetParamsControls Controls;
    QLabel *lbl5 = nullptr;
};

} // namespace morwen
