/*
 * Builds five check boxes for one row and copies their states into the driver's properties. The
 * constructor makes the boxes as children of the page's widget, Row only arranges them, and Apply
 * reads them at the moment of the call, so a later click reaches the driver only with the next
 * Apply.
 */
#include "pages/printing/PrintFlagBoxes.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace {

// Caption comes in as the literal marked by N_NOOP and is looked up here, when the box is made.
QCheckBox *NewFlag(QWidget *Parent, const char *Name, const char *Caption, bool Checked)
{
    auto *box = new QCheckBox(N_(Caption), Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->setChecked(Checked);
    return box;
}

} // namespace

TPrintFlagBoxes::TPrintFlagBoxes(QWidget *Parent)
    : chbUseReceiptRibbon(NewFlag(Parent, "chbUseReceiptRibbon", N_NOOP("Чековая лента"), true)),
      chbUseJournalRibbon(NewFlag(Parent, "chbUseJournalRibbon", N_NOOP("Контрольная лента"), true)),
      chbUseSlipDocument(NewFlag(Parent, "chbUseSlipDocument", N_NOOP("ПД"), true)),
      chkUseSlipCheck(NewFlag(Parent, "chkUseSlipCheck", N_NOOP("Слип-чек"), false)),
      chbDelayedPrint(NewFlag(Parent, "chbDelayedPrint", N_NOOP("Отложенная печать"), false))
{
}

QHBoxLayout *TPrintFlagBoxes::Row() const
{
    // The layout has no parent yet, so the caller must install it or delete it.
    auto *row = new QHBoxLayout;
    for (QCheckBox *box : {chbUseReceiptRibbon, chbUseJournalRibbon, chbUseSlipDocument, chkUseSlipCheck, chbDelayedPrint})
        row->addWidget(box);
    // The stretch takes the spare width and keeps the boxes together.
    row->addStretch(1);
    return row;
}

void TPrintFlagBoxes::Apply(TDriver &Drv) const
{
    Drv.UseReceiptRibbon = chbUseReceiptRibbon->isChecked();
    Drv.UseJournalRibbon = chbUseJournalRibbon->isChecked();
    Drv.UseSlipDocument = chbUseSlipDocument->isChecked();
    Drv.DelayedPrint = chbDelayedPrint->isChecked();
    Drv.UseSlipCheck = chkUseSlipCheck->isChecked();
}

void TPrintFlagBoxes::Apply(TDriver &Drv, int FirstLine, int LastLine) const
{
    Apply(Drv);
    Drv.FirstLineNumber = FirstLine;
    Drv.LastLineNumber = LastLine;
}
