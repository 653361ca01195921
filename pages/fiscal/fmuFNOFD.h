#pragma once
// "ОФД": the state of the exchange between the FN and the OFD, a document's OFD ticket, the
// unconfirmed documents, the marking-notification exchange, and an extended report with the
// register's exchange log, its OFD and network settings and the local OFD-link service.

#include "shell/forms/untPages.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

class TfmFNOFD : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget *AOwner = nullptr);

    QLineEdit *edtDocumentNumber;
    QPlainTextEdit *Memo;

    // Asks for the file the memo is saved to (empty: cancelled); tests replace it.
    std::function<QString(QWidget *)> SaveDialog;
    // Installed and running state of the OFD-link service; tests replace it.
    std::function<QString()> ServiceState;

    void btnFNGetInfoExchangeStatusClick();
    void btnGetInfoExchangeStatusExClick();
    void btnFNGetUnconfirmedDocCountClick();
    void btnFNGetOFDTicketByDocNumberClick();
    void btnFNGetKMServerExchangeStatusClick();
    void btnFNPrintOperatorConfirmClick();
    void btnPrintClick();
    void btnSaveClick();
};

// The name of the local service that links the register to the OFD.
extern const char *const OfdLinkService;
