#pragma once
// First page: checks that the driver is installed and recent enough.

#include "wizard/ParamPage.h"

class QLabel;

namespace morwen {

class TfmConnectDevice : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmConnectDevice(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QLabel *lblInfo = nullptr;
    QLabel *lbl1 = nullptr;
};

// The oldest driver the wizard works with, as "4.13.0.594".
QString RequiredDriverVersionText();

} // namespace morwen
