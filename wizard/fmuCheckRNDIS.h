#pragma once
// The network check over RNDIS: the address and port the operator has just entered.

#include "wizard/fmuCheckEthernet.h"

namespace morwen {

class TfmCheckRNDIS : public TfmCheckLAN
{
    Q_OBJECT

public:
    explicit TfmCheckRNDIS(QWidget *parent = nullptr);
};

} // namespace morwen
