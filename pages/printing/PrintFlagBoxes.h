#pragma once
// The print flags of the graphics pages: the three stations (ticked) and the slip check and
// delayed print (clear), in one row of check boxes.

class QCheckBox;
class QHBoxLayout;
class QWidget;
class TDriver;

struct TPrintFlagBoxes
{
    explicit TPrintFlagBoxes(QWidget *Parent);

    QCheckBox *chbUseReceiptRibbon;
    QCheckBox *chbUseJournalRibbon;
    QCheckBox *chbUseSlipDocument;
    QCheckBox *chkUseSlipCheck;
    QCheckBox *chbDelayedPrint;

    // The boxes side by side, for the page's layout.
    QHBoxLayout *Row() const;
    // UseReceiptRibbon, UseJournalRibbon, UseSlipDocument, DelayedPrint, UseSlipCheck.
    void Apply(TDriver &Drv) const;
    // The flags and the lines of an extended print: FirstLineNumber, LastLineNumber.
    void Apply(TDriver &Drv, int FirstLine, int LastLine) const;
};
