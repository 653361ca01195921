/*
 * Runs the driver's device search on a button press and writes the outcome into a read-only memo,
 * either a single "not found" line or the port and speed the driver holds after a successful
 * search.
 */
#include "pages/service/fmuFindDevice.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/ReportLines.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfmFindDevice::TfmFindDevice(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFindDevice"));
    setWindowTitle(N_("Поиск устройства"));

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(GetRes("Результат поиска"));
    Memo->setReadOnly(true);
    btnFindDevice = NewRequestButton(this, "btnFindDevice", "Поиск", "FindDevice", &TfmFindDevice::btnFindDeviceClick);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnFindDevice);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

void TfmFindDevice::btnFindDeviceClick()
{
    // Cleared before the search, so no earlier result stays in view while it runs.
    Memo->clear();
    TDriver &drv = Driver();
    TReportLines lines;
    // A nonzero result of any kind is reported as "not found"; the handler raises no error of its
    // own.
    if (drv.FindDevice() != 0) {
        lines.AddRaw(GetRes("Устройство не найдено."));
    } else {
        lines.AddRaw(GetRes("Устройство найдено."));
        // ComNumber goes in as a plain number, so 3 reads as COM3, while BaudRate is a driver code
        // that IntToBaudRate has to turn into a speed.
        lines.AddRaw(GetRes("Порт: COM%1, Скорость: %2").arg(int(drv.ComNumber)).arg(IntToBaudRate(drv.BaudRate)));
    }
    ShowReport(Memo, lines);
}
