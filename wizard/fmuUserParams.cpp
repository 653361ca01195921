/*
 * Collects the organisation, operator, address, place of settlement, sender e-mail and cashier INN
 * and hands them on through the controller's RegParams; the page reads the register but writes
 * nothing to it. FormShow fills the edits through LoadUserParams, which also finds out which
 * optional fields the register has. Those two flags then decide what is enabled, checked and
 * stored. Next validates before it saves: a refused entry raises, so neither the record nor the
 * next page changes.
 */
#include "wizard/fmuUserParams.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuINN.h"
#include "wizard/PageControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

TfmUserParams::TfmUserParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(QStringLiteral("Настройки места установки ККТ"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call takes the next grid row, since row is captured by reference. The label's name is
    // the edit's with the first three letters replaced: "edtUser" gives "lblUser".
    auto addEdit = [&](const char *name, const char *caption, int maxLength) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(name).mid(3));
        LimitTyping(edit, maxLength);
        SetButtonFaceWhenDisabled(edit);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        return edit;
    };
    // Typing stops at what the register's fields hold; pasted text and values shown from the
    // register stay whole, and Next refuses what a field cannot take.
    edtUser = addEdit("edtUser", "Наименование организации:", kUserField.Size);
    edtOperator = addEdit("edtOperator", "Имя оператора:", kCashierField.Size);
    edtAddress = addEdit("edtAddress", "Адрес расчетов:", kAddressField.Size);
    edtPaymentPlace = addEdit("edtPaymentPlace", "Место расчетов:", kPayPlaceField.Size);
    edtSenderEmail = addEdit("edtSenderEmail", "E-mail отправителя:", kSenderEmailField.Size);
    // 64 only bounds the typing and is no INN length; ValidateUserParams decides whether the
    // number is acceptable.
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
    // Has to come first: it sets FHasPayPlace and FHasSenderEmail, which the next two lines read.
    LoadUserParams();
    edtPaymentPlace->setEnabled(FHasPayPlace);
    edtSenderEmail->setEnabled(FHasSenderEmail);
}

// The record's values when set, else the register's.
void TfmUserParams::LoadUserParams()
{
    // Lives until the method returns, so the table reads and both field queries fall within its
    // lifetime.
    TDisconnectAtEnd disconnect;
    const TRegParams &R = Controller().RegParams;
    SetWholeText(edtUser, !R.User.isEmpty() ? R.User : ReadTableStr(18, 1, 7));
    SetWholeText(edtOperator, !R.Cashier.isEmpty() ? R.Cashier : ReadTableStr(18, 1, 8));
    SetWholeText(edtAddress, !R.Address.isEmpty() ? R.Address : ReadTableStr(18, 1, 9));
    // Unlike the three fields above, this one can be missing on an older model, hence the Def
    // variant of the read.
    SetWholeText(edtPaymentPlace, !R.PayPlace.isEmpty() ? R.PayPlace : ReadTableStrDef(18, 1, 14));
    // The sender's address has no fallback to the register: an empty record shows an empty edit.
    // The cashier's INN is not loaded at all, so its edit keeps what was typed.
    SetWholeText(edtSenderEmail, R.SenderEmail);
    FHasPayPlace = HasRegistrationField(kPayPlaceField.Field);
    FHasSenderEmail = HasRegistrationField(kSenderEmailField.Field);
}

// The first failed check raises and ends the method, so the order of the checks decides which
// message the operator sees.
void TfmUserParams::ValidateUserParams()
{
    RequireText(edtUser->text(), QStringLiteral("Наименование организации"), kUserField.Size);
    RequireText(edtOperator->text(), QStringLiteral("Имя оператора"), kCashierField.Size);
    // Without the field in the register the place counts as empty, whatever text the disabled edit
    // shows, and so passes the length check.
    const QString place = FHasPayPlace ? edtPaymentPlace->text().trimmed() : QString();
    CheckAddress(edtAddress->text(), place, QStringLiteral("Адрес организации"));
    CheckLength(edtAddress->text().trimmed(), kAddressField.Size, QStringLiteral("Адрес организации"));
    CheckLength(place, kPayPlaceField.Size, QStringLiteral("Место расчетов"));
    // For FFD 1 and below the missing place is not asked about and the form of the e-mail is not
    // checked.
    if (Controller().RegParams.FFD > 1) {
        // An address without a place: the place may be left out, once the operator agrees.
        if (FHasPayPlace && !edtAddress->text().trimmed().isEmpty() && place.isEmpty()) {
            const auto answer = ShowMessage(window(), QStringLiteral("Внимание"),
                                            QStringLiteral("Не введено место расчета\r\nПродолжить?\r\n"),
                                            QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel);
            // The place is known to be empty here, so a declined question ends in the ordinary
            // missing value error.
            if (answer != QMessageBox::Ok)
                RequireText(place, QStringLiteral("Место расчетов"));
        }
        // A register without the field cannot keep an address: none is asked for.
        if (FHasSenderEmail)
            CheckSenderEmail(edtSenderEmail->text());
    }
    // Stands outside the FFD condition, so the length limit holds for every FFD.
    if (FHasSenderEmail)
        CheckLength(edtSenderEmail->text().trimmed(), kSenderEmailField.Size, QStringLiteral("E-mail отправителя"));
    // The edit takes any character: one that is no digit makes the INN invalid, not a number error.
    const QString cashierINN = edtCashierINN->text().trimmed();
    // The INN is optional: blanks alone are trimmed to nothing and pass.
    if (!cashierINN.isEmpty() && !IsValidINN(cashierINN))
        throw EWizardError(QStringLiteral("Введен невалидный \"ИНН кассира\" !"));
}

void TfmUserParams::SaveUserParams()
{
    TDisconnectAtEnd disconnect;
    TRegParams &R = Controller().RegParams;
    // The blanks around an entry are no part of it (the report reads the register's values
    // trimmed as well).
    R.User = edtUser->text().trimmed();
    R.Cashier = edtOperator->text().trimmed();
    R.Address = edtAddress->text().trimmed();
    // An absent field is stored as empty, so text left in a disabled edit never gets into the
    // record. The same goes for the sender's address below.
    R.PayPlace = FHasPayPlace ? edtPaymentPlace->text().trimmed() : QString();
    R.SenderEmail = FHasSenderEmail ? edtSenderEmail->text().trimmed() : QString();
    R.CashierINN = edtCashierINN->text().trimmed();
}

void TfmUserParams::Next()
{
    ValidateUserParams();
    SaveUserParams();
    Controller().NextPageClass = PageClass<TfmINN>();
}

} // namespace morwen
