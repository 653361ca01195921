#pragma once
// "БД чеков": finds one fiscal document in the driver's receipt database by its number and
// shows its fiscal sign, date and time, shift, sum and text, or finds it and prints it again.

#include "pages/service/fmuDBPage.h"

class TfmDB : public TfmDBPage
{
    Q_OBJECT
public:
    explicit TfmDB(QWidget *AOwner = nullptr);

    QLineEdit *edtDocumentNumber;
    QLineEdit *edtFiscalSign;
    QLineEdit *edtDateTime;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtSumm;
    QPushButton *btnDBFindDocument;
    QPushButton *btnDBFindDocumentDBPrintDocument;

    void btnDBFindDocumentClick();
    void btnDBFindDocumentDBPrintDocumentClick();

private:
    void ClearOutputs();
    // DocumentNumber, DBFilePath, SerialNumber; the number is read before any driver call.
    void SetInputs();
    void ShowFound();
};
