/*
 * Builds a small page whose button drives a whole receipt through the shared driver in one
 * handler. Arguments travel as driver properties set before each call, so the order of the
 * assignments matters. Every result goes to Check, which ends the handler at the first failure and
 * so skips the steps that follow.
 */
#include "pages/fiscal/fmuTestReceipt.h"

#include "kestrel/ResultCodes.h"
#include "pages/fiscal/PortRequest.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TfmTestReceipt::TfmTestReceipt(QWidget *AOwner) : TPage(AOwner), Clock(GuiRetryClock())
{
    setObjectName(QStringLiteral("fmTestReceipt"));
    setWindowTitle(N_("Тестовый чек"));
    seSaleCount = NewSpin(this, "seSaleCount", 3);
    seLineCount = NewSpin(this, "seLineCount", 5);
    auto *grid = new QGridLayout(this);
    int row = 0;
    for (const auto &[spin, caption] : {std::pair{seSaleCount, N_NOOP("Количество продаж:")}, {seLineCount, N_NOOP("Количество строк:")}}) {
        auto *label = new QLabel(GetRes(caption), this);
        label->setBuddy(spin);
        grid->addWidget(label, row, 0);
        grid->addWidget(spin, row, 1);
        ++row;
    }
    auto *btn = new QPushButton(GetRes("Тестовый чек"), this);
    btn->setObjectName(QStringLiteral("btnTestReceipt"));
    connectPortRequest(btn, this, &TfmTestReceipt::btnTestReceiptClick);
    grid->addWidget(btn, 0, 2);
    // The empty column 3 and the row below the last input take the spare space and keep the inputs
    // at the top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
}

void TfmTestReceipt::btnTestReceiptClick()
{
    TDriver &drv = Driver();
    Check(drv.LockPort());
    const bool noStop = false;
    // Only Busy is listed for a repeat; noStop never changes, so the page gives no way to
    // interrupt the repeats.
    auto retried = [&](int (TKestrel::*Operation)()) {
        return CallRetried([&] { return (Driver().*Operation)(); }, {kestrel::rc::Busy}, Clock, noStop);
    };
    // The query refreshes ECRMode, so it has to come before the mode is tested.
    Check(drv.GetECRStatus());
    if (drv.ECRMode == 8)
        Check(drv.SysAdminCancelCheck());
    const QString sale = Translate("Продажа");
    const QString line = Translate("строка");
    for (int k = 1; k <= seSaleCount->value(); ++k) {
        Check(drv.WaitForPrinting());
        drv.Price = Currency::fromUnits(100);
        drv.Quantity = 0.001;
        drv.Department = 1;
        drv.Tax1 = 0;
        drv.Tax2 = 0;
        drv.Tax3 = 0;
        drv.Tax4 = 0;
        // Set on each pass because the line loop below reuses StringForPrinting. With 3 sales and
        // 5 lines there are 3 sales to register and 15 strings to print.
        drv.StringForPrinting = QStringLiteral("%1 № %2").arg(sale).arg(k);
        Check(retried(&TKestrel::Sale));
        drv.UseJournalRibbon = false;
        drv.UseReceiptRibbon = true;
        for (int j = 1; j <= seLineCount->value(); ++j) {
            drv.StringForPrinting = QStringLiteral("%1 № %2, %3 %4").arg(sale).arg(k).arg(line).arg(j);
            Check(drv.PrintString());
        }
    }
    drv.Summ1 = Currency();
    // Cleared so that the text of the last printed line does not go into the closing call.
    drv.StringForPrinting = QString();
    Check(retried(&TKestrel::CloseCheck));
}
