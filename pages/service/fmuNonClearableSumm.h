#pragma once
// "Необнуляемые суммы": the FN's non-clearable sums, short and by receipt type.

#include "shell/forms/untPages.h"

class QComboBox;
class QPlainTextEdit;

class TfmNonClearableSumm : public TPage
{
    Q_OBJECT
public:
    explicit TfmNonClearableSumm(QWidget *AOwner = nullptr);

    QComboBox *cbCheckType;
    QPlainTextEdit *Memo;
    QPushButton *btnGetNonClearableSumm;
    QPushButton *btnGetNonClearableSummEx;
    QPushButton *btnGetAllNonClearableSummEx;

    void btnGetNonClearableSummClick();
    void btnGetNonClearableSummExClick();
    void btnGetAllNonClearableSummExClick();

private:
    // The extended block of one receipt type (1..5).
    void AddExtendedSums(int CheckType);
};
