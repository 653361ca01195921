#pragma once
// "Клише": the document title with its through-number, the cliché, the trailer and the end
// of the document.

#include "shell/forms/untPages.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TfmPrintHeader : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintHeader(QWidget *AOwner = nullptr);

    QLineEdit *edtDocumentName;
    QSpinBox *seDocumentNumber;
    QLineEdit *edtOpenDocumentNumber;
    QCheckBox *chkFinishDocumentMode;
    QPushButton *btnPrintDocumentTitle;
    QPushButton *btnPrintCliche;
    QPushButton *btnPrintTrailer;
    QPushButton *btnFinishDocument;

    void btnPrintDocumentTitleClick();
    void btnPrintClicheClick();
    void btnPrintTrailerClick();
    void btnFinishDocumentClick();
};
