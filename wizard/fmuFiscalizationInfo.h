#pragma once
// After the registration: what the register now holds, as the registration report on screen;
// printed on the register for the OFD's personal account, saved as text or as a Brisk file.

#include "wizard/ParamPage.h"
#include "wizard/core/slip.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace morwen {

class TfmFiscalizationInfo : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmFiscalizationInfo(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    void btnPrintReceiptClick();
    void btnSaveClick();
    void btnSaveBriskClick();

    // The save dialogs: the chosen file for a proposed name, empty when cancelled.
    std::function<QString(const QString &)> dlgSave;
    std::function<QString(const QString &)> dlgSaveBrisk;

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnPrintReceipt = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSaveBrisk = nullptr;

private:
    void BuildReport();

    TSlip FSlip{40};
};

} // namespace morwen
