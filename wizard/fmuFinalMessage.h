#pragma once
// The end of a road: every step done; Next starts again at the connection page.

#include "wizard/ParamPage.h"

class QLabel;

namespace morwen {

class TfmFinalMessage : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmFinalMessage(QWidget *parent = nullptr);

    void Next() override;

    QLabel *lblInfo = nullptr;
};

} // namespace morwen
