#pragma once
// "Авторизация": writes, rewrites or clears the register's authorization key (16 bytes typed as
// hex). The key is masked, never stored with the settings, and the field is emptied once the
// register has it.

#include "shell/forms/untPages.h"

class QLineEdit;

class TfmAuthKey : public TPage
{
    Q_OBJECT
public:
    explicit TfmAuthKey(QWidget *AOwner = nullptr);

    QLineEdit *edtAuthKey;
    QPushButton *btnWriteAuthKey;
    QPushButton *btnRewriteAuthKey;
    QPushButton *btnResetAuthKey;

    void btnWriteAuthKeyClick();
    void btnRewriteAuthKeyClick();
    void btnResetAuthKeyClick();
};
