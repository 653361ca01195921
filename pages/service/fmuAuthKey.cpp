/*
 * Builds a page with one key field and three buttons, each bound to one driver call. Writing and
 * rewriting copy the field into the driver's AuthKey right before the call and empty the field
 * once it returns 0; resetting takes nothing from the field.
 */
#include "pages/service/fmuAuthKey.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmAuthKey::TfmAuthKey(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmAuthKey"));
    setWindowTitle(N_("Авторизация"));

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(N_("Ключ авторизации (HEX, 16 байт):"), this);
    edtAuthKey = new QLineEdit(this);
    edtAuthKey->setObjectName(QStringLiteral("edtAuthKey"));
    // The typed key is masked on the screen.
    edtAuthKey->setEchoMode(QLineEdit::Password);
    edtAuthKey->setToolTip(QStringLiteral("AuthKey"));
    SetTag(edtAuthKey, TagNotStored);
    label->setBuddy(edtAuthKey);
    layout->addWidget(label);
    layout->addWidget(edtAuthKey);

    // Stores the new button in the member passed by reference and appends it to the layout, so the
    // order of the add calls is the order on the page.
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmAuthKey::*handler)()) {
        btn = NewRequestButton(this, name, caption, hint, handler);
        layout->addWidget(btn, 0, Qt::AlignLeft);
    };
    add(btnWriteAuthKey, "btnWriteAuthKey", N_NOOP("Записать ключ авторизации"), "WriteAuthKey", &TfmAuthKey::btnWriteAuthKeyClick);
    add(btnRewriteAuthKey, "btnRewriteAuthKey", N_NOOP("Перезаписать ключ авторизации"), "RewriteAuthKey",
        &TfmAuthKey::btnRewriteAuthKeyClick);
    add(btnResetAuthKey, "btnResetAuthKey", N_NOOP("Сбросить ключ авторизации"), "ResetAuthKey", &TfmAuthKey::btnResetAuthKeyClick);
    layout->addStretch(1);
}

void TfmAuthKey::btnWriteAuthKeyClick()
{
    TDriver &drv = Driver();
    drv.AuthKey = edtAuthKey->text();
    // The key leaves the field only on success; after a failure it stays for another try.
    if (drv.WriteAuthKey() == 0)
        edtAuthKey->clear();
}

void TfmAuthKey::btnRewriteAuthKeyClick()
{
    TDriver &drv = Driver();
    drv.AuthKey = edtAuthKey->text();
    // Same rule as for writing: a nonzero result keeps the text.
    if (drv.RewriteAuthKey() == 0)
        edtAuthKey->clear();
}

// The field keeps whatever was typed, whether the reset succeeds or not.
void TfmAuthKey::btnResetAuthKeyClick() { Driver().ResetAuthKey(); }
