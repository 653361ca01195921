#include "wizard/fmuRegParamsBrisk.h"

#include "wizard/PageControls.h"
#include "wizard/WizardFonts.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuFiscalizationBefore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

TfmRegParamsBrisk::TfmRegParamsBrisk(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmRegParamsBrisk"));
    setWindowTitle(QStringLiteral("Параметры регистрации (Brisk)"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    int rows = 0;
    auto addRow = [this, grid, &rows](const QString &ACaption, QWidget *AInput) {
        auto *label = new QLabel(ACaption, this);
        label->setBuddy(AInput);
        AInput->setFixedWidth(300);
        grid->addWidget(label, rows, 0);
        grid->addWidget(AInput, rows, 1);
        ++rows;
        return label;
    };
    auto newEdit = [this](const char *AName, int AMaxLength) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(AName));
        if (AMaxLength > 0)
            edit->setMaxLength(AMaxLength);
        return edit;
    };
    auto newList = [this](const char *AName, const QStringList &AItems) {
        auto *list = new QComboBox(this);
        list->setObjectName(QLatin1String(AName));
        list->addItems(AItems);
        list->setCurrentIndex(0);
        return list;
    };
    // Position and name go into the register's one cashier field together (Next checks the
    // sum); a pasted name comes in whole rather than cut.
    edtCashierName = newEdit("edtCashierName", 0);
    LimitTyping(edtCashierName, kCashierField.Size);
    addRow(QStringLiteral("ФИО кассира:"), edtCashierName);
    edtCashierPosition = newEdit("edtCashierPosition", 0);
    LimitTyping(edtCashierPosition, kCashierField.Size);
    addRow(QStringLiteral("Должность кассира:"), edtCashierPosition);
    edtCashierINN = newEdit("edtCashierINN", 12);
    SetDigitsOnly(edtCashierINN);
    addRow(QStringLiteral("ИНН кассира:"), edtCashierINN);
    edtFNSSite = newEdit("edtFNSSite", 0);
    LimitTyping(edtFNSSite, kTaxOfficeURLField.Size);
    edtFNSSite->setText(BriskTaxOfficeURL());
    addRow(QStringLiteral("Сайт ФНС:"), edtFNSSite);
    edtSenderEmail = newEdit("edtSenderEmail", 0);
    LimitTyping(edtSenderEmail, kSenderEmailField.Size);
    edtSenderEmail->setText(BriskSenderEmail());
    addRow(QStringLiteral("Адрес отправителя:"), edtSenderEmail);
    cbbFFD = newList("cbbFFD", {QStringLiteral("1.0"), QStringLiteral("1.0 beta"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    addRow(QStringLiteral("Версия ФФД:"), cbbFFD);
    cbbReasonCode = newList("cbbReasonCode", {QStringLiteral("Замена ОФД"), QStringLiteral("Изменение реквизитов"),
                                              QStringLiteral("Изменение настроек ККТ")});
    lblReasonCode = addRow(QStringLiteral("Причина перерегистрации:"), cbbReasonCode);
    lblReasonCode->setObjectName(QStringLiteral("lblReasonCode"));
    layout->addLayout(grid);
    layout->addSpacing(16);
    auto *hint = new QLabel(QStringLiteral("Нажмите \"Далее\""), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setFont(BoldArial(15));
    layout->addWidget(hint);
    layout->addStretch(1);
}

void TfmRegParamsBrisk::FormShow()
{
    const TRegParams &R = Controller().RegParams;
    const bool reason = !R.FirstTime && !R.NewFN;
    lblReasonCode->setVisible(reason);
    cbbReasonCode->setVisible(reason);
}

void TfmRegParamsBrisk::Next()
{
    // The closing cashier's rule: blanks alone are no name.
    if (edtCashierName->text().trimmed().isEmpty())
        throw EWizardError(QStringLiteral("Введите ФИО кассира!"));
    if (edtCashierPosition->text().trimmed().isEmpty())
        throw EWizardError(QStringLiteral("Введите должность кассира!"));
    const QString inn = edtCashierINN->text();
    if (!inn.isEmpty() && !IsValidINN(inn))
        throw EWizardError(QStringLiteral("Некорректный ИНН кассира!"));
    const QString cashier = edtCashierPosition->text().trimmed() + QLatin1Char(' ') + edtCashierName->text().trimmed();
    CheckLength(cashier, kCashierField.Size, QStringLiteral("Должность и ФИО кассира"));
    // As the OFD page keeps them: trimmed, checked, the site confirmed when it is not the usual.
    const QString site = CheckTaxOfficeURL(window(), edtFNSSite->text(), QStringLiteral("Сайт ФНС"));
    bool hasSenderEmail = true;
    {
        TDisconnectAtEnd disconnect;
        hasSenderEmail = HasRegistrationField(kSenderEmailField.Field);
    }
    // A register without the field cannot keep an address: none is asked for.
    const QString email = hasSenderEmail ? CheckSenderEmail(edtSenderEmail->text(), QStringLiteral("Адрес отправителя"),
                                                            kSenderEmailField.Size)
                                         : QString();
    TController &c = Controller();
    TRegParams &R = c.RegParams;
    R.Cashier = cashier;
    R.CashierINN = inn;
    R.TaxOfficeURL = site;
    R.SenderEmail = email;
    // The customer's files number the versions by the list position.
    R.FFD = cbbFFD->currentIndex();
    R.ReasonCode = R.NewFN ? 1 : cbbReasonCode->currentIndex() + 2;
    // The file's excise, gambling, lottery and printer flags are extended work modes 0 to 3 (the
    // later ones belong to FFD 1.2, which the file does not know); the preview drops them where
    // the register keeps none.
    R.WorkModeEx = BriskWorkModeEx(R);
    c.NextPageClass = PageClass<TfmFiscalizationBefore>();
}

} // namespace morwen
