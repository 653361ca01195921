/*
 * Edits the OFD's connection and identity, the tax office address, the KM server and the sender's
 * e-mail. FormShow fills the page from RegParams, falling back to the register's tables or a
 * default, and keeps a snapshot; a chosen template overwrites the edits, and the prompt entry
 * brings the snapshot back. Next checks the edits and then copies them to RegParams. In OFD
 * setting mode it checks the server and port alone and writes them to the register at once;
 * otherwise registration carries on with the next page.
 */
#include "wizard/fmuOFDParams.h"

#include "wizard/core/DriverLink.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuSelectNetType.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/LaterPages.h"
#include "wizard/PageControls.h"
#include "wizard/WizardGuard.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwen {

namespace {

// Item data of the prompt entry. Template entries carry their index in FFileList, so the two must
// not meet.
constexpr int kNoTemplate = 1000;
// The RegParams.FFD code at which the KM server and port are enabled, read and required.
constexpr int kFFD12 = 4;

// A number, 0 when the text is not one.
int IntOrZero(const QString &AText)
{
    // Blanks around the number are accepted: " 443 " gives 443. Empty text, "443a" and a number
    // too large for an int all give 0.
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

TfmOFDParams::TfmOFDParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(QStringLiteral("Настройки ОФД"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    int row = 0;
    // The optional last argument hands back the label, for rows whose caption is enabled and
    // disabled together with the field.
    auto addRow = [this, grid, &row](const QString &text, QWidget *field, QLabel **label = nullptr) {
        auto *l = new QLabel(text, this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        if (label)
            *label = l;
    };
    // Typing stops at what the register's field holds; pasted text, a template or the register
    // may show more, which Next refuses with the field's limit.
    auto edit = [this](const char *name, int maxLength = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (maxLength > 0)
            LimitTyping(e, maxLength);
        return e;
    };

    cbTemplate = new QComboBox(this);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    addRow(QStringLiteral("Шаблоны:"), cbTemplate);
    edtOFDServer = edit("edtOFDServer", kOFDServerField.Size);
    SetButtonFaceWhenDisabled(edtOFDServer);
    addRow(QStringLiteral("Сервер ОФД (URL):"), edtOFDServer);
    // No length is passed, so typing is not limited; CheckPort judges the value on Next.
    edtOFDPort = edit("edtOFDPort");
    SetButtonFaceWhenDisabled(edtOFDPort);
    addRow(QStringLiteral("Порт сервера ОФД:"), edtOFDPort);
    edtOFDName = edit("edtOFDName", kOFDNameField.Size);
    addRow(QStringLiteral("Имя ОФД:"), edtOFDName);
    edtOFDUrl = edit("edtOFDUrl", kOFDUrlField.Size);
    addRow(QStringLiteral("URL ОФД:"), edtOFDUrl);
    edtINNOFD = edit("edtINNOFD", kOFDINNField.Size);
    addRow(QStringLiteral("ИНН ОФД:"), edtINNOFD);
    edtTaxOfficeURL = edit("edtTaxOfficeURL", kTaxOfficeURLField.Size);
    addRow(QStringLiteral("URL налог. органа:"), edtTaxOfficeURL);
    edtServerKM = edit("edtServerKM", kServerKMField.Size);
    addRow(QStringLiteral("Сервер КМ:"), edtServerKM, &lblServerKM);
    lblServerKM->setObjectName(QStringLiteral("lblServerKM"));
    edtPortKM = edit("edtPortKM");
    SetDigitsOnly(edtPortKM);
    addRow(QStringLiteral("Порт сервера КМ:"), edtPortKM, &lblPortKM);
    lblPortKM->setObjectName(QStringLiteral("lblPortKM"));
    edtSenderEmail = edit("edtSenderEmail", kSenderEmailField.Size);
    SetButtonFaceWhenDisabled(edtSenderEmail);
    addRow(QStringLiteral("E-mail отправителя:"), edtSenderEmail);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    btnOpenFile = new QPushButton(QStringLiteral("Открыть шаблон..."), this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnSaveFile = new QPushButton(QStringLiteral("Сохранить шаблон..."), this);
    btnSaveFile->setObjectName(QStringLiteral("btnSaveFile"));
    buttons->addStretch(1);
    buttons->addWidget(btnOpenFile);
    buttons->addWidget(btnSaveFile);
    layout->addLayout(buttons);
    auto *hint = new QLabel(QStringLiteral("Введите нужные настройки и нажмите  \"Далее\""), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(hint);
    layout->addStretch(1);

    connect(btnOpenFile, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnOpenFileClick(); }); });
    connect(btnSaveFile, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnSaveFileClick(); }); });
    // Only the operator's choice reacts: the show fills the combo with its signals blocked.
    connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this] { RunGuarded(this, [this] { cbTemplateChange(); }); });
}

TOFDTemplate TfmOFDParams::Edits() const
{
    // The values are matched to the template's fields by position, so this order must follow the
    // declaration of TOFDTemplate. The text is taken as it stands, blanks included.
    return {edtOFDServer->text(),   edtOFDPort->text(), edtOFDName->text(),
            edtOFDUrl->text(),      edtINNOFD->text(),  edtTaxOfficeURL->text(),
            edtServerKM->text(),    edtPortKM->text(),  edtSenderEmail->text()};
}

void TfmOFDParams::SetEdits(const TOFDTemplate &T)
{
    // Disabled edits are filled as well, so a template can show an OFD server on a page where it
    // is not used.
    SetWholeText(edtOFDServer, T.OFDServer);
    SetWholeText(edtOFDPort, T.OFDPort);
    SetWholeText(edtOFDName, T.OFDName);
    SetWholeText(edtOFDUrl, T.OFDUrl);
    SetWholeText(edtINNOFD, T.INNOFD);
    SetWholeText(edtTaxOfficeURL, T.TaxOfficeURL);
    SetWholeText(edtServerKM, T.ServerKM);
    SetWholeText(edtPortKM, T.PortKM);
    SetWholeText(edtSenderEmail, T.SenderEmail);
}

void TfmOFDParams::FormShow()
{
    const TRegParams &r = Controller().RegParams;
    const QSignalBlocker blocker(cbTemplate);
    cbTemplate->clear();
    FFileList.clear();
    cbTemplate->addItem(QStringLiteral("--Выбрать шаблон--"), kNoTemplate);
    FFileList = TemplateFiles(TemplatesFolder());
    // The position in FFileList goes in as item data, which cbTemplateChange uses to find the
    // file. The name shown loses its last suffix only: "shop.north.xml" appears as "shop.north".
    for (int i = 0; i < FFileList.size(); ++i)
        cbTemplate->addItem(QFileInfo(FFileList.at(i)).completeBaseName(), i);
    cbTemplate->setCurrentIndex(0);

    edtOFDServer->setEnabled(r.OFDEnabled);
    edtOFDPort->setEnabled(r.OFDEnabled);
    if (!r.OFDEnabled) {
        // Nothing of an earlier register's OFD table stays on show.
        edtOFDServer->clear();
        edtOFDPort->clear();
    }
    const bool km = r.FFD == kFFD12;
    for (QWidget *w : {static_cast<QWidget *>(edtServerKM), static_cast<QWidget *>(edtPortKM),
                       static_cast<QWidget *>(lblServerKM), static_cast<QWidget *>(lblPortKM)})
        w->setEnabled(km);

    // The order from here on matters: the read sets FHasSenderEmail for the next line and fills
    // the edits that SaveDefParams then records.
    ReadFromKKT();
    edtSenderEmail->setEnabled(FHasSenderEmail);
    SaveDefParams();
    // The drop-down list opens at full length, without scrolling within Qt's default number of
    // visible entries.
    cbTemplate->setMaxVisibleItems(qMax(1, cbTemplate->count()));
}

void TfmOFDParams::ReadFromKKT()
{
    const TRegParams &r = Controller().RegParams;
    TDisconnectAtEnd disconnect;
    // Values of the record win: they are what the operator entered earlier in this run.
    if (r.OFDEnabled) {
        // The table is read only if the record has no server, so going back and forth does not
        // undo an entry.
        SetWholeText(edtOFDServer, !r.OFDServer.isEmpty() ? r.OFDServer : ReadTableStr(19, 1, 1));
        // For ports, 0 means nothing was entered: a recorded 7777 is shown as it is, while 0 sends
        // the read to the register's table.
        edtOFDPort->setText(QString::number(r.OFDPort != 0 ? r.OFDPort : ReadTableInt(19, 1, 2)));
    }
    SetWholeText(edtOFDName, !r.OFDName.isEmpty() ? r.OFDName : ReadTableStr(18, 1, 10));
    SetWholeText(edtOFDUrl, !r.OFDUrl.isEmpty() ? r.OFDUrl : ReadTableStr(18, 1, 11));
    SetWholeText(edtINNOFD, !r.OFDINN.isEmpty() ? r.OFDINN : ReadTableStr(18, 1, 12));
    // The one value here with no table behind it: an empty record gives the default address,
    // whatever the register holds.
    SetWholeText(edtTaxOfficeURL, !r.TaxOfficeURL.isEmpty() ? r.TaxOfficeURL : DefaultTaxOfficeURL());
    if (r.FFD == kFFD12) {
        SetWholeText(edtServerKM, !r.ServerKM.isEmpty() ? r.ServerKM : ReadTableStr(19, 1, 5));
        edtPortKM->setText(QString::number(r.PortKM != 0 ? r.PortKM : ReadTableInt(19, 1, 6)));
    }
    // Older firmware has no sender address field.
    FHasSenderEmail = HasRegistrationField(kSenderEmailField.Field);
    // Reads through ReadTableStrDef, unlike the other fields, because this line also runs when
    // FHasSenderEmail is false.
    SetWholeText(edtSenderEmail, !r.SenderEmail.isEmpty() ? r.SenderEmail : ReadTableStrDef(18, 1, 15));
}

void TfmOFDParams::SaveDefParams()
{
    // Must follow the filling of the edits: this is the state the prompt entry returns to. The
    // ports are then normalised to numbers, so an emptied port is recorded as "0" and comes back
    // as "0".
    FDefParams = Edits();
    // The show has just put a number in the OFD port edit, or emptied it: nothing to refuse here.
    FDefParams.OFDPort = QString::number(IntOrZero(edtOFDPort->text()));
    FDefParams.PortKM = QString::number(IntOrZero(edtPortKM->text()));
}

// Whatever was typed or loaded since the page was shown is replaced, not merged.
void TfmOFDParams::RestoreDefParams() { SetEdits(FDefParams); }

void TfmOFDParams::cbTemplateChange()
{
    // A single entry is the prompt itself: there are no templates to react to.
    if (cbTemplate->count() <= 1)
        return;
    const int data = cbTemplate->currentData().toInt();
    // The prompt is tested before the range, since its data is not an index into FFileList.
    if (data == kNoTemplate)
        RestoreDefParams();
    else if (data >= 0 && data < FFileList.size())
        LoadTemplateFile(FFileList.at(data));
}

void TfmOFDParams::LoadTemplateFile(const QString &AFile)
{
    // When the load yields no template the edits stay as they were; otherwise all nine are
    // replaced, including those the template leaves empty.
    if (const auto t = LoadTemplate(AFile))
        SetEdits(*t);
}

void TfmOFDParams::SaveTemplateFile(const QString &AFile) { SaveTemplate(AFile, Edits()); }

void TfmOFDParams::btnOpenFileClick()
{
    const QString file = QFileDialog::getOpenFileName(window(), QString(), TemplatesFolder() + QLatin1Char('/'),
                                                      QStringLiteral("*.xml (*.xml);;*.* (*)"));
    // An empty name means the dialog was cancelled. A file opened this way is not added to the
    // combo.
    if (!file.isEmpty())
        LoadTemplateFile(file);
}

void TfmOFDParams::btnSaveFileClick()
{
    // The dialog starts in the templates folder, so it has to exist.
    const QString folder = MakeTemplatesFolder();
    QFileDialog dialog(window(), QString(), folder, QStringLiteral("*.xml (*.xml);;*.* (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog is built by hand so that a suffix can be set: a typed "shop" is saved as
    // "shop.xml".
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The edits are saved unchecked, so an unfinished page can be kept as a template.
    SaveTemplateFile(dialog.selectedFiles().first());
}

// Stops at the first failing field by throwing, so the operator sees one message at a time, in
// roughly the order of the page.
void TfmOFDParams::ValidateForRegistration()
{
    // A template or the register may show more than a field takes: refused under the page's label.
    RequireText(edtOFDName->text(), QStringLiteral("Имя ОФД"), kOFDNameField.Size);
    RequireText(edtOFDUrl->text(), QStringLiteral("URL ОФД"), kOFDUrlField.Size);
    RequireText(edtINNOFD->text(), QStringLiteral("ИНН ОФД"), kOFDINNField.Size);
    CheckTaxOfficeURL(window(), edtTaxOfficeURL->text(), QStringLiteral("URL налог. органа"));
    // The KM edits are disabled for other FFD codes, so the operator could not correct them there
    // and they are not checked.
    if (Controller().RegParams.FFD == kFFD12) {
        RequireText(edtServerKM->text(), QStringLiteral("Сервер KM"), kServerKMField.Size);
        RequireText(edtPortKM->text(), QStringLiteral("Порт сервера KM"));
        CheckPort(edtPortKM->text(), QStringLiteral("Порт сервера KM"));
    }
    // A register without the field cannot keep an address: none is asked for.
    if (FHasSenderEmail)
        CheckSenderEmail(edtSenderEmail->text(), QStringLiteral("E-mail отправителя"), kSenderEmailField.Size);
    // Trimmed to match what Next stores during registration, so the INN checked is the INN kept.
    const QString inn = edtINNOFD->text().trimmed();
    bool valid = false;
    // CheckINN can fail in two ways: by a conversion error or by returning false. Both become
    // wizard errors, with different wording.
    try {
        valid = CheckINN(inn);
    } catch (const EConvertError &) {
        throw EWizardError(QStringLiteral("Ошибка в ИНН ОФД"));
    }
    if (!valid)
        throw EWizardError(QStringLiteral("ИНН ОФД не валидный!"));
}

void TfmOFDParams::Next()
{
    TController &c = Controller();
    TRegParams &r = c.RegParams;
    // Without an OFD table the register takes no server and no port, so none is kept: the
    // disabled edits may still show a template's.
    QString server;
    // Stays 0 with the OFD off, which ReadFromKKT takes as not entered when the page is shown
    // again.
    int port = 0;
    if (r.OFDEnabled) {
        server = RequireText(edtOFDServer->text(), QStringLiteral("Сервер ОФД"), kOFDServerField.Size);
        // Called for its refusal of an empty port under the page's own label; the number itself
        // comes from CheckPort.
        RequireText(edtOFDPort->text(), QStringLiteral("Порт сервера ОФД"));
        port = CheckPort(edtOFDPort->text(), QStringLiteral("Порт сервера ОФД"));
    }
    // Only the OFD server and port matter for the link set-up; the rest is registration data.
    const bool registration = !c.IsOFDSettingMode;
    if (registration)
        ValidateForRegistration();
    // Entries that registration requires are kept trimmed: blanks around them are no part of
    // the value.
    auto entry = [registration](const QLineEdit *AEdit) {
        // During registration " ofd.example " is stored without its blanks. In OFD setting mode
        // these fields were not validated and are stored exactly as shown.
        return registration ? AEdit->text().trimmed() : AEdit->text();
    };

    // The checks above have passed by now, so a refusal there leaves the record untouched and
    // these assignments follow as one step.
    r.OFDServer = server;
    r.OFDPort = port;
    r.OFDName = entry(edtOFDName);
    r.OFDUrl = entry(edtOFDUrl);
    r.OFDINN = entry(edtINNOFD);
    r.TaxOfficeURL = entry(edtTaxOfficeURL);
    // For other FFD codes the KM server was not validated and is stored as shown.
    r.ServerKM = r.FFD == kFFD12 ? entry(edtServerKM) : edtServerKM->text();
    // An empty port, possible when the KM fields are not required, becomes 0.
    r.PortKM = IntOrZero(edtPortKM->text());
    // A template may have put an address in the disabled edit; without the field on the register
    // it is dropped.
    r.SenderEmail = FHasSenderEmail ? entry(edtSenderEmail) : QString();

    if (c.IsOFDSettingMode) {
        // No registration follows on this road: the register gets the OFD address here.
        if (r.OFDEnabled) {
            TDisconnectAtEnd disconnect;
            // The length is checked against the register's own field before either write, so a
            // server that does not fit leaves both table values alone.
            CheckTableStr(kOFDServerField.Table, kOFDServerField.Field, r.OFDServer, QStringLiteral("Сервер ОФД"));
            WriteTableStr(19, 1, 1, r.OFDServer);
            // Server and port are two separate writes. If one throws, the page stays and the
            // record already holds the entries, so pressing Next again repeats both.
            WriteTableInt(19, 1, 2, r.OFDPort);
        }
        c.NextPageClass = PageClass<TfmSelectNetType>();
    } else {
        c.NextPageClass = UserParamsPageClass();
    }
}

} // namespace morwen
