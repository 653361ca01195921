/*
 * Asks the register for its short or long printer status and shows it decoded in a memo. Both
 * handlers take the same path: clear the memo, make the request, collect the answer from the
 * driver with ReadIBMStatus, then format it. The flag given to ReadIBMStatus and the report
 * function must match the request just made.
 */
#include "pages/printing/fmuIBMPrinter.h"

#include "pages/printing/core/IBMStatusReport.h"
#include "pages/service/ServicePageParts.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfmIBMPrinter::TfmIBMPrinter(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmIBMPrinter"));
    setWindowTitle(N_("Принтер IBM"));

    Memo = CreateReportMemo(this);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnShortStatus = NewRequestButton(this, "btnShortStatus", "Краткий запрос", "GetShortIBMStatus",
                                      &TfmIBMPrinter::btnShortStatusClick);
    btnLongStatus =
        NewRequestButton(this, "btnLongStatus", "Длинный запрос", "GetIBMStatus", &TfmIBMPrinter::btnLongStatusClick);
    btnClear = new QPushButton(N_("Очистить"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Clearing needs no driver, so the button is wired straight to the memo.
    connect(btnClear, &QPushButton::clicked, Memo, &QPlainTextEdit::clear);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *btn : {btnShortStatus, btnLongStatus, btnClear})
        buttons->addWidget(btn);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

void TfmIBMPrinter::btnShortStatusClick()
{
    const TMemoUpdateLock hold(Memo);
    Memo->clear();
    TDriver &Drv = Driver();
    // A nonzero result leaves the memo empty, so an old status cannot pass for a new one.
    if (Drv.GetShortIBMStatus() != 0)
        return;
    ShowReport(Memo, IBMShortReport(ReadIBMStatus(Drv, false)), TReportCaret::Start);
}

void TfmIBMPrinter::btnLongStatusClick()
{
    const TMemoUpdateLock hold(Memo);
    Memo->clear();
    TDriver &Drv = Driver();
    if (Drv.GetIBMStatus() != 0)
        return;
    // Here true goes with the long request, as false does with the short one.
    ShowReport(Memo, IBMLongReport(ReadIBMStatus(Drv, true)), TReportCaret::Start);
}
