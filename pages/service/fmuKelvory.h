#pragma once
// "Kelvory": the text of an error code of the Kelvory device platform.

#include "shell/forms/untPages.h"

class QLineEdit;
class QSpinBox;

class TfmKelvory : public TPage
{
    Q_OBJECT
public:
    explicit TfmKelvory(QWidget *AOwner = nullptr);

    QSpinBox *edtErrorCode;
    QLineEdit *edtErrorDescription;
    QPushButton *btnReadErrorDescription;

    void btnReadErrorDescriptionClick();
};
