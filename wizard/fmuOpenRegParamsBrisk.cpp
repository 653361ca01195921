#include "wizard/fmuOpenRegParamsBrisk.h"

#include "wizard/PageControls.h"
#include "wizard/WizardFonts.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuRegParamsBrisk.h"

#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

TfmOpenRegParamsBrisk::TfmOpenRegParamsBrisk(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsBrisk"));
    setWindowTitle(QStringLiteral("Открыть файл с парметрами (Brisk)"));
    dlgOpen = [this] {
        QFileDialog dialog(window());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setNameFilters({QStringLiteral("*.txt (*.txt)"), QStringLiteral("*.* (*)")});
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    lbl2 = new QLabel(QStringLiteral("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setFont(BoldArial(15));
    lbl2->setWordWrap(true);
    layout->addWidget(lbl2);
    layout->addStretch(1);
}

void TfmOpenRegParamsBrisk::Next()
{
    const QString file = dlgOpen();
    if (file.isEmpty())
        return;
    TController &c = Controller();
    // The record takes the file only once every value has passed, the registration number
    // held against this register as on the INN page.
    TRegParams R = c.RegParams;
    LoadRegParams(R, file);
    {
        TDisconnectAtEnd disconnect;
        TKestrel &drv = Driver();
        CheckResult(drv.FNGetSerial());
        R.FNSerial = drv.SerialNumber;
        CheckResult(drv.ReadSerialNumber());
        R.KKTSerial = drv.SerialNumber;
        // Without a new FN the file may not change the taxpayer: the INN page locks both. A
        // register registered with none has nothing to keep (the registration refuses that road).
        if (!R.FirstTime && !R.NewFN) {
            const QString registeredINN = ReadTableStr(18, 1, 2);
            if (!registeredINN.trimmed().isEmpty())
                CheckTaxpayerKept(R.INN, R.RNM, registeredINN, ReadTableStr(18, 1, 3));
        }
    }
    ConfirmRNM(window(), R.RNM, R.INN, R.KKTSerial);
    c.RegParams = R;
    c.NextPageClass = PageClass<TfmRegParamsBrisk>();
}

} // namespace morwen
