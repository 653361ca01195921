/*
 * Declares a page whose widgets and click handlers are public, so that code outside the class can
 * fill in the fields and call a handler without a real click. The handlers pass the state of the
 * widgets to the driver through SetFlags, or through FlagsSetter when the flags have to outlast
 * the handler's first step. FStop is the only state the page keeps outside its widgets and dialog
 * functions.
 */
#pragma once
// "Текст": single strings in the chosen fonts and stations, a multi-line text printed line by
// line, and non-fiscal documents.

#include "shell/forms/untPages.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TDriver;

class TfmPrintText : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintText(QWidget *AOwner = nullptr);

    QLineEdit *edtStringForPrinting;
    QSpinBox *seFontType;
    QCheckBox *chbUseReceiptRibbon;
    QCheckBox *chbUseJournalRibbon;
    QCheckBox *chbUseSlipDocument;
    QCheckBox *chbCarryStrings;
    QCheckBox *chbDelayedPrint;
    QCheckBox *chkUseSlipCheck;
    QPlainTextEdit *Memo;
    QLabel *lblStrCount;
    QPushButton *btnPrintString;
    QPushButton *btnPrintStringWithWrap;
    QPushButton *btnPrintWideString;
    QPushButton *btnPrintStringWithFont;
    QPushButton *btnPrint;
    QPushButton *btnStop;
    QPushButton *btnOpenNonfiscalDocument;
    QPushButton *btnCloseNonFiscalDocument;
    QPushButton *btnOpenFile;
    QPushButton *btnSaveToFile;

    // The file dialogs: the chosen file, empty when cancelled. Tests replace them.
    std::function<QString(QWidget *)> OpenDialog;
    std::function<QString(QWidget *)> SaveDialog;

    void btnPrintStringClick();
    void btnPrintStringWithWrapClick();
    void btnPrintWideStringClick();
    void btnPrintStringWithFontClick();
    void btnPrintClick();
    // Only raises the flag; the printing started by btnPrintClick receives it and ends the work.
    void btnStopClick() { FStop = true; }
    void btnOpenNonfiscalDocumentClick();
    void btnCloseNonFiscalDocumentClick();
    void btnOpenFileClick();
    void btnSaveToFileClick();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    // Call it with the driver lock held, just before the command that uses the flags.
    void SetFlags(bool WithSlipCheck);
    std::function<void(TDriver &)> FlagsSetter(bool WithSlipCheck) const;
    void UpdateStrCount();

    // Shared between btnStopClick, which sets it, and btnPrintClick, which passes it to the print
    // loop.
    bool FStop = false;
};
