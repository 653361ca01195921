#pragma once
// "Денежный ящик": opens a cash drawer.

#include "shell/forms/untPages.h"

class QSpinBox;

class TfmCashDrawer : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashDrawer(QWidget *AOwner = nullptr);

    QSpinBox *seDrawer;
    QPushButton *btnOpenDrawer;

    void btnOpenDrawerClick();
};
