#pragma once
// The last look before the registration: the record as the report will show it. Next runs
// the registration on the register.

#include "wizard/ParamPage.h"
#include "wizard/core/slip.h"

class QLabel;
class QPlainTextEdit;

namespace morwen {

class TfmFiscalizationBefore : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmFiscalizationBefore(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QLabel *lbl1 = nullptr;
    QPlainTextEdit *Memo = nullptr;

private:
    TSlip FSlip{80};
};

} // namespace morwen
