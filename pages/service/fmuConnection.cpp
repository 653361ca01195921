/*
 * Edits the connection parameters, connects and disconnects, and waits for device states. Values
 * flow from the driver to the page when it is shown and after a successful read of the parameters,
 * and from the page to the driver just before a command. The button handlers end in UpdatePage,
 * which sets the check box from the driver's Connected state, so the box follows the outcome and
 * not the click.
 */
#include "pages/service/fmuConnection.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace {

// Interface codes are stored as item data because they are not row numbers: this one belongs to
// the fifth entry, row 4.
constexpr int TcpSocketInterface = 128;

} // namespace

TfmConnection::TfmConnection(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmConnection"));
    setWindowTitle(N_("Связь"));

    auto *params = new QGroupBox(N_("Параметры"), this);
    params->setObjectName(QStringLiteral("gbParams"));
    auto *grid = new QGridLayout(params);
    int row = 0;
    // Returns the label so that the two TCP rows can keep theirs and grey it out together with the
    // input.
    auto addRow = [&](const char *caption, QWidget *input) {
        auto *label = new QLabel(N_(caption), params);
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
        ++row;
        return label;
    };
    cbCOMNumber = new QComboBox(params);
    cbCOMNumber->setObjectName(QStringLiteral("cbCOMNumber"));
    addRow(N_NOOP("Порт:"), cbCOMNumber);
    cbBaudRate = new QComboBox(params);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    FillBaudRates(cbBaudRate);
    addRow(N_NOOP("Скорость:"), cbBaudRate);
    seTimeout = NewSpin(params, "seTimeout", 100);
    addRow(N_NOOP("Таймаут:"), seTimeout);
    cbPortNumber = new QComboBox(params);
    cbPortNumber->setObjectName(QStringLiteral("cbPortNumber"));
    addRow(N_NOOP("Интерфейс:"), cbPortNumber);
    seTCPPortCode = NewSpin(params, "seTCPPortCode", 0);
    lblTCPPortCode = addRow(N_NOOP("TCP порт (код):"), seTCPPortCode);
    edtTCPPortReal = new QLineEdit(params);
    edtTCPPortReal->setObjectName(QStringLiteral("edtTCPPortReal"));
    edtTCPPortReal->setReadOnly(true);
    lblTCPPortReal = addRow(N_NOOP("TCP порт:"), edtTCPPortReal);
    grid->setColumnStretch(1, 1);

    chkConnected = new QCheckBox(N_("Устройство подключено"), this);
    chkConnected->setObjectName(QStringLiteral("chkConnected"));
    // The box mirrors the live connection, so a stored value would mean nothing at the next start.
    SetTag(chkConnected, TagNotStored);
    // The operator's toggle, by mouse, key or assistive technology; UpdatePage sets the box with
    // its signals blocked, so showing the driver's state connects nothing.
    connect(chkConnected, &QCheckBox::toggled, this, [this] { RunRequest(this, [this] { chkConnectedClick(); }); });

    auto *waitRow = new QHBoxLayout;
    auto *lblWait = new QLabel(N_("Таймаут ожидания:"), this);
    seConnectionTimeout = NewSpin(this, "seConnectionTimeout", 1000);
    lblWait->setBuddy(seConnectionTimeout);
    waitRow->addWidget(lblWait);
    waitRow->addWidget(seConnectionTimeout, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(params);
    left->addWidget(chkConnected);
    left->addLayout(waitRow);
    left->addStretch(1);

    auto *buttons = new QVBoxLayout;
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmConnection::*handler)()) {
        btn = NewRequestButton(this, name, caption, hint, handler);
        buttons->addWidget(btn);
    };
    add(btnConnect, "btnConnect", N_NOOP("Установить связь"), "Connect", &TfmConnection::btnConnectClick);
    add(btnDisconnect, "btnDisconnect", N_NOOP("Разорвать связь"), "Disconnect", &TfmConnection::btnDisconnectClick);
    add(btnGetExchangeParam, "btnGetExchangeParam", N_NOOP("Получить параметры"), "GetExchangeParam",
        &TfmConnection::btnGetExchangeParamClick);
    add(btnSetExchangeParam, "btnSetExchangeParam", N_NOOP("Установить параметры"), "SetExchangeParam",
        &TfmConnection::btnSetExchangeParamClick);
    add(btnWaitConnection, "btnWaitConnection", N_NOOP("Ожидать подключения"), "WaitConnection",
        &TfmConnection::btnWaitConnectionClick);
    add(btnWaitForPrinting, "btnWaitForPrinting", N_NOOP("Ожидать завершения печати"), "WaitForPrinting",
        &TfmConnection::btnWaitForPrintingClick);
    add(btnWaitForCheckClose, "btnWaitForCheckClose", N_NOOP("Ожидать закрытия чека"), "WaitForCheckClose",
        &TfmConnection::btnWaitForCheckCloseClick);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(cbPortNumber, &QComboBox::currentIndexChanged, this, [this] { cbPortNumberChange(); });
}

// Fills the lists; clearing first keeps a repeated call from doubling the interface entries.
void TfmConnection::Initialize()
{
    FillComNumbers(cbCOMNumber);
    cbPortNumber->clear();
    cbPortNumber->addItem(GetRes("RS-232"), 0);
    cbPortNumber->addItem(GetRes("Bluetooth"), 1);
    cbPortNumber->addItem(GetRes("USB"), 2);
    cbPortNumber->addItem(GetRes("WiFi"), 3);
    cbPortNumber->addItem(GetRes("TCP socket"), TcpSocketInterface);
    cbPortNumber->setCurrentIndex(0);
    // Called directly because currentIndexChanged comes only on a change, and the first item added
    // is already current by the time row 0 is selected.
    cbPortNumberChange();
}

// With nothing selected the data is an invalid QVariant and the code is 0, the same as for RS-232.
int TfmConnection::InterfaceCode() const { return cbPortNumber->currentData().toInt(); }

void TfmConnection::cbPortNumberChange()
{
    const bool tcp = InterfaceCode() == TcpSocketInterface;
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(lblTCPPortCode), static_cast<QWidget *>(seTCPPortCode),
                       static_cast<QWidget *>(lblTCPPortReal), static_cast<QWidget *>(edtTCPPortReal)})
        w->setEnabled(tcp);
}

// Refreshes the fields each time the page is shown, so they follow changes made to the driver
// elsewhere.
void TfmConnection::showEvent(QShowEvent *Event)
{
    TPage::showEvent(Event);
    RunHandler(this, [this] { ShowDriverValues(); });
}

void TfmConnection::ShowDriverValues()
{
    // Showing the page never creates the driver: without one the stored values stay.
    if (!DriverExists())
        return;
    TDriver &drv = Driver();
    // One lock over all the reads keeps the shown values from mixing two states of the driver.
    const auto lock = drv.Lock();
    seTimeout->setValue(drv.Timeout);
    cbBaudRate->setCurrentIndex(drv.BaudRate);
    // ComNumber counts from 1 and rows from 0: number 3 selects row 2, and number 0 gives -1,
    // which clears the selection.
    cbCOMNumber->setCurrentIndex(int(drv.ComNumber) - 1);
    const int port = drv.TCPPort;
    edtTCPPortReal->setText(QString::number(port));
    seTCPPortCode->setValue(EncodeTCPPort(port));
    seConnectionTimeout->setValue(drv.ConnectionTimeout);
}

void TfmConnection::UpdatePage()
{
    if (!DriverExists())
        return;
    const bool connected = Driver().Connected;
    // Without the blocker, setChecked would raise toggled, and showing the state would run
    // chkConnectedClick and act on the connection.
    const QSignalBlocker block(chkConnected);
    chkConnected->setChecked(connected);
}

// Compares codes, not ports, so the driver keeps its exact port as long as the code on the page
// still matches it; only a different code replaces the port with the decoded one.
void TfmConnection::WriteTCPPort()
{
    TDriver &drv = Driver();
    // Only the low byte counts: 300 becomes 44, and 256 becomes 0.
    const int code = seTCPPortCode->value() & 0xFF;
    if (code != EncodeTCPPort(drv.TCPPort))
        drv.TCPPort = DecodeTCPPort(code);
}

// All parameters are written before Connect, which takes no arguments. Its result is not looked at
// here; UpdatePage shows whether a connection exists.
void TfmConnection::btnConnectClick()
{
    TDriver &drv = Driver();
    // The reverse of ShowDriverValues: row 2 becomes number 3, and no selection (-1) becomes 0.
    drv.ComNumber = cbCOMNumber->currentIndex() + 1;
    drv.BaudRate = cbBaudRate->currentIndex();
    drv.Timeout = seTimeout->value();
    WriteTCPPort();
    drv.Connect();
    UpdatePage();
}

void TfmConnection::btnDisconnectClick()
{
    Driver().Disconnect();
    UpdatePage();
}

void TfmConnection::btnGetExchangeParamClick()
{
    TDriver &drv = Driver();
    // The interface must be chosen first, because GetExchangeParam takes it from PortNumber. The
    // fields are refreshed only on a zero result, so a failed read leaves the values on the page
    // alone.
    drv.PortNumber = InterfaceCode();
    if (drv.GetExchangeParam() == 0) {
        seTimeout->setValue(drv.Timeout);
        cbBaudRate->setCurrentIndex(drv.BaudRate);
        seTCPPortCode->setValue(EncodeTCPPort(drv.TCPPort));
    }
    UpdatePage();
}

// Sends the page's values for the chosen interface to the register. Unlike WriteTCPPort, it sets
// the port from the code unconditionally.
void TfmConnection::btnSetExchangeParamClick()
{
    TDriver &drv = Driver();
    drv.Timeout = seTimeout->value();
    drv.BaudRate = cbBaudRate->currentIndex();
    // The register keeps the code only: the port the code stands for goes to it.
    drv.TCPPort = DecodeTCPPort(seTCPPortCode->value() & 0xFF);
    drv.PortNumber = InterfaceCode();
    drv.SetExchangeParam();
    UpdatePage();
}

void TfmConnection::btnWaitConnectionClick()
{
    TDriver &drv = Driver();
    // The waiting methods share ConnectionTimeout, which is separate from the exchange Timeout in
    // the parameters group; it is written before each wait so that the current value applies.
    drv.ConnectionTimeout = seConnectionTimeout->value();
    drv.WaitConnection();
    UpdatePage();
}

void TfmConnection::btnWaitForPrintingClick()
{
    TDriver &drv = Driver();
    // Set again here, since the spin box may have changed since the last wait.
    drv.ConnectionTimeout = seConnectionTimeout->value();
    drv.WaitForPrinting();
    UpdatePage();
}

void TfmConnection::btnWaitForCheckCloseClick()
{
    TDriver &drv = Driver();
    drv.ConnectionTimeout = seConnectionTimeout->value();
    drv.WaitForCheckClose();
    UpdatePage();
}

void TfmConnection::chkConnectedClick()
{
    // Assigning Connected asks the driver to connect or disconnect. UpdatePage then sets the box
    // to the state the driver reports, so it can return to its former position if the request had
    // no effect.
    Driver().Connected = chkConnected->isChecked();
    UpdatePage();
}
