/*
 * Builds a page with a single left-aligned button whose click sends the reboot command through the
 * program's driver; the return code is not looked at here.
 */
#include "pages/service/fmuReboot.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QVBoxLayout>

TfmReboot::TfmReboot(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmReboot"));
    setWindowTitle(N_("Перезагрузка"));

    btnReboot = NewRequestButton(this, "btnReboot", "Перезагрузить ККТ", "RebootKKT", &TfmReboot::btnRebootClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(btnReboot, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void TfmReboot::btnRebootClick() { Driver().RebootKKT(); }
