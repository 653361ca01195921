/*
 * A wizard page with a list of connection kinds above a password field.
 */
#pragma once
// Serial port or TCP, and the system administrator's password.

#include "wizard/ParamPage.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace morwen {

class TfmSelectPortType : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmSelectPortType(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QListWidget *listBox = nullptr;
    QLabel *lbl1 = nullptr;
    QLineEdit *edtSysAdminPassword = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Positions the password row from the list's geometry, so it runs again whenever the page
    // changes size.
    void FormResize();
};

} // namespace morwen
