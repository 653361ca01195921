/*
 * Steps through the documents of one shift, either printing each one or listing receipt totals in
 * the memo. Both buttons use Walk, which takes the driver call that advances to the next document
 * and a callback to run after each success. Everything happens on one thread: the stop button's
 * handler can run only while Walk processes messages, and the flag it sets is tested right after
 * that.
 */
#include "pages/service/fmuDBSession.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/ResultCodes.h"
#include "pages/service/core/ReceiptDbText.h"
#include "pages/service/ServicePageParts.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/ReportMemo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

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
    AddStopButton(btnStopPrintKL);
    // Pressed while a walk processes messages: a plain handler, no request.
    connectHandler(btnStopPrintKL, &QPushButton::clicked, this, &TfmDBSession::btnStopPrintKLClick);
}

void TfmDBSession::btnStopPrintKLClick() { FStopFlag = true; }

int TfmDBSession::Walk(int (TKestrel::*Next)(), const std::function<void(TDriver &)> &OnDocument)
{
    TLongLoop loop(&FStopFlag);
    const TStopButtonOn stopOn(btnStopPrintKL);
    // A stopped walk leaves the flag set; without this reset the next walk would end after its
    // first document.
    FStopFlag = false;
    const int session = IntOf(edtSessionNumber);
    TDriver &drv = Driver();
    drv.SessionNumber = session;
    SetFileInputs(drv);
    // Returning 0 here also keeps btnDBPrintKLClick from finishing a tape that was never begun.
    if (drv.DBQueryDocumentsInSession() != 0)
        return 0;
    int count = 0;
    int result = 0;
    do {
        // The end is found by asking once too often: in a shift of three documents this succeeds
        // three times, count reaches 3, and the fourth call returns DbNoMoreRecords, which ends
        // the loop without a callback.
        result = (drv.*Next)();
        if (result == 0) {
            OnDocument(drv);
            Q_EMIT documentDone(++count);
        }
        TLongLoop::ProcessMessages();
    } while (result == 0 && !FStopFlag);
    // Running out of records is the normal end of a walk, so it must not remain as the driver's
    // error; other codes are left in place. The local result keeps its value for the test below.
    if (result == kestrel::rc::DbNoMoreRecords)
        drv.ClearResult();
    // A shift that could not be read is never reported as empty: the status panel speaks.
    if (count == 0 && result == kestrel::rc::DbNoMoreRecords)
        ShowMessage(this, ApplicationTitle(), GetRes("Нет найденных документов"));
    return count;
}

void TfmDBSession::btnDBPrintKLClick()
{
    const int count = Walk(&TKestrel::DBPrintNextDocument, [](TDriver &drv) {
        // Feeds two lines after each document to separate it from the next one on the tape.
        drv.StringQuantity = 2;
        drv.FeedDocument();
    });
    // A stopped tape is finished too, once anything was printed.
    if (count > 0)
        Driver().FinishDocument();
}

void TfmDBSession::btn1Click()
{
    Memo->clear();
    // The totals are read from the shift's first document on, also when stopped part-way.
    const auto atStart = qScopeGuard([this] { ShowMemoStart(Memo); });
    Walk(&TKestrel::DBGetNextDocument, [this](TDriver &drv) {
        // Types outside 1 to 4 add nothing to the memo, yet Walk still counts them. A shift made
        // up only of such documents therefore gives an empty memo without the "nothing found"
        // message.
        const int type = drv.DBDocType;
        if (type < 1 || type > 4)
            return; // counted, but no lines
        for (const QString &line :
             ShiftTotalLines(drv.SessionNumber, drv.DocumentNumber, DocDateTime(drv.Date, drv.Time), type, drv.Summ1))
            Memo->appendPlainText(line);
    });
}
