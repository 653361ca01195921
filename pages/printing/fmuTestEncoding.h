#pragma once
// "Кодировки": a text typed, loaded or generated (the character table, an Armenian sample, the
// numeric references the register prints as single bytes) printed line by line in a font, to
// see how the driver and the register carry each code page.

#include "shell/forms/untPages.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QSpinBox;

class TfmTestEncoding : public TPage
{
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget *AOwner = nullptr);

    QPlainTextEdit *Memo;
    QLabel *lblStrCount;
    QSpinBox *seFontType;
    QPushButton *btnPrint;
    QPushButton *btnStop;
    QPushButton *btnLoad;
    QPushButton *btnSave;
    QPushButton *btnCodePage;
    QPushButton *btnArmenian;
    QPushButton *btnCodePageFR;
    QPushButton *btnFont;

    // The file dialogs: the chosen file, empty when cancelled. Tests replace them.
    std::function<QString(QWidget *)> OpenDialog;
    std::function<QString(QWidget *)> SaveDialog;

    void btnPrintClick();
    void btnStopClick() { FStop = true; }
    void btnLoadClick();
    void btnSaveClick();
    void btnFontClick();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void UpdateStrCount();

    bool FStop = false;
};
