#pragma once
// The OFD connection, the tax-authority and marking-server data, loaded from and saved to
// XML templates. In OFD-setting mode the page writes the OFD server and port itself.

#include "wizard/ParamPage.h"
#include "wizard/core/OFDTemplates.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morwen {

class TfmOFDParams : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmOFDParams(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    void cbTemplateChange();
    void btnOpenFileClick();
    void btnSaveFileClick();
    // What the buttons do once the file is chosen.
    void LoadTemplateFile(const QString &AFile);
    void SaveTemplateFile(const QString &AFile);

    // The template paths behind the combo's entries after the first.
    const QStringList &FileList() const { return FFileList; }

    QComboBox *cbTemplate = nullptr;
    QLineEdit *edtOFDServer = nullptr;
    QLineEdit *edtOFDPort = nullptr;
    QLineEdit *edtOFDName = nullptr;
    QLineEdit *edtOFDUrl = nullptr;
    QLineEdit *edtINNOFD = nullptr;
    QLineEdit *edtTaxOfficeURL = nullptr;
    QLabel *lblServerKM = nullptr;
    QLineEdit *edtServerKM = nullptr;
    QLabel *lblPortKM = nullptr;
    QLineEdit *edtPortKM = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QPushButton *btnOpenFile = nullptr;
    QPushButton *btnSaveFile = nullptr;

private:
    TOFDTemplate Edits() const;
    void SetEdits(const TOFDTemplate &ATemplate);
    void ReadFromKKT();
    void SaveDefParams();
    void RestoreDefParams();
    void ValidateForRegistration();

    // The nine texts shown when the page was last filled from the record and the register.
    TOFDTemplate FDefParams;
    // The register has a field for the sender's address (an older model's table ends before).
    bool FHasSenderEmail = true;
    QStringList FFileList;
};

} // namespace morwen
