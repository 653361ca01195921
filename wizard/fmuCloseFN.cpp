/*
 * Sends the command that closes the FN archive and keeps its outcome on the page. RequestClose
 * raises a flag, the next FormShow uses it up and calls CloseFNArchive, and a show without the
 * flag sends nothing. After a success in Brisk mode the report is read into FBriskParams, and the
 * save button later writes the file from that copy.
 */
#include "wizard/fmuCloseFN.h"

#include "wizard/PageControls.h"
#include "wizard/WizardGuard.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/RegistrationRun.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuSelectWorkType.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwen {

TfmCloseFN::TfmCloseFN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
    // A replaceable function, so the saving does not depend on one way of asking for a name.
    // window() is looked up at the call, as the page may not have its final parent yet.
    dlgSaveBrisk = [this](const QString &AProposed) { return AskTextFileName(window(), AProposed); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(3 * lblStatus->fontMetrics().lineSpacing());
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblStatus);
    auto *row = new QHBoxLayout;
    lblBriskFactoryCode = new QLabel(QStringLiteral("Код завода:"), this);
    lblBriskFactoryCode->setObjectName(QStringLiteral("lblBriskFactoryCode"));
    edtBriskFactoryCode = new QLineEdit(this);
    edtBriskFactoryCode->setObjectName(QStringLiteral("edtBriskFactoryCode"));
    lblBriskFactoryCode->setBuddy(edtBriskFactoryCode);
    btnSaveBrisk = new QPushButton(QStringLiteral("Сохранить в формате Brisk..."), this);
    btnSaveBrisk->setObjectName(QStringLiteral("btnSaveBrisk"));
    row->addWidget(lblBriskFactoryCode);
    row->addWidget(edtBriskFactoryCode);
    row->addWidget(btnSaveBrisk);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(btnSaveBrisk, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnSaveBriskClick(); }); });
    // These stay hidden until CloseFNArchive has a report to save.
    for (QWidget *w : std::initializer_list<QWidget *>{lblBriskFactoryCode, edtBriskFactoryCode, btnSaveBrisk})
        w->hide();
}

void TfmCloseFN::FormShow()
{
    // Only the cashier page's Next closes: showing the page again (Back from a later page)
    // would send a second closing that fails and hides the first one's outcome.
    if (FCloseRequested) {
        // Cleared before the call, so an exception during the closing cannot make the next show
        // send the command again.
        FCloseRequested = false;
        CloseFNArchive();
    } else if (FClosed) {
        // Back may have been switched on again while another page was shown, so it is switched off
        // on each return.
        KeepOutcome();
    }
}

void TfmCloseFN::KeepOutcome()
{
    // Back and the cashier page's Next would close the archive again and show only that
    // refusal: the outcome stays on the page, as the registration result does.
    Controller().EnablePrev(false);
}

void TfmCloseFN::ShowStatus(const QString &AText, const QColor &AColor)
{
    QPalette pal = lblStatus->palette();
    pal.setColor(QPalette::WindowText, AColor);
    lblStatus->setPalette(pal);
    lblStatus->setText(AText);
}

// Starts by dropping the success flag and the save controls of an earlier closing, so that a
// refusal does not appear beside a report it did not produce.
void TfmCloseFN::CloseFNArchive()
{
    TDisconnectAtEnd disconnect;
    FClosed = false;
    for (QWidget *w : std::initializer_list<QWidget *>{btnSaveBrisk, lblBriskFactoryCode, edtBriskFactoryCode})
        w->hide();
    TKestrel &drv = Driver();
    // The code is tested here because a refusal belongs in the label, as number and description.
    // Returning early leaves Back as it is, so the operator can go back and confirm again.
    const int code = drv.FNCloseFiscalMode();
    if (code != 0) {
        ShowStatus(QStringLiteral("Ошибка при закрытии архива ФН: ") + QString::number(drv.ResultCode) + QStringLiteral(", ")
                       + drv.ResultCodeDescription.value(),
                   Qt::red);
        return;
    }
    // Set before the report is read: if that reading throws, the archive is closed all the same
    // and Back must stay off.
    FClosed = true;
    KeepOutcome();
    ShowStatus(QStringLiteral("Архив ФН успешно закрыт "), Qt::black);
    if (!Controller().BriskMode)
        return;
    // The document number and fiscal sign come from the driver's properties after the closing, so
    // they are taken before other exchanges can replace them.
    FBriskParams = ReadCloseFNReport(drv.DocumentNumber, drv.FiscalSignAsString);
    for (QWidget *w : std::initializer_list<QWidget *>{btnSaveBrisk, lblBriskFactoryCode, edtBriskFactoryCode})
        w->show();
}

void TfmCloseFN::btnSaveBriskClick()
{
    // The factory code is read at the click, so it may be typed after the closing; here it goes
    // only into the proposed name. An empty answer from the dialog saves nothing.
    const QString file = dlgSaveBrisk(BriskFileName(FBriskParams.DateTime.date(), 3, edtBriskFactoryCode->text(),
                                                    FBriskParams.KKTSerial));
    if (!file.isEmpty())
        SaveCloseFNReport(FBriskParams, file);
}

void TfmCloseFN::Next() { Controller().NextPageClass = PageClass<TfmSelectWorkType>(); }

} // namespace morwen
