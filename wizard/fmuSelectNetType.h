#pragma once
// How the register reaches the OFD: Ethernet, Wi-Fi or RNDIS (a network over USB).

#include "wizard/ParamPage.h"

class QListWidget;

namespace morwen {

class TfmSelectNetType : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmSelectNetType(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QListWidget *listBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace morwen
