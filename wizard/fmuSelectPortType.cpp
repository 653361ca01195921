/*
 * Lets the operator choose between a serial port and TCP and enter the system administrator's
 * password. FormShow fills the field from the shared driver object. Next checks the text, writes
 * the number back to the driver and then branches to the serial search or to the TCP page. There
 * is no layout object: FormResize places the password row by hand under the list.
 */
#include "wizard/fmuSelectPortType.h"

#include "wizard/ChoiceList.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuSearchDevice.h"
#include "wizard/fmuTCPParams.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace morwen {

TfmSelectPortType::TfmSelectPortType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectPortType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ККТ"));

    listBox = NewChoiceList(this, QStringLiteral("Тип подключения к ККТ"), 320);
    SetChoices(listBox, {QStringLiteral("COM-порт"), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)")});
    listBox->move(0, 40);

    lbl1 = new QLabel(QStringLiteral("Пароль системного администратора:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->adjustSize();

    edtSysAdminPassword = new QLineEdit(this);
    edtSysAdminPassword->setObjectName(QStringLiteral("edtSysAdminPassword"));
    edtSysAdminPassword->setEchoMode(QLineEdit::Password);
    // The upper bound keeps the number within an int. An empty field can still occur, so Next
    // checks the text again.
    edtSysAdminPassword->setValidator(new QIntValidator(0, 999999999, edtSysAdminPassword));
    edtSysAdminPassword->setFixedWidth(120);
    lbl1->setBuddy(edtSysAdminPassword);
    FormResize();
}

void TfmSelectPortType::FormShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
    const int password = Driver().SysAdminPassword;
    edtSysAdminPassword->setText(QString::number(password));
}

void TfmSelectPortType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    FormResize();
}

void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent *event)
{
    TParamPage::mouseDoubleClickEvent(event);
    Controller().Next();
}

void TfmSelectPortType::FormResize()
{
    CentreChoiceList(listBox);
    const int top = listBox->geometry().bottom() + 24;
    // Centres the label on the edit's height: an edit 24 high and a label 16 high shift the label
    // down by 4.
    lbl1->move(listBox->x(), top + (edtSysAdminPassword->sizeHint().height() - lbl1->height()) / 2);
    // QRect's right() is one pixel short of the real edge, hence the 1; the 10 is the gap.
    edtSysAdminPassword->move(lbl1->geometry().right() + 1 + 10, top);
}

void TfmSelectPortType::Next()
{
    bool ok = false;
    const QString text = edtSysAdminPassword->text().trimmed();
    const int password = text.toInt(&ok, 10);
    // Empty text fails the conversion too. Throwing here leaves the driver and the next page
    // untouched.
    if (!ok || password < 0)
        throw EWizardError(QStringLiteral("Введите пароль системного администратора (число)"));
    TKestrel &drv = Driver();
    drv.SysAdminPassword = password;
    drv.Password = drv.SysAdminPassword.value();
    TController &c = Controller();
    if (listBox->currentRow() == 0) {
        c.IsComConnection = true;
        c.NextPageClass = PageClass<TfmSearchDevice>();
    } else {
        c.IsComConnection = false;
        c.NextPageClass = PageClass<TfmTCPParams>();
    }
}

} // namespace morwen
