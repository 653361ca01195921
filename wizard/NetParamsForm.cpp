/*
 * Creates the network controls, fills them from the register's tables and turns the operator's
 * input into values to write. Build has to run first, because reading and validating use the
 * controls it creates. Validate collects all values before WriteStaticAddresses sends any, so a
 * bad input cannot leave the tables half written. ConfirmRestart comes last, once the tables hold
 * the new settings.
 */
#include "wizard/NetParamsForm.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/PageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

namespace {

QLabel *NewLabel(QWidget *AOwner, const char *AName, const QString &AText)
{
    auto *label = new QLabel(AText, AOwner);
    label->setObjectName(QLatin1String(AName));
    return label;
}

// The edit is given the label's text without its last character, so "IP адрес:" becomes "IP
// адрес". The label must therefore exist first and end in a colon.
TIPAddressEdit *NewAddress(QWidget *AOwner, const char *AName, QLabel *ALabel)
{
    auto *edit = new TIPAddressEdit(ALabel->text().chopped(1), AOwner);
    edit->setObjectName(QLatin1String(AName));
    ALabel->setBuddy(edit);
    return edit;
}

} // namespace

void TNetParamsControls::Build(QWidget *AOwner, QGridLayout *AGrid, int ARow, bool AWithDHCP)
{
    if (AWithDHCP) {
        chkDHCP = new QCheckBox(QStringLiteral("Использовать DHCP"), AOwner);
        chkDHCP->setObjectName(QStringLiteral("chkDHCP"));
        AGrid->addWidget(chkDHCP, ARow++, 1);
        // The lambda keeps this pointer, so the structure must stay at the same address for as
        // long as the box can be toggled; a copy made after Build would not be the one updated.
        QObject::connect(chkDHCP, &QCheckBox::toggled, AOwner, [this] { ApplyDHCPRule(); });
    }
    lbl1 = NewLabel(AOwner, "lbl1", QStringLiteral("IP адрес:"));
    ipStatic = NewAddress(AOwner, "ipStatic", lbl1);
    lbl2 = NewLabel(AOwner, "lbl2", QStringLiteral("Маска:"));
    ipMask = NewAddress(AOwner, "ipMask", lbl2);
    lbl3 = NewLabel(AOwner, "lbl3", QStringLiteral("Шлюз:"));
    ipGateway = NewAddress(AOwner, "ipGateway", lbl3);
    lbl4 = NewLabel(AOwner, "lbl4", QStringLiteral("DNS:"));
    ipDNS = NewAddress(AOwner, "ipDNS", lbl4);
    lblTCPPort = NewLabel(AOwner, "lblTCPPort", QStringLiteral("Порт:"));
    edtTCPPort = new QLineEdit(QStringLiteral("7779"), AOwner);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    edtTCPPort->setMaxLength(5);
    edtTCPPort->setFixedWidth(80);
    SetDigitsOnly(edtTCPPort);
    lblTCPPort->setBuddy(edtTCPPort);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {lbl1, ipStatic}, {lbl2, ipMask}, {lbl3, ipGateway}, {lbl4, ipDNS}, {lblTCPPort, edtTCPPort}};
    // ARow moves on with each control. From row 0 with DHCP, the box takes row 0, the addresses 1
    // to 4 and the port 5; without it, everything moves up by one.
    for (const auto &[label, edit] : rows) {
        AGrid->addWidget(label, ARow, 0, Qt::AlignRight);
        AGrid->addWidget(edit, ARow++, 1, Qt::AlignLeft);
    }
}

// A form built without the box counts as static, so its addresses stay enabled.
bool TNetParamsControls::DHCP() const { return chkDHCP && chkDHCP->isChecked(); }

void TNetParamsControls::ApplyDHCPRule()
{
    const bool enable = !DHCP();
    // The port is left out, since it can be edited with DHCP as well.
    for (QWidget *w : std::initializer_list<QWidget *>{lbl1, ipStatic, lbl2, ipMask, lbl3, ipGateway, lbl4, ipDNS})
        w->setEnabled(enable);
}

void TNetParamsControls::ReadTables()
{
    ipStatic->setText(ReadTableAddress(afIP));
    ipGateway->setText(ReadTableAddress(afGateway));
    ipMask->setText(ReadTableAddress(afMask));
    ipDNS->setText(ReadTableAddress(afDNS));
    edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
}

TNetParamsControls::TValues TNetParamsControls::Validate(bool AWithAddresses) const
{
    TValues v;
    // The port is checked in either mode. Without AWithAddresses the address fields keep their
    // zero bytes and must not be written as if they had been entered.
    v.Port = ParsePort(edtTCPPort->text());
    if (AWithAddresses) {
        v.IP = RequireAddress(ipStatic->fieldTexts(), QStringLiteral("IP адрес"));
        v.Mask = RequireAddress(ipMask->fieldTexts(), QStringLiteral("Маска"));
        v.Gateway = RequireAddress(ipGateway->fieldTexts(), QStringLiteral("Шлюз"));
        v.DNS = RequireAddress(ipDNS->fieldTexts(), QStringLiteral("DNS"));
    }
    return v;
}

void WriteStaticAddresses(const TNetParamsControls::TValues &AValues)
{
    WriteTableInt(16, 1, 1, 1);
    WriteTableAddress(afIP, AValues.IP);
    WriteTableAddress(afGateway, AValues.Gateway);
    WriteTableAddress(afMask, AValues.Mask);
    // The page shows the DNS and reports the settings written, so it is written too.
    WriteTableAddress(afDNS, AValues.DNS);
}

QGridLayout *NewNetPageGrid(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    layout->setContentsMargins(24, 16, 24, 12);
    auto *grid = new QGridLayout;
    // The empty third column takes the spare width and keeps labels and edits together on the
    // left.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    return grid;
}

QLabel *AddNetPageHint(QWidget *APage, const char *AName, const QString &AText)
{
    auto *label = NewLabel(APage, AName, AText);
    label->setWordWrap(true);
    // Relies on the layout made by NewNetPageGrid, which must have been called for this page; the
    // cast does not check it.
    auto *layout = static_cast<QVBoxLayout *>(APage->layout());
    layout->addSpacing(12);
    layout->addWidget(label);
    layout->addStretch(1);
    return label;
}

void ConfirmRestart(QWidget *AParent, const QString &AText)
{
    ShowMessage(AParent, QStringLiteral("Информация"), AText, QMessageBox::Information);
    // The register applies network settings only when it starts; it may already be
    // restarting by hand, so an unanswered restart is no failure.
    TDisconnectAtEnd disconnect;
    // The result is deliberately not looked at. The guard above is destroyed after this call, even
    // if it raises.
    Driver().RebootKKT();
}

} // namespace morwen
