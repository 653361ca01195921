/*
 * Gathers a description of the register and its FN and writes it to a file the operator picks.
 * Next combines what is typed on the page with the serial numbers and model read through the
 * driver into one record, proposes a file name built from them and saves. The factory code and
 * automat number are also kept in RegParams. The next page is named after the save, so cancelling
 * the dialog stays here.
 */
#include "wizard/fmuKKTParamsBrisk.h"

#include "wizard/PageControls.h"
#include "wizard/WizardFonts.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/StatusChecks.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuOpenRegParamsBrisk.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

TfmKKTParamsBrisk::TfmKKTParamsBrisk(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmKKTParamsBrisk"));
    setWindowTitle(QStringLiteral("Сохранить параметры ФР (Brisk)"));
    // Next calls the dialog through this member, so it can be replaced by assignment. The window
    // is looked up at the time of the call, when the page already sits in the frame.
    dlgSave = [this](const QString &AProposed) { return AskTextFileName(window(), AProposed); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    auto addRow = [this, grid](int ARow, const char *ALabelName, const QString &ACaption, QWidget *AInput) {
        auto *label = new QLabel(ACaption, this);
        label->setObjectName(QLatin1String(ALabelName));
        label->setBuddy(AInput);
        AInput->setFixedWidth(200);
        grid->addWidget(label, ARow, 0);
        grid->addWidget(AInput, ARow, 1);
    };
    edtFactoryCode = new QLineEdit(this);
    edtFactoryCode->setObjectName(QStringLiteral("edtFactoryCode"));
    addRow(0, "Label1", QStringLiteral("Код завода:"), edtFactoryCode);
    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    addRow(1, "Label2", QStringLiteral("Номер автомата:"), edtAutomatNumber);
    cbbModelFN = new QComboBox(this);
    cbbModelFN->setObjectName(QStringLiteral("cbbModelFN"));
    // The order matters: Next hands the position in this list, not the text, to FNModelToStr.
    // Index 1, for instance, stands for the entry "1.05".
    cbbModelFN->addItems({QStringLiteral("1.0"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    cbbModelFN->setCurrentIndex(0);
    addRow(2, "lbl2", QStringLiteral("Модель ФН:"), cbbModelFN);
    layout->addLayout(grid);
    layout->addSpacing(16);
    lbl1 = new QLabel(QStringLiteral("Нажмите \"Далее\", чтобы сохранить параметры ФР"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(BoldArial(15));
    layout->addWidget(lbl1);
    layout->addStretch(1);
}

void TfmKKTParamsBrisk::Next()
{
    TController &c = Controller();
    TBriskKKTParamsRec P;
    P.FactoryCode = edtFactoryCode->text();
    P.AutomatNumber = edtAutomatNumber->text().trimmed();
    // Stored before the register is read, so the number survives a failed exchange or a cancelled
    // save.
    c.RegParams.AutomatNumber = P.AutomatNumber;
    {
        TDisconnectAtEnd disconnect;
        TKestrel &drv = Driver();
        CheckResult(drv.ReadSerialNumber());
        // Both serials arrive in the same driver property. The register's must be copied here,
        // before FNGetSerial below puts the FN's in its place.
        P.KKTSerial = drv.SerialNumber;
        CheckResult(drv.GetDeviceMetrics());
        P.KKTModel = drv.UDescription;
        P.KKTModelNumber = QString::number(drv.UModel);
        CheckResult(drv.FNGetSerial());
        P.FNSerial = drv.SerialNumber;
    }
    c.RegParams.BriskFactoryCode = edtFactoryCode->text();
    P.FNModel = FNModelToStr(cbbModelFN->currentIndex());
    // The dialog opens after the block above has ended, so the link is not held while the operator
    // chooses a file.
    const QString file = dlgSave(BriskFileName(PCNow().date(), 4, c.RegParams.BriskFactoryCode, P.KKTSerial));
    if (file.isEmpty())
        return;
    SaveKKTParams(P, file);
    c.NextPageClass = PageClass<TfmOpenRegParamsBrisk>();
}

} // namespace morwen
