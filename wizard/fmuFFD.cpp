/*
 * Offers the fiscal document format, starting from the one the register reports, and stores the
 * chosen code in the registration record. Next asks the register for its model and, if that does
 * not settle the matter, for its firmware version. A doubtful match brings a question and not a
 * refusal.
 */
#include "wizard/fmuFFD.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/FFDCheck.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuOFDParams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

namespace {
// These codes travel as the entries' data and are not list positions: FFD 1.2 is code 4 at index
// 1.
constexpr int kFFD105 = 2;
constexpr int kFFD12 = 4;
} // namespace

TfmFFD::TfmFFD(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFFD"));
    setWindowTitle(QStringLiteral("Версия ФФД"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 16);
    auto *row = new QGridLayout;
    lbl1 = new QLabel(QStringLiteral("Версия ФФД:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    cbbFFD = new QComboBox(this);
    cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
    cbbFFD->addItem(QStringLiteral("ФФД 1.05"), kFFD105);
    cbbFFD->addItem(QStringLiteral("ФФД 1.2"), kFFD12);
    cbbFFD->setMinimumWidth(160);
    lbl1->setBuddy(cbbFFD);
    row->addWidget(lbl1, 0, 0);
    row->addWidget(cbbFFD, 0, 1);
    row->setColumnStretch(2, 1);
    layout->addLayout(row);
    layout->addSpacing(24);
    lbl2 = new QLabel(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    layout->addWidget(lbl2);
    layout->addStretch(1);
}

void TfmFFD::FormShow()
{
    // The link stays open: the next page reads the register at once.
    const int index = cbbFFD->findData(ReadFFDVersion());
    // findData gives -1 for a version not in the list, which falls back to FFD 1.05; code 4
    // selects index 1.
    cbbFFD->setCurrentIndex(index < 0 ? 0 : index);
}

int TfmFFD::SelectedCode() const { return cbbFFD->currentData().toInt(); }

void TfmFFD::Next()
{
    const int code = SelectedCode();
    TKestrel &drv = Driver();
    CheckResult(drv.GetDeviceMetrics());
    // Model 152 and registers for which IsKelvory() holds need no firmware check. For the others
    // GetECRStatus must run first, because it supplies the ECRSoftVersion that is judged.
    bool supported = drv.UModel == 152 || IsKelvory();
    if (!supported) {
        CheckResult(drv.GetECRStatus());
        supported = FirmwareSupportsFFD12(drv.UModel, false, drv.ECRSoftVersion);
    }
    if (!supported && code == kFFD12) {
        const auto answer = ShowMessage(window(), QStringLiteral("Внимание!"),
                                        QStringLiteral("Установленная в ККТ версия прошивки\r\nскорее всего несовместима ФФД 1.2\r\n"
                                                       "Вы уверены, что хотите продолжить?"),
                                        QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        // Any answer but Ok stops here, before the record and the next page are set, so the
        // earlier choice stays in force. The question comes up only for FFD 1.2; with 1.05 the
        // result of the check is not used.
        if (answer != QMessageBox::Ok)
            Abort();
    }
    TController &c = Controller();
    c.RegParams.FFD = code;
    c.NextPageClass = PageClass<TfmOFDParams>();
}

} // namespace morwen
