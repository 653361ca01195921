#pragma once
// The reasons for changed registration data, one check box a reason (Tag = bit number).
// One dialog lives for the whole run; its boxes are kept in the settings key.

#include "shell/forms/BaseForm.h"
#include "shell/forms/ScrollSheet.h"

class QCheckBox;

class TfmReasonCodes : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmReasonCodes(QWidget *AOwner = nullptr);
    ~TfmReasonCodes() override;

    void SetCode(quint32 Code);
    quint32 GetCode() const;
    // The first box in the scroll box with this Tag, or none.
    QCheckBox *FindCheckBox(int Tag) const;

    TScrollSheet *scrlbx;

protected:
    void wheelEvent(QWheelEvent *Event) override;
};

// The dialog of the run: created at start, freed at the end (created on first use when absent).
TfmReasonCodes *fmReasonCodes();
void CreateReasonCodes(QWidget *Owner = nullptr);
void FreeReasonCodes();
