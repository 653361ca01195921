#pragma once
// "Состояние ФН": queries of the fiscal storage, shift and closing operations, the document
// search and the key update of the marking-code check service, reported into a memo.

#include "kestrel/TKestrel.h"
#include "shell/forms/untPages.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmFN : public TPage
{
    Q_OBJECT
public:
    explicit TfmFN(QWidget *AOwner = nullptr);

    QLineEdit *edtRequestType;
    QLineEdit *edtDocumentNumber;
    QPlainTextEdit *Memo;

    // Asks for the file the memo is saved to (empty: cancelled); tests replace it.
    std::function<QString(QWidget *)> SaveDialog;
    // Writes the memo lines to the file, replacing it only once the whole text is written.
    void SaveMemo(const QString &FileName);

    void btnFNGetStatusClick();
    void btnFNGetSerialClick();
    void btnFNGetExpirationTimeClick();
    void btnFNGetVersionClick();
    void btnFNGetImplementationClick();
    void btnFNGetDocumentSizeClick();
    void btnFNGetOSUSupportStatusClick();
    void btnFNGetFreeMemoryResourceClick();
    void btnFNCountersSyncClick();
    void btnFNBeginOpenSessionClick();
    void btnOpenSessionClick();
    void btnFNBeginCloseSessionClick();
    void btnCloseSessionClick();
    void btnFNBeginCalculationStateReportClick();
    void btnFNBuildCalculationStateReportClick();
    void btnFNResetStateClick();
    void btnFNCancelDocumentClick();
    void btnFNGetCurrentSessionParamsClick();
    void btnFNBeginCloseFiscalModeClick();
    void btnFNCloseFiscalModeClick();
    void btnFNFindDocumentClick();
    void btnFNReadFiscalBarcodeClick();
    void btnUpdateOkpKeysClick();
    void btnSaveClick();

private:
    // Runs one driver call and Checks it.
    void Call(int (TKestrel::*Operation)());
    // Runs one driver call without Check: false when it failed, the memo stays empty.
    bool Query(int (TKestrel::*Operation)());
};
