#pragma once
// "Чек коррекции (ФФД 1.05)": a correction receipt in one driver call, with every sum or with
// one, optionally opened first and given its basis (tags 1179 and 1178).

#include "kestrel/KestrelTypes.h"
#include "shell/forms/untPages.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class TPageControl;

class TfmFNOperation2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOperation2(QWidget *AOwner = nullptr);

    // Sums 1 to 12 and 17 to 20, in the order they are set.
    static constexpr int SummCount = 16;
    static int SummNumber(int Index) { return Index < 12 ? Index + 1 : Index + 5; }

    TPageControl *Groups;
    QComboBox *cbCorrectionType;
    QComboBox *cbCalculationSign;
    QComboBox *cbTaxSystem;
    std::array<QLineEdit *, SummCount> edtSumms{};
    QCheckBox *chkAddTaxes;
    QLineEdit *edtDocNumber;
    QDateEdit *dtpDate;
    QPlainTextEdit *Memo;

    QLineEdit *SummEdit(int Number) const;
    // The tax-system mask of the chosen item: one bit.
    int TaxTypeMask() const;

    void btnFNBeginCorrectionReceiptClick();
    void btnFNBuildCorrectionReceipt2Click();
    void btnCorrectionReceiptWithTagsClick();
    void btnFNBuildCorrectionReceiptClick();

private:
    // Every money text read before any driver call: a bad one raises its error naming the
    // field and nothing reaches the register.
    std::array<Currency, SummCount> ReadSumms() const;
    void BeginCorrection();
    void SendTags();
    void BuildCorrection2(const std::array<Currency, SummCount> &Summs);
    void ShowResult();
};
