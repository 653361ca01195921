/*
 * Runs register reports from a two-column block of buttons and shows text results in a memo. Ten
 * buttons share one lambda that clears the memo, locks the driver and calls a method given as a
 * member pointer. Opening the shift and the settlement report have more to show: they go through
 * RunReport, which collects lines while the driver is locked and puts them into the memo even when
 * a step fails.
 */
#include "pages/printing/fmuReports.h"

#include "pages/fiscal/core/FNReports.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ReportLines.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The model whose short status carries the state of the marking-code key update.
constexpr int KeyUpdateModelId = 254;

} // namespace

TfmReports::TfmReports(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmReports"));
    setWindowTitle(N_("Отчеты"));

    memResult = CreateReportMemo(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Two columns of buttons under the memo: twelve in one column do not fit the start size.
    auto *buttons = new QGridLayout;
    buttons->setVerticalSpacing(4);
    int count = 0;
    // Places buttons in the order of the calls, row by row: with count 0 and 1 they fill row 0,
    // with count 2 the next one starts row 1 at column 0. Twelve buttons take six rows, and moving
    // a call moves its button.
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        buttons->addWidget(btn, count / 2, count % 2);
        ++count;
    };
    // A report button only calls its operation: the status panel shows the result.
    auto report = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                      int (TKestrel::*operation)()) {
        add(btn, name, caption, hint);
        // The outer lambda captures by reference, since it runs only inside the constructor. The
        // click lambdas run after the constructor has returned, so they keep copies of this and of
        // the member pointer.
        connect(btn, &QPushButton::clicked, this, [this, operation] {
            RunRequest(this, [this, operation] {
                // Cleared before the driver is called, so the text of an earlier report does not
                // stay beside the result of this one.
                memResult->clear();
                TDriver &drv = Driver();
                const auto lock = drv.Lock();
                (drv.*operation)();
            });
        });
    };
    report(btnPrintReportWithoutCleaning, "btnPrintReportWithoutCleaning", "Снять отчёт без гашения",
           "PrintReportWithoutCleaning", &TKestrel::PrintReportWithoutCleaning);
    report(btnPrintReportWithCleaning, "btnPrintReportWithCleaning", "Закрыть смену", "PrintReportWithCleaning",
           &TKestrel::PrintReportWithCleaning);
    report(btnPrintZReportInBuffer, "btnPrintZReportInBuffer", "Снять отчёт с гашением в буфер",
           "PrintZReportInBuffer", &TKestrel::PrintZReportInBuffer);
    report(btnPrintZReportFromBuffer, "btnPrintZReportFromBuffer", "Распечатать отчёт с гашением из буфера",
           "PrintZReportFromBuffer", &TKestrel::PrintZReportFromBuffer);
    report(btnPrintDepartmentReport, "btnPrintDepartmentReport", "Снять отчёт по отделам", "PrintDepartmentReport",
           &TKestrel::PrintDepartmentReport);
    report(btnPrintTaxReport, "btnPrintTaxReport", "Снять отчет по налогам", "PrintTaxReport",
           &TKestrel::PrintTaxReport);
    report(btnPrintCashierReport, "btnPrintCashierReport", "Снять отчёт по кассирам", "PrintCashierReport",
           &TKestrel::PrintCashierReport);
    report(btnPrintHourlyReport, "btnPrintHourlyReport", "Снять отчёт почасовой", "PrintHourlyReport",
           &TKestrel::PrintHourlyReport);
    report(btnPrintWareReport, "btnPrintWareReport", "Снять отчёт по товарам", "PrintWareReport",
           &TKestrel::PrintWareReport);
    report(btnPrintOperationReg, "btnPrintOperationReg", "Печать операционных регистров", "PrintOperationReg",
           &TKestrel::PrintOperationReg);
    // These two only get their place from add; their handlers write to the memo and are connected
    // separately below. As the eleventh and twelfth buttons they share row 5.
    add(btnOpenSession, "btnOpenSession", "Открыть смену", "OpenSession");
    add(btnFNBuildCalculationStateReport, "btnFNBuildCalculationStateReport", "Отчет о состоянии расчетов",
        "FNBuildCalculationStateReport");
    connectRequest(btnOpenSession, this, &TfmReports::btnOpenSessionClick);
    connectRequest(btnFNBuildCalculationStateReport, this, &TfmReports::btnFNBuildCalculationStateReportClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memResult, 1);
    layout->addLayout(buttons);
}

void TfmReports::RunReport(const std::function<void(TReportLines &)> &Report)
{
    // The lines are local to one run, so nothing carries over from the report before.
    memResult->clear();
    TReportLines lines;
    try {
        Report(lines);
    } catch (...) {
        // Lines gathered before the failure are still shown, and the bare throw passes the same
        // exception on to the caller, which has to learn that the report did not finish.
        ShowReport(memResult, lines);
        throw;
    }
    ShowReport(memResult, lines);
}

void TfmReports::btnOpenSessionClick()
{
    RunReport([this](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        // A failed opening ends the report here, and the key state is not asked for.
        Check(drv.OpenSession());
        // This return leaves only the lambda. RunReport still finishes normally, and on other
        // models the memo is left empty although the shift has been opened.
        if (drv.GetModelID() != KeyUpdateModelId)
            return;
        // The status request comes first because it brings the two UpdateKeys properties read
        // below; without it they would hold older values.
        Check(drv.GetShortECRStatus());
        Lines.AddMemoLine(GetRes("Состояние обновления ключей:"));
        Lines.AddMemoLine(fnreport::GetUpdateKeysResult(drv.UpdateKeysResultCode, drv.UpdateKeysStatus));
    });
}

void TfmReports::btnFNBuildCalculationStateReportClick()
{
    RunReport([this](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        // The properties below are results of this call. They are read only after it has succeeded
        // and under the same lock, so another request cannot replace them between the call and the
        // last field.
        Check(drv.FNBuildCalculationStateReport());
        Lines.AddField("Номер ФД", fnreport::UnsignedText(drv.DocumentNumber));
        Lines.AddField("Фискальный признак", fnreport::UnsignedText(drv.FiscalSign));
        Lines.AddField("Кол-во неподтвержденных документов", fnreport::UnsignedText(drv.DocumentCount));
        // The driver gives the date and the time as separate properties; their values are added to
        // get the one moment to format.
        Lines.AddField("Дата первого неподтвержденного документа",
                       fnreport::DateTimeText(drv.Date.value() + drv.Time.value()));
    });
}
