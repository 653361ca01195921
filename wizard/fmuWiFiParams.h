#pragma once
// The register's Wi-Fi settings: the access point, its password, the address by DHCP or a
// static one (table 22, as text), and the register's TCP port.

#include "wizard/NetParamsForm.h"
#include "wizard/ParamPage.h"

namespace morwen {

class TfmWiFiParams : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmWiFiParams(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QLabel *lblSerial = nullptr;
    QLineEdit *edtWiFiSSID = nullptr;
    QLabel *lbl5 = nullptr;
    QLineEdit *edtWiFiPass = nullptr;
    TNetParamsControls Controls;
    QLabel *lbl6 = nullptr;
};

} // namespace morwen
