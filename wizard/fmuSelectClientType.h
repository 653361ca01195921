#pragma once
// Legal entity or individual entrepreneur: decides the length of the taxpayer number.

#include "wizard/ParamPage.h"

class QListWidget;

namespace morwen {

class TfmSelectClientType : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmSelectClientType(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QListWidget *listBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace morwen
