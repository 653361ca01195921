#pragma once
// Closes the FN archive once per confirmation and shows the outcome; in the Brisk variant the
// closing report can be saved as a file.

#include "wizard/ParamPage.h"
#include "wizard/core/BriskFiles.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morwen {

class TfmCloseFN : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmCloseFN(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;
    void btnSaveBriskClick();

    // The cashier page asks for the next show to close the archive.
    void RequestClose() { FCloseRequested = true; }

    std::function<QString(const QString &)> dlgSaveBrisk;

    QLabel *lblStatus = nullptr;
    QLabel *lblBriskFactoryCode = nullptr;
    QLineEdit *edtBriskFactoryCode = nullptr;
    QPushButton *btnSaveBrisk = nullptr;
    TBriskCloseFNRec FBriskParams;

private:
    void CloseFNArchive();
    void KeepOutcome();
    void ShowStatus(const QString &AText, const QColor &AColor);

    bool FCloseRequested = false;
    // The last closing this page sent succeeded.
    bool FClosed = false;
};

} // namespace morwen
