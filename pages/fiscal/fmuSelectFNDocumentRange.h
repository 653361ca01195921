#pragma once
// The range of FN documents the document list reads, asked in a small modal dialog.

#include "shell/forms/BaseForm.h"

#include <QSpinBox>
#include <functional>

class QLabel;

// A number box whose arrow steps the owner may refuse; typed numbers are taken as they are.
class TRangeSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    std::function<bool(int NewValue)> CanStepTo;
    void stepBy(int Steps) override;
};

class TfmSelectFNDocumentRange : public TBaseForm
{
    Q_OBJECT
public:
    // Last: the number of the last document in the FN.
    explicit TfmSelectFNDocumentRange(int Last, QWidget *AOwner = nullptr);

    QLabel *lblFNInfo;
    TRangeSpinBox *edtFirstDocumentNumber;
    TRangeSpinBox *edtLastDocumentNumber;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// Shows the dialog with the range 1..Last; First and Last take the chosen numbers (also on
// Cancel). True when the user pressed OK.
bool QuerySelectFNDocumentRange(QWidget *Parent, int &First, int &Last);
