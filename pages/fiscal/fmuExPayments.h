#pragma once
// "Доп. типы оплаты": payment sums 3 to 13 of a receipt's closing. One dialog lives for the
// whole run; Summ holds the values last confirmed with OK (or restored at start), the edits
// are kept in the settings key.

#include "kestrel/KestrelTypes.h"
#include "shell/forms/BaseForm.h"

#include <array>

class QLineEdit;

class TfmExPayments : public TBaseForm
{
    Q_OBJECT
public:
    static constexpr int First = 3;
    static constexpr int Last = 13;

    explicit TfmExPayments(QWidget *AOwner = nullptr);
    ~TfmExPayments() override;

    // Payment sum i, First <= i <= Last.
    Currency Summ(int Index) const { return FSumm[Index - First]; }
    QLineEdit *Edit(int Index) const { return FEdits[Index - First]; }

    // The edits into Summ, in order; the first unreadable text raises the GetSumm error and
    // leaves the later sums as they were.
    void UpdateObject();
    void btnOkClick();
    // The message of the first stored sum that could not be read at creation (taken as 0).
    QString LoadError() const { return FLoadError; }

protected:
    void done(int Result) override;

private:
    std::array<Currency, Last - First + 1> FSumm{};
    std::array<QLineEdit *, Last - First + 1> FEdits{};
    std::array<QString, Last - First + 1> FTexts; // the edit texts behind FSumm
    QString FLoadError;
};

// The dialog of the run: created at start (a stored sum it cannot read is reported once),
// freed at the end; created on first use when absent.
TfmExPayments *fmExPayments();
void CreateExPayments(QWidget *Owner = nullptr);
void FreeExPayments();
