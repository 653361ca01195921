/*
 * Completes the registration record with serial numbers read from the register, shows it as a
 * report and registers from that same record on Next. FormShow has to run before Next, because it
 * changes the controller's record in place and Fiscalize is given the result.
 */
#include "wizard/fmuFiscalizationBefore.h"

#include "wizard/WizardFonts.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuFiscalizationInfo.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace morwen {

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(QStringLiteral("Регистрация ККТ"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(PixelFont(QStringLiteral("Arial"), 15));
    layout->addWidget(lbl1);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(QStringLiteral("Параметры регистрации"));
    Memo->setFont(PixelFont(QStringLiteral("Courier New"), 15));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setReadOnly(true);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);
}

void TfmFiscalizationBefore::FormShow()
{
    TDisconnectAtEnd disconnect;
    // A reference and not a copy: the serials and the dropped fields must reach the record that
    // Next uses.
    TRegParams &R = Controller().RegParams;
    lbl1->setText(R.FirstTime ? QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:")
                              : QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    TKestrel &drv = Driver();
    CheckResult(drv.ReadSerialNumber());
    // Both serial calls answer in the same SerialNumber property, so this value is saved before
    // FNGetSerial replaces it.
    R.KKTSerial = drv.SerialNumber;
    CheckResult(drv.FNGetSerial());
    R.FNSerial = drv.SerialNumber;
    // Done before the report is built, so the operator does not see fields that have been dropped
    // from the record.
    DropUnkeptFields(R);
    FSlip.setWidth(80);
    FSlip.setWidth2(24);
    FSlip.setRightAligned(false);
    // The slip outlives a single show; without clearing, a second visit would put a second report
    // below the first.
    FSlip.Clear();
    AddRegistrationReport(FSlip, false, R);
    Memo->setPlainText(FSlip.Lines().join(QLatin1Char('\n')));
}

void TfmFiscalizationBefore::Next()
{
    {
        TDisconnectAtEnd disconnect;
        // If this throws, the line naming the next page is not reached.
        Fiscalize(Controller().RegParams);
    }
    Controller().NextPageClass = PageClass<TfmFiscalizationInfo>();
}

} // namespace morwen
