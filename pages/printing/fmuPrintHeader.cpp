/*
 * Builds a form for the parts that frame a printed document and sends one driver command per
 * button. The title command takes the document name and number from the form and brings back a
 * running number, shown in a read-only field. The header and trailer commands need no input, and
 * finishing the document takes its mode from the check box. The handlers with input hold the
 * driver lock from the first property to the end.
 */
#include "pages/printing/fmuPrintHeader.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TfmPrintHeader::TfmPrintHeader(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintHeader"));
    setWindowTitle(N_("Клише"));

    auto *grid = new QGridLayout(this);
    // Puts a caption in column 0 and its input in column 1. The input must already exist, as it
    // becomes the label's buddy.
    auto labelled = [&](int row, const char *caption, QWidget *input) {
        auto *label = new QLabel(N_(caption), this);
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
    };
    edtDocumentName = new QLineEdit(N_("Заголовок документа"), this);
    edtDocumentName->setObjectName(QStringLiteral("edtDocumentName"));
    edtDocumentName->setMaxLength(4096);
    labelled(0, "Название документа:", edtDocumentName);
    seDocumentNumber = NewSpin(this, "seDocumentNumber", 0);
    labelled(1, "Номер документа:", seDocumentNumber);
    edtOpenDocumentNumber = new QLineEdit(this);
    edtOpenDocumentNumber->setObjectName(QStringLiteral("edtOpenDocumentNumber"));
    // Not an input: it is filled from the driver after a title has been printed.
    edtOpenDocumentNumber->setReadOnly(true);
    labelled(2, "Сквозной номер:", edtOpenDocumentNumber);
    chkFinishDocumentMode = new QCheckBox(N_("С рекламным текстом"), this);
    chkFinishDocumentMode->setObjectName(QStringLiteral("chkFinishDocumentMode"));
    chkFinishDocumentMode->setChecked(true);
    grid->addWidget(chkFinishDocumentMode, 3, 1);

    // The row is passed in and the column is fixed at 2, so each button shares a row with a field;
    // the finish button lands in row 3, beside the check box it reads.
    auto make = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint, int row,
                    void (TfmPrintHeader::*handler)()) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        connectRequest(btn, this, handler);
        grid->addWidget(btn, row, 2);
    };
    make(btnPrintDocumentTitle, "btnPrintDocumentTitle", "Печать заголовка", "PrintDocumentTitle", 0,
         &TfmPrintHeader::btnPrintDocumentTitleClick);
    make(btnPrintCliche, "btnPrintCliche", "Печать клише", "PrintCliche", 1, &TfmPrintHeader::btnPrintClicheClick);
    make(btnPrintTrailer, "btnPrintTrailer", "Печать рекламного текста", "PrintTrailer", 2,
         &TfmPrintHeader::btnPrintTrailerClick);
    make(btnFinishDocument, "btnFinishDocument", "Конец документа", "FinishDocument", 3,
         &TfmPrintHeader::btnFinishDocumentClick);
    grid->setColumnStretch(1, 1);
    // Row 4 holds nothing and takes the spare height, which keeps the form at the top.
    grid->setRowStretch(4, 1);
}

void TfmPrintHeader::btnPrintDocumentTitleClick()
{
    TDriver &drv = Driver();
    // Also covers reading OpenDocumentNumber back, so the number shown is read under the same lock
    // as the command that produced it.
    const auto lock = drv.Lock();
    drv.DocumentNumber = seDocumentNumber->value();
    drv.DocumentName = edtDocumentName->text();
    // Zero means success. Otherwise the field is emptied, so that the number of an earlier
    // document does not remain as if it belonged to this one.
    if (drv.PrintDocumentTitle() == 0)
        edtOpenDocumentNumber->setText(QString::number(drv.OpenDocumentNumber.value()));
    else
        edtOpenDocumentNumber->clear();
}

void TfmPrintHeader::btnPrintClicheClick() { Driver().PrintCliche(); }

void TfmPrintHeader::btnPrintTrailerClick() { Driver().PrintTrailer(); }

void TfmPrintHeader::btnFinishDocumentClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    // The property takes a number: 1 with the advertising text, 0 without it.
    drv.FinishDocumentMode = chkFinishDocumentMode->isChecked() ? 1 : 0;
    drv.FinishDocument();
}
