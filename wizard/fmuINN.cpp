/*
 * Collects the taxpayer's INN and the register's RNM and passes them to the registration record
 * once they have been checked. FormShow fills both edits from RegParams or, for a register that is
 * already registered, from its table 18. Next tests the entries on the page, then confirms them
 * against the serial number read from the register. A throw at any of these steps comes before
 * RegParams is written, so a refused page leaves the record as it was.
 */
#include "wizard/fmuINN.h"

#include "wizard/core/DriverLink.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuWorkMode.h"
#include "wizard/PageControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

namespace {

constexpr int kINNLengthYur = 10;
constexpr int kINNLength = 12;

} // namespace

TfmINN::TfmINN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmINN"));
    setWindowTitle(QStringLiteral("Введите ИНН и РНМ ККТ"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    int rows = 0;
    // The label's object name is the edit's without its three-letter prefix: "edtINN" gives
    // "lblINN". The row counter is captured by reference, so the order of the calls sets the order
    // on the page.
    auto addEdit = [this, grid, &rows](const char *name, const char *caption, int maxLength) {
        const int row = rows++;
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(name).mid(3));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        edit->setFixedWidth(200);
        SetDigitsOnly(edit);
        SetButtonFaceWhenDisabled(edit);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    edtINN = addEdit("edtINN", "ИНН:", kINNLength);
    edtRNM = addEdit("edtRNM", "РНМ:", kRNMLength);
    layout->addLayout(grid);

    lblInfo = new QLabel(TaxpayerLockedText(), this);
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
    // With neither a first registration nor a new FN the values can be read but not changed; Next
    // still checks them.
    const bool editable = R.FirstTime || R.NewFN;
    lblInfo->setVisible(!editable);
    edtINN->setEnabled(editable);
    edtRNM->setEnabled(editable);
    edtINN->clear();
    edtRNM->clear();
    // The client type limits what the operator types; an INN the register or this run already
    // holds is shown whole (a legal entity's register may carry a 12-digit one) and checked on Next.
    SetTypingLimit(edtINN, Controller().Yur ? kINNLengthYur : kINNLength);
    // Entries of this run survive Back and Next; otherwise a registered register shows its own.
    if (!R.INN.isEmpty() || !R.RNM.isEmpty()) {
        // One filled value is enough to take both from the record: with an INN but no RNM, the RNM
        // edit ends up empty and the register is not read.
        SetWholeText(edtINN, R.INN);
        edtRNM->setText(R.RNM);
    } else if (!R.FirstTime) {
        // The link stays open: the next page goes on reading.
        SetWholeText(edtINN, ReadTableStr(18, 1, 2).trimmed());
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
        // The guard is confined to this block so that the link is released before ConfirmRNM runs
        // with the window. The serial is copied out first for the same reason.
        TDisconnectAtEnd disconnect;
        TKestrel &drv = Driver();
        CheckResult(drv.ReadSerialNumber());
        serial = drv.SerialNumber.value().trimmed();
    }
    ConfirmRNM(window(), edtRNM->text(), edtINN->text(), serial);
}

void TfmINN::Next()
{
    // The checks that need no register come first, so a mistyped INN is refused without any
    // exchange with the device.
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
