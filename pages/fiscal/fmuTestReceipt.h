#pragma once
// "Тестовый чек": one receipt of N minimal sales, each followed by M printed lines, while the
// driver's port is locked.

#include "pages/fiscal/core/ReceiptTest.h"
#include "shell/forms/untPages.h"

class QSpinBox;

class TfmTestReceipt : public TPage
{
    Q_OBJECT
public:
    explicit TfmTestReceipt(QWidget *AOwner = nullptr);

    QSpinBox *seSaleCount;
    QSpinBox *seLineCount;
    // The retries' clock; tests give their own.
    TRetryClock Clock;

    void btnTestReceiptClick();
};
