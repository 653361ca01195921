#pragma once
// The extra-payments dialogs: payment sums of a receipt's closing beyond the page's own edits.
// One dialog of each kind lives for the whole run; Summ holds the values last confirmed with
// OK (or restored at start), the edits are kept in the settings key.
//   "Доп. типы оплаты" of the FN receipt page: sums 3 to 13 (TfmExPayments);
//   "Доп. типы оплаты" of the legacy receipt page: sums 5 to 16 (TfmExPayments2).

#include "kestrel/KestrelTypes.h"
#include "shell/forms/BaseForm.h"

#include <vector>

class QLineEdit;

class TExPaymentsForm : public TBaseForm
{
    Q_OBJECT
public:
    ~TExPaymentsForm() override;

    int First() const { return FFirst; }
    int Last() const { return FFirst + int(FSumm.size()) - 1; }
    // Payment sum i, First() <= i <= Last().
    Currency Summ(int Index) const { return FSumm[Index - FFirst]; }
    QLineEdit *Edit(int Index) const { return FEdits[Index - FFirst]; }

    // The edits into Summ, in order; the first unreadable text raises the GetSumm error and
    // leaves the later sums as they were.
    void UpdateObject();
    void btnOkClick();
    // The message of the first stored sum that could not be read at creation (taken as 0).
    QString LoadError() const { return FLoadError; }

protected:
    // Sums First..Last; the edit of the last sum is named edtSumm<LastEditNumber>.
    TExPaymentsForm(QWidget *AOwner, const QString &Name, int First, int Last, int LastEditNumber);
    void done(int Result) override;

private:
    int FFirst;
    std::vector<Currency> FSumm;
    std::vector<QLineEdit *> FEdits;
    std::vector<QString> FTexts; // the edit texts behind FSumm
    QString FLoadError;
};

class TfmExPayments : public TExPaymentsForm
{
    Q_OBJECT
public:
    static constexpr int First = 3;
    static constexpr int Last = 13;
    explicit TfmExPayments(QWidget *AOwner = nullptr);
};

class TfmExPayments2 : public TExPaymentsForm
{
    Q_OBJECT
public:
    static constexpr int First = 5;
    static constexpr int Last = 16;
    // The edit of sum 16 is edtSumm17, as stored settings know it.
    explicit TfmExPayments2(QWidget *AOwner = nullptr);
};

// The dialogs of the run: created at start (a stored sum it cannot read is reported once),
// freed at the end; created on first use when absent.
TfmExPayments *fmExPayments();
void CreateExPayments(QWidget *Owner = nullptr);
void FreeExPayments();
TfmExPayments2 *fmExPayments2();
void CreateExPayments2(QWidget *Owner = nullptr);
void FreeExPayments2();
