#include "wizard/fmuUserParams.h"

#include "shell/widgets/MessageBoxes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuINN.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

namespace {

void Require(const QLineEdit *AEdit, const QString &AName)
{
    if (AEdit->text().trimmed().isEmpty())
        throw EWizardError(QStringLiteral("Введите значение \"%1\"!").arg(AName));
}

} // namespace

TfmUserParams::TfmUserParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(QStringLiteral("Настройки места установки ККТ"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto addEdit = [&](const char *name, const char *caption, int maxLength) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(name).mid(3));
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        return edit;
    };
    edtUser = addEdit("edtUser", "Наименование организации:", 0);
    edtOperator = addEdit("edtOperator", "Имя оператора:", 0);
    edtAddress = addEdit("edtAddress", "Адрес расчетов:", 0);
    edtPaymentPlace = addEdit("edtPaymentPlace", "Место расчетов:", 256);
    edtSenderEmail = addEdit("edtSenderEmail", "E-mail отправителя:", 64);
    edtCashierINN = addEdit("edtCashierINN", "ИНН кассира*:", 64);
    layout->addLayout(grid);

    lblCashierINNNote = new QLabel(
        QStringLiteral("* Если нет необходимости передавать ИНН кассира, поле можно оставить пустым"), this);
    lblCashierINNNote->setObjectName(QStringLiteral("lblCashierINNNote"));
    lblCashierINNNote->setWordWrap(true);
    layout->addWidget(lblCashierINNNote);
    layout->addStretch(1);
    lblHint = new QLabel(QStringLiteral("Укажите нужные настройки и нажмите  \"Далее\""), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(lblHint);
}

void TfmUserParams::FormShow()
{
    LoadUserParams();
}

// The record's values when set, else the register's.
void TfmUserParams::LoadUserParams()
{
    TDisconnectAtEnd disconnect;
    const TRegParams &R = Controller().RegParams;
    edtUser->setText(!R.User.isEmpty() ? R.User : ReadTableStr(18, 1, 7));
    edtOperator->setText(!R.Cashier.isEmpty() ? R.Cashier : ReadTableStr(18, 1, 8));
    edtAddress->setText(!R.Address.isEmpty() ? R.Address : ReadTableStr(18, 1, 9));
    edtPaymentPlace->setText(!R.PayPlace.isEmpty() ? R.PayPlace : ReadTableStrDef(18, 1, 14));
    edtSenderEmail->setText(R.SenderEmail);
}

void TfmUserParams::ValidateUserParams()
{
    const bool noPlace = edtAddress->text().trimmed().isEmpty() && edtPaymentPlace->text().trimmed().isEmpty();
    Require(edtUser, QStringLiteral("Наименование организации"));
    Require(edtOperator, QStringLiteral("Имя оператора"));
    if (!noPlace)
        Require(edtAddress, QStringLiteral("Адрес организации"));
    if (Controller().RegParams.FFD > 1) {
        if (!noPlace && edtPaymentPlace->text().trimmed().isEmpty()) {
            const auto answer = ShowMessage(window(), QStringLiteral("Внимание"),
                                            QStringLiteral("Не введено место расчета\r\nПродолжить?\r\n"),
                                            QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel);
            if (answer != QMessageBox::Ok)
                Require(edtPaymentPlace, QStringLiteral("Место расчетов"));
        }
        Require(edtSenderEmail, QStringLiteral("E-mail отправителя"));
        const QString email = edtSenderEmail->text();
        const int at = email.indexOf(QLatin1Char('@'));
        if (at <= 0 || at == email.size() - 1)
            throw EWizardError(QStringLiteral("Введен некорректный E-mail отправителя"));
    }
    if (!edtCashierINN->text().isEmpty() && !CheckINN(edtCashierINN->text()))
        throw EWizardError(QStringLiteral("Введен невалидный \"ИНН кассира\" !"));
}

void TfmUserParams::SaveUserParams()
{
    TDisconnectAtEnd disconnect;
    TRegParams &R = Controller().RegParams;
    R.User = edtUser->text();
    R.Cashier = edtOperator->text();
    R.Address = edtAddress->text();
    R.PayPlace = edtPaymentPlace->text();
    R.SenderEmail = edtSenderEmail->text();
    R.CashierINN = edtCashierINN->text();
}

void TfmUserParams::Next()
{
    ValidateUserParams();
    SaveUserParams();
    Controller().NextPageClass = PageClass<TfmINN>();
}

} // namespace morwen
