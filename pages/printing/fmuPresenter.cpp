/*
 * Builds a page with a report memo on the left and a column of buttons on the right, each button
 * tied to one driver command. The three output buttons share OutputReceipt and differ only in the
 * number they pass, while the others have handlers of their own. Of the handlers, only the status
 * request writes to the memo.
 */
#include "pages/printing/fmuPresenter.h"

#include "pages/service/ServicePageParts.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/ReportMemo.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfmPresenter::TfmPresenter(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPresenter"));
    setWindowTitle(N_("Презентер"));

    Memo = CreateReportMemo(this);
    auto *buttons = new QVBoxLayout;
    auto output = [&](QPushButton *&btn, const char *name, const char *caption, int type) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QStringLiteral("OutputReceipt"));
        // The type is captured by value because the click comes after the constructor has returned
        // and its locals are gone.
        connect(btn, &QPushButton::clicked, this, [this, type] { RunRequest(this, [this, type] { OutputReceipt(type); }); });
        buttons->addWidget(btn);
    };
    output(btnOutputReceipt0, "btnOutputReceipt0", N_NOOP("Выдать чек"), 0);
    output(btnOutputReceipt1, "btnOutputReceipt1", N_NOOP("Фиксировать чек"), 1);
    output(btnOutputReceipt2, "btnOutputReceipt2", N_NOOP("Выдать чек с фиксацией"), 2);
    btnOpenScreen = NewRequestButton(this, "btnOpenScreen", "Открыть заслонку", "OpenScreen", &TfmPresenter::btnOpenScreenClick);
    btnCloseScreen =
        NewRequestButton(this, "btnCloseScreen", "Закрыть заслонку", "CloseScreen", &TfmPresenter::btnCloseScreenClick);
    btnGetStatus =
        NewRequestButton(this, "btnGetStatus", "Получить состояние", "GetECRStatus", &TfmPresenter::btnGetStatusClick);
    for (QPushButton *btn : {btnOpenScreen, btnCloseScreen, btnGetStatus})
        buttons->addWidget(btn);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

void TfmPresenter::OutputReceipt(int OutputType)
{
    TDriver &Drv = Driver();
    // The command takes no arguments, so the type has to be in the property before the call.
    Drv.ReceiptOutputType = OutputType;
    Drv.OutputReceipt();
}

void TfmPresenter::btnOpenScreenClick() { Driver().OpenScreen(); }

void TfmPresenter::btnCloseScreenClick() { Driver().CloseScreen(); }

void TfmPresenter::btnGetStatusClick()
{
    // Cleared before the request, so a failed one leaves an empty memo and not the previous sensor
    // readings.
    Memo->clear();
    TDriver &Drv = Driver();
    if (Drv.GetECRStatus() != 0)
        return;
    TReportLines Lines;
    Lines.AddRaw(GetRes("Бумага на входе в накопитель") + u' ' + BoolToYesNo(Drv.PresenterIn));
    Lines.AddRaw(GetRes("Бумага на выходе из накопителя") + u' ' + BoolToYesNo(Drv.PresenterOut));
    ShowReport(Memo, Lines);
}
