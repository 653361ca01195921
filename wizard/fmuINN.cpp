#include "wizard/fmuINN.h"

#include "shell/widgets/MessageBoxes.h"
#include "wizard/PageControls.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuWorkMode.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

namespace {

constexpr int kINNLengthYur = 10;
constexpr int kINNLength = 12;
constexpr int kRNMLength = 20;

} // namespace

TfmINN::TfmINN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmINN"));
    setWindowTitle(QStringLiteral("Введите ИНН и РНМ ККТ"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    auto *lblINN = new QLabel(QStringLiteral("ИНН:"), this);
    lblINN->setObjectName(QStringLiteral("lblINN"));
    edtINN = new QLineEdit(this);
    edtINN->setObjectName(QStringLiteral("edtINN"));
    edtINN->setMaxLength(kINNLength);
    edtINN->setFixedWidth(200);
    SetDigitsOnly(edtINN);
    SetButtonFaceWhenDisabled(edtINN);
    lblINN->setBuddy(edtINN);
    auto *lblRNM = new QLabel(QStringLiteral("РНМ:"), this);
    lblRNM->setObjectName(QStringLiteral("lblRNM"));
    edtRNM = new QLineEdit(this);
    edtRNM->setObjectName(QStringLiteral("edtRNM"));
    edtRNM->setMaxLength(kRNMLength);
    edtRNM->setFixedWidth(200);
    SetDigitsOnly(edtRNM);
    SetButtonFaceWhenDisabled(edtRNM);
    lblRNM->setBuddy(edtRNM);
    grid->addWidget(lblINN, 0, 0);
    grid->addWidget(edtINN, 0, 1);
    grid->addWidget(lblRNM, 1, 0);
    grid->addWidget(edtRNM, 1, 1);
    layout->addLayout(grid);

    lblInfo = new QLabel(QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->hide();
    layout->addSpacing(12);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
    lblHint = new QLabel(QStringLiteral("Нажмите \"Далее\" для продолжения"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(lblHint);
}

void TfmINN::FormShow()
{
    const TRegParams &R = Controller().RegParams;
    const bool editable = R.FirstTime || R.NewFN;
    lblInfo->setVisible(!editable);
    edtINN->setEnabled(editable);
    edtRNM->setEnabled(editable);
    edtINN->clear();
    edtRNM->clear();
    edtINN->setMaxLength(Controller().Yur ? kINNLengthYur : kINNLength);
    // Entries of this run survive Back and Next; otherwise a registered register shows its own.
    if (!R.INN.isEmpty() || !R.RNM.isEmpty()) {
        edtINN->setText(R.INN);
        edtRNM->setText(R.RNM);
    } else if (!R.FirstTime) {
        // The link stays open: the next page goes on reading.
        edtINN->setText(ReadTableStr(18, 1, 2).trimmed());
        edtRNM->setText(ReadTableStr(18, 1, 3).trimmed());
    }
    if (edtINN->isEnabled()) {
        edtINN->setFocus();
        edtINN->setCursorPosition(0);
    }
}

void TfmINN::CheckDeviceRNM()
{
    QString serial;
    {
        TDisconnectAtEnd disconnect;
        TKestrel &drv = Driver();
        CheckResult(drv.ReadSerialNumber());
        serial = drv.SerialNumber.value().trimmed();
    }
    if (CheckRNM(edtRNM->text().trimmed(), edtINN->text().trimmed(), serial))
        return;
    const auto answer = ShowMessage(window(), QStringLiteral("Внимание!"),
                                    QStringLiteral("Введен некорректный РНМ для данной ККТ\r\nВсе равно продолжить?"),
                                    QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        Abort();
}

void TfmINN::Next()
{
    if (!CheckINN(edtINN->text()))
        throw EWizardError(QStringLiteral("Введен некорректный ИНН!"));
    if (edtRNM->text().isEmpty())
        throw EWizardError(QStringLiteral("Введите РНМ!"));
    CheckDeviceRNM();
    TController &c = Controller();
    c.RegParams.INN = edtINN->text();
    c.RegParams.RNM = edtRNM->text();
    c.NextPageClass = PageClass<TfmWorkMode>();
}

} // namespace morwen
