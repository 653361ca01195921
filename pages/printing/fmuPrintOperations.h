/*
 * Declares the page whose widgets supply the inputs for single printer commands, with one click
 * handler for each button.
 */
#pragma once
// "Операции": feeding, the test run, cutting, continuing an interrupted print and the
// journal operations.

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class TfmPrintOperations : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintOperations(QWidget *AOwner = nullptr);

    QSpinBox *seStringQuantity;
    QCheckBox *chbUseReceiptRibbon2;
    QCheckBox *chbUseJournalRibbon2;
    QCheckBox *chkUseSlipDocument;
    QSpinBox *sePeriod;
    // Index 1 is sent as a true CutType, index 0 as false.
    QComboBox *cbCutType;
    // Its index goes to the driver unchanged as the operation type.
    QComboBox *cbJrnOperationType;
    QPushButton *btnFeedDocument;
    QPushButton *btnTest;
    QPushButton *btnInterruptTest;
    QPushButton *btnCutCheck;
    QPushButton *btnContinuePrint;
    QPushButton *btnJournalOperation;

    void btnFeedDocumentClick();
    void btnTestClick();
    void btnInterruptTestClick();
    void btnCutCheckClick();
    void btnContinuePrintClick();
    void btnJournalOperationClick();
};
