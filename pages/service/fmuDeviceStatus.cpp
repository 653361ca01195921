/*
 * Runs the driver's status queries and prints their answers as text lines in one read-only memo.
 * Most query buttons go through RunReport, which clears the memo, lets a small lambda fill a
 * TReportLines and then shows the result. Inside the lambda the driver call comes first, and the
 * Add... formatter reads the driver's properties only when that call returned 0. The driver lock
 * is held across both steps, so the properties still belong to the call just made. The reset and
 * the tables dialog leave the memo as it is, and the serial number builds its single line itself.
 */
#include "pages/service/fmuDeviceStatus.h"

#include "pages/service/core/DeviceStatusReport.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace devstatus;

TfmDeviceStatus::TfmDeviceStatus(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmDeviceStatus"));
    setWindowTitle(N_("Запросы"));

    Memo = CreateReportMemo(this);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *buttons = new QVBoxLayout;
    // Takes the member pointer by reference and fills it in, so the tab order code below can use
    // the buttons only after these calls. The order of the calls is the order of the buttons from
    // top to bottom.
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmDeviceStatus::*handler)()) {
        btn = new QPushButton(QString::fromUtf8(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        // A null hint leaves the button without a tooltip.
        if (hint)
            btn->setToolTip(QString::fromLatin1(hint));
        connectRequest(btn, this, handler);
        buttons->addWidget(btn);
    };
    add(btnEcrStatus, "btnEcrStatus", N_NOOP("Длинный запрос"), "GetECRStatus", &TfmDeviceStatus::btnEcrStatusClick);
    add(btnShortEcrStatus, "btnShortEcrStatus", N_NOOP("Краткий запрос"), "GetShortECRStatus",
        &TfmDeviceStatus::btnShortEcrStatusClick);
    add(btnDeviceMetrics, "btnDeviceMetrics", N_NOOP("Параметры устройства"), "GetDeviceMetrics",
        &TfmDeviceStatus::btnDeviceMetricsClick);
    add(btnGetModelParams, "btnGetModelParams", N_NOOP("Параметры модели"), nullptr, &TfmDeviceStatus::btnGetModelParamsClick);
    add(btnErrorList, "btnErrorList", N_NOOP("Описания ошибок"), nullptr, &TfmDeviceStatus::btnErrorListClick);
    add(btnDriverVersion, "btnDriverVersion", N_NOOP("Версия драйвера"), nullptr, &TfmDeviceStatus::btnDriverVersionClick);
    add(btnResetPrinter, "btnResetPrinter", N_NOOP("Сбросить состояние"), "ResetECR", &TfmDeviceStatus::btnResetPrinterClick);
    add(btnTables, "btnTables", N_NOOP("Таблицы..."), "ShowTablesDlg", &TfmDeviceStatus::btnTablesClick);
    add(btnSerial, "btnSerial", N_NOOP("Заводской номер"), "ReadSerialNumber", &TfmDeviceStatus::btnSerialClick);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);

    // Each setTabOrder call links just one pair, so the loop carries the last widget along: memo,
    // long status, short status and so on down to the serial number. A new button needs a place in
    // this list as well as in the column.
    setTabOrder(Memo, btnEcrStatus);
    QWidget *previous = btnEcrStatus;
    for (QWidget *next : {static_cast<QWidget *>(btnShortEcrStatus), static_cast<QWidget *>(btnDeviceMetrics),
                          static_cast<QWidget *>(btnGetModelParams), static_cast<QWidget *>(btnErrorList),
                          static_cast<QWidget *>(btnDriverVersion), static_cast<QWidget *>(btnResetPrinter),
                          static_cast<QWidget *>(btnTables), static_cast<QWidget *>(btnSerial)}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// Clearing comes before the query, so an old report is not left standing while the driver works.
// CaretToStart true puts the caret at the start of the text; false uses the Report caret mode.
void TfmDeviceStatus::RunReport(const std::function<void(TReportLines &)> &Report, bool CaretToStart)
{
    Memo->clear();
    TReportLines lines(ValueWidth, BoolWidth);
    // The report appears at once; the lines written before a driver exception stay.
    try {
        Report(lines);
    } catch (...) {
        // The partial lines are shown before the exception goes on to the caller, which still gets
        // the original one through the bare throw.
        ShowReport(Memo, lines);
        throw;
    }
    ShowReport(Memo, lines, CaretToStart ? TReportCaret::Start : TReportCaret::Report);
}

void TfmDeviceStatus::btnEcrStatusClick()
{
    // The lock lives until the lambda returns, that is, over the query and the reading of its
    // results but not over the display in the memo. A nonzero result adds no lines, so the report
    // comes out empty.
    RunReport([](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        if (drv.GetECRStatus() == 0)
            AddLongStatus(Lines, drv);
    }, true);
}

void TfmDeviceStatus::btnShortEcrStatusClick()
{
    RunReport([](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        if (drv.GetShortECRStatus() == 0)
            AddShortStatus(Lines, drv);
    }, true);
}

void TfmDeviceStatus::btnDeviceMetricsClick()
{
    RunReport([](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        if (drv.GetDeviceMetrics() == 0)
            AddDeviceMetrics(Lines, drv);
    }, false);
}

// Sends the same query as the device metrics button; only the formatter differs. The metrics call
// has to succeed before the model parameters are listed.
void TfmDeviceStatus::btnGetModelParamsClick()
{
    RunReport([](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        if (drv.GetDeviceMetrics() == 0)
            AddModelParams(Lines, drv);
    }, false);
}

// Here too the metrics query comes first, and without its success no error texts are listed.
void TfmDeviceStatus::btnErrorListClick()
{
    RunReport([](TReportLines &Lines) {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        if (drv.GetDeviceMetrics() == 0)
            AddErrorList(Lines, drv);
    }, false);
}

void TfmDeviceStatus::btnDriverVersionClick()
{
    // Makes no query of its own and takes no lock here; the formatter gets the driver directly.
    RunReport([](TReportLines &Lines) { AddDriverVersion(Lines, Driver()); }, false);
}

void TfmDeviceStatus::btnResetPrinterClick() { Driver().ResetECR(); }

void TfmDeviceStatus::btnTablesClick()
{
    // No lock of the page's own: the request's is let go while the dialog is up, so workers go on.
    TDriver &drv = Driver();
    // The native id of the page's window, when it has one; the dialog falls back to the active window.
    drv.ParentWnd = int(window()->internalWinId());
    // ParentWnd must be set before this call, as the dialog takes its parent window from it.
    // internalWinId gives 0 for a window without a native handle and, unlike winId, does not
    // create one.
    drv.ShowTablesDlg();
}

// Does without RunReport: the memo is cleared only after the read, so an exception from the driver
// leaves the previous report in place.
void TfmDeviceStatus::btnSerialClick()
{
    TDriver &drv = Driver();
    // Held until SerialNumber has been copied into the line, so that another thread's call cannot
    // change it between the read and its use.
    const auto lock = drv.Lock();
    // A failed read leaves SerialNumber empty, so the line says the number was not read.
    drv.ReadSerialNumber();
    Memo->clear();
    TReportLines lines(ValueWidth, BoolWidth);
    lines.AddLine(GetRes("Заводской номер"), GetSerialNumber(drv.SerialNumber));
    ShowReport(Memo, lines);
}
