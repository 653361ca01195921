/*
 * Reads the boot loader's version through the driver when the button is clicked and shows it in a
 * read-only field.
 */
#include "pages/service/fmuLoader.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"

#include <QGridLayout>
#include <QLineEdit>

TfmLoader::TfmLoader(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmLoader"));
    setWindowTitle(N_("Загрузчик"));

    auto *grid = new QGridLayout(this);
    QPushButton *btn = NewRequestButton(this, "btnReadLoaderVersion", "Прочитать версию загрузчика", "ReadLoaderVersion",
                                        &TfmLoader::btnReadLoaderVersionClick);
    edtLoaderVersion = new QLineEdit(this);
    edtLoaderVersion->setObjectName(QStringLiteral("edtLoaderVersion"));
    edtLoaderVersion->setAccessibleName(N_("Версия загрузчика"));
    edtLoaderVersion->setToolTip(QStringLiteral("LoaderVersion"));
    edtLoaderVersion->setMaxLength(100);
    edtLoaderVersion->setReadOnly(true);
    grid->addWidget(btn, 0, 0);
    grid->addWidget(edtLoaderVersion, 0, 1);
    grid->setColumnStretch(1, 1);
    // Row 1 holds nothing; it takes the spare height so that the button and the field stay at the
    // top.
    grid->setRowStretch(1, 1);
}

void TfmLoader::btnReadLoaderVersionClick()
{
    TDriver &drv = Driver();
    // The call delivers its text in the LoaderVersion property, so the result goes through Check
    // before that property is shown.
    Check(drv.ReadLoaderVersion());
    edtLoaderVersion->setText(drv.LoaderVersion);
}
