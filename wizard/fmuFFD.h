#pragma once
// The fiscal document format to register with, with a warning when the register's firmware
// is unlikely to support FFD 1.2.

#include "wizard/ParamPage.h"

class QComboBox;
class QLabel;

namespace morwen {

class TfmFFD : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmFFD(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    // The FFD code of the selected entry.
    int SelectedCode() const;

    QLabel *lbl1 = nullptr;
    QComboBox *cbbFFD = nullptr;
    QLabel *lbl2 = nullptr;
};

} // namespace morwen
