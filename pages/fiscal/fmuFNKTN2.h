#pragma once
// "КТ 2": the marking-code commands of an FFD 1.2 FN: the check of a code with the planned
// item status (and the quantity of measured goods as tags), the transfer and recognition of a
// code, acceptance or refusal of the checked code, and clearing of the FN's kept results. The
// FN's marking status and notifications go in the group box gbNotifications.

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TMarkingCodeEdit;
class TMarkingNotifications;
class TPageControl;
class TReportLines;

class TfmFNKTN2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNKTN2(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    // The input groups on tabs; the result below them.
    TPageControl *Groups;
    TMarkingCodeEdit *memBarcode;
    QRadioButton *rbASCII;
    QRadioButton *rbHEX;
    QComboBox *cbItemStatus;
    QComboBox *cbMeasureUnit;
    QLineEdit *edtQuantity;
    QCheckBox *chkDivisionalQuantity;
    QLineEdit *edtNumerator;
    QLineEdit *edtDenominator;
    QCheckBox *chkOSUSign;
    QCheckBox *chkSeparateKT;
    QPlainTextEdit *memResult;
    // The FN's marking status and the notifications of sold marked goods; its own tab.
    QGroupBox *gbNotifications;
    // Its buttons and edits; they write into memResult.
    TMarkingNotifications *Notifications;

    // Which inputs the chosen item status and the boxes allow.
    void UpdateForm();
    // Only "Выделять КТ из КМ" after "Признак ОСУ".
    void UpdateSeparateKT();

    void btnFNCheckItemBarcodeClick();
    void btnFNSendItemBarcodeClick();
    void btnFNAcceptMakringCodeClick();
    void btnFNDeclineMarkingCodeClick();
    void btnFNMarkingClearBufferClick();

private:
    // The code to the driver: BarcodeHex in HEX mode, else BarCode with "<0x1D>" as GS.
    void SetBarcode();
    // The check's outcome; ReasonLabel is the label of the error reason of this handler.
    void AddResultLines(TReportLines &Lines, const QString &ReasonLabel);
    void FinishCheck(bool Accept);
};
