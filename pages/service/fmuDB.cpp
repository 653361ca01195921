/*
 * Looks up one fiscal document by number and shows what the driver returns. Both buttons follow
 * the same path: clear the old results, write the inputs to the driver, make one database call,
 * and read the driver's properties back only if that call returned 0. The base page supplies the
 * layout, the memo and the two inputs that select the database.
 */
#include "pages/service/fmuDB.h"

#include "pages/service/ServicePageParts.h"
#include "pages/service/core/ReceiptDbText.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace receiptdbtext;

TfmDB::TfmDB(QWidget *AOwner) : TfmDBPage(AOwner)
{
    setObjectName(QStringLiteral("fmDB"));
    setWindowTitle(N_("БД чеков"));

    edtDocumentNumber = AddEdit("edtDocumentNumber", N_NOOP("Номер ФД:"), QStringLiteral("0"), "DocumentNumber");
    edtFiscalSign = AddEdit("edtFiscalSign", N_NOOP("ФП документа:"), QString(), "FiscalSignAsString", true);
    edtDateTime = AddEdit("edtDateTime", N_NOOP("Дата и время ФД:"), QString(), "Date, Time", true);
    edtSessionNumber = AddEdit("edtSessionNumber", N_NOOP("Номер смены:"), QString(), "SessionNumber", true);
    edtSumm = AddEdit("edtSumm", N_NOOP("Сумма чека:"), QString(), "Summ1", true);
    AddMemo(N_NOOP("Текст документа:"), N_NOOP("Текст документа"));

    btnDBFindDocument = AddButton(NewRequestButton(this, "btnDBFindDocument", "Найти документ", "DBFindDocument",
                                                   &TfmDB::btnDBFindDocumentClick));
    btnDBFindDocumentDBPrintDocument =
        AddButton(NewRequestButton(this, "btnDBFindDocumentDBPrintDocument", "Найти и распечатать документ",
                                   "DBPrintDocument", &TfmDB::btnDBFindDocumentDBPrintDocumentClick));
}

// Called before each request, so a failed search leaves empty fields and not the previous
// document's data. The inputs are kept for another try.
void TfmDB::ClearOutputs()
{
    edtFiscalSign->clear();
    edtDateTime->clear();
    edtSessionNumber->clear();
    edtSumm->clear();
    Memo->clear();
}

void TfmDB::SetInputs()
{
    const int number = IntOf(edtDocumentNumber);
    TDriver &drv = Driver();
    drv.DocumentNumber = number;
    SetFileInputs(drv);
}

// Holds only what both requests display. The shift, sum and text are filled by
// btnDBFindDocumentClick alone, so after printing those fields stay empty.
void TfmDB::ShowFound()
{
    TDriver &drv = Driver();
    edtFiscalSign->setText(drv.FiscalSignAsString);
    edtDateTime->setText(DocDateTime(drv.Date, drv.Time));
}

void TfmDB::btnDBFindDocumentClick()
{
    ClearOutputs();
    SetInputs();
    TDriver &drv = Driver();
    // The driver's properties describe the document only after a successful call, so on an error
    // nothing is copied and the outputs stay cleared.
    if (drv.DBFindDocument() != 0)
        return;
    ShowFound();
    edtSessionNumber->setText(QString::number(drv.SessionNumber.value()));
    edtSumm->setText(PlainMoney(drv.Summ1));
    Memo->setPlainText(drv.StringForPrinting);
}

void TfmDB::btnDBFindDocumentDBPrintDocumentClick()
{
    ClearOutputs();
    SetInputs();
    if (Driver().DBPrintDocument() == 0)
        ShowFound();
}
