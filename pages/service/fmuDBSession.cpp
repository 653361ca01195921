#include "pages/service/fmuDBSession.h"

#include "kestrel/ResultCodes.h"
#include "pages/fiscal/core/FNUtils.h"
#include "pages/service/ServicePageParts.h"
#include "pages/service/core/ReceiptDbText.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace receiptdbtext;

TfmDBSession::TfmDBSession(QWidget *AOwner) : TfmDBPage(AOwner)
{
    setObjectName(QStringLiteral("fmDBSession"));
    setWindowTitle(N_("Контрольная лента"));

    edtSessionNumber = AddEdit("edtSessionNumber", N_NOOP("Номер смены:"), QStringLiteral("1"), "SessionNumber");
    AddMemo(nullptr, N_NOOP("Суммы чеков за смену"));

    btnDBPrintKL = AddButton(NewRequestButton(this, "btnDBPrintKL", "Распечатать контрольную ленту",
                                              "DBPrintNextDocument", &TfmDBSession::btnDBPrintKLClick));
    btn1 = AddButton(NewRequestButton(this, "btn1", "Суммы чеков за смену", "DBGetNextDocument", &TfmDBSession::btn1Click));
    btnStopPrintKL = AddButton(new QPushButton(N_("Прервать"), this));
    btnStopPrintKL->setObjectName(QStringLiteral("btnStopPrintKL"));
    // Pressed while a walk processes messages: a plain handler, no request.
    connectHandler(btnStopPrintKL, &QPushButton::clicked, this, &TfmDBSession::btnStopPrintKLClick);
}

void TfmDBSession::btnStopPrintKLClick() { FStopFlag = true; }

bool TfmDBSession::StartWalk()
{
    btnStopPrintKL->setEnabled(true);
    FStopFlag = false;
    const int session = StrToInt(edtSessionNumber->text());
    TDriver &drv = Driver();
    drv.SessionNumber = session;
    SetFileInputs(drv);
    return drv.DBQueryDocumentsInSession() == 0;
}

void TfmDBSession::EndWalk(int Result, int Count)
{
    if (Result == kestrel::rc::DbNoMoreRecords)
        Driver().ClearResult();
    // A shift that could not be read is never reported as empty: the status panel speaks.
    if (Count == 0 && Result == kestrel::rc::DbNoMoreRecords)
        ShowMessage(this, ApplicationTitle(), GetRes("Нет найденных документов"));
}

void TfmDBSession::btnDBPrintKLClick()
{
    TLongLoop loop(&FStopFlag);
    if (!StartWalk())
        return;
    TDriver &drv = Driver();
    int count = 0;
    int result = 0;
    do {
        result = drv.DBPrintNextDocument();
        if (result == 0) {
            drv.StringQuantity = 2;
            drv.FeedDocument();
            Q_EMIT documentDone(++count);
        }
        QCoreApplication::processEvents();
    } while (result == 0 && !FStopFlag);
    EndWalk(result, count);
    // A stopped tape is finished too, once anything was printed.
    if (count > 0)
        drv.FinishDocument();
}

void TfmDBSession::btn1Click()
{
    TLongLoop loop(&FStopFlag);
    Memo->clear();
    if (!StartWalk())
        return;
    TDriver &drv = Driver();
    int count = 0;
    int result = 0;
    do {
        result = drv.DBGetNextDocument();
        if (result == 0) {
            const int type = drv.DBDocType;
            if (type >= 1 && type <= 4)
                for (const QString &line : ShiftTotalLines(drv.SessionNumber, drv.DocumentNumber,
                                                           DocDateTime(drv.Date, drv.Time), type, drv.Summ1))
                    Memo->appendPlainText(line);
            Q_EMIT documentDone(++count);
        }
        QCoreApplication::processEvents();
    } while (result == 0 && !FStopFlag);
    EndWalk(result, count);
}
