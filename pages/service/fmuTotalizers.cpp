/*
 * Reads one register of the chosen number and shows its name and contents. Three buttons share the
 * number field and differ in the driver method they call; each handler sets RegisterNumber, makes
 * the request and hands the code, name and formatted value to Show.
 */
#include "pages/service/fmuTotalizers.h"

#include "pages/service/ServicePageParts.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TfmTotalizers::TfmTotalizers(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmTotalizers"));
    setWindowTitle(N_("Регистры"));

    seRegisterNumber = NewSpin(this, "seRegisterNumber", "RegisterNumber", 0);
    auto output = [this](QLineEdit *&edit, const char *name) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
    };
    output(edtRegName, "edtRegName");
    output(edtRegContent, "edtRegContent");

    auto *grid = new QGridLayout;
    int row = 0;
    // The casts give all three pairs the same type, which the braced list needs in order to be
    // iterated; without them the spin box and the line edits would differ.
    for (auto [caption, input] : {std::pair{N_NOOP("Номер регистра:"), static_cast<QWidget *>(seRegisterNumber)},
                                  std::pair{N_NOOP("Название регистра:"), static_cast<QWidget *>(edtRegName)},
                                  std::pair{N_NOOP("Содержимое регистра:"), static_cast<QWidget *>(edtRegContent)}}) {
        AddGridRow(this, grid, row, caption, input);
    }
    grid->setColumnStretch(1, 1);
    btnGetOperationReg = NewRequestButton(this, "btnGetOperationReg", "Операционный регистр", "GetOperationReg",
                                          &TfmTotalizers::btnGetOperationRegClick);
    btnGetCashReg = NewRequestButton(this, "btnGetCashReg", "Денежный регистр", "GetCashReg", &TfmTotalizers::btnGetCashRegClick);
    btnGetCashRegEx = NewRequestButton(this, "btnGetCashRegEx", "Денежный регистр (K)", "GetCashRegEx",
                                       &TfmTotalizers::btnGetCashRegExClick);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnGetOperationReg);
    buttons->addWidget(btnGetCashReg);
    buttons->addWidget(btnGetCashRegEx);
    buttons->addStretch(1);
    // After the loop row equals 3, the number of rows added, so the button column stretches beside
    // all of them.
    grid->addLayout(buttons, 0, 3, row, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// Fills both fields or, for a nonzero code, empties both, so a failed read never leaves the
// previous register's data on the page.
void TfmTotalizers::Show(int ResultCode, const QString &Name, const QString &Value)
{
    edtRegName->setText(ResultCode == 0 ? Name : QString());
    edtRegContent->setText(ResultCode == 0 ? Value : QString());
}

void TfmTotalizers::btnGetOperationRegClick()
{
    TDriver &drv = Driver();
    drv.RegisterNumber = seRegisterNumber->value();
    const int code = drv.GetOperationReg();
    // A count shown as that many whole money units.
    const Currency units = Currency::fromUnits(qint64(drv.ContentsOfOperationRegister.value()) * 10000);
    // Currency counts in ten-thousandths: a count of 25 becomes 250000 units, which is 25 whole.
    // The widening to qint64 comes before the multiplication because a count of 300000 would
    // already exceed 32 bits.
    Show(code, drv.NameOperationReg, code == 0 ? drv.AmountToStr(units) : QString());
}

void TfmTotalizers::btnGetCashRegClick()
{
    TDriver &drv = Driver();
    drv.RegisterNumber = seRegisterNumber->value();
    // The code is kept because it is used twice: the amount is formatted only for 0, and Show uses
    // it to drop the name after a failure.
    const int code = drv.GetCashReg();
    Show(code, drv.NameCashReg, code == 0 ? drv.AmountToStr(drv.ContentsOfCashRegister) : QString());
}

// Differs from btnGetCashRegClick in the method and the name property; the contents arrive in the
// same ContentsOfCashRegister, so they must be read before another cash register request.
void TfmTotalizers::btnGetCashRegExClick()
{
    TDriver &drv = Driver();
    drv.RegisterNumber = seRegisterNumber->value();
    const int code = drv.GetCashRegEx();
    Show(code, drv.NameCashRegEx, code == 0 ? drv.AmountToStr(drv.ContentsOfCashRegister) : QString());
}
