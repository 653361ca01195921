/*
 * Runs the driver's print server commands: connecting, taking and freeing ports, and creating or
 * freeing the driver object itself. The computer name and the port go from the inputs to the
 * driver just before the command that needs them. In the other direction, showEvent refreshes both
 * inputs from the driver whenever the page is shown, but only if the object already exists. The
 * commands' result codes are not examined here.
 */
#include "pages/service/fmuPrintServer.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/CompName.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QShowEvent>

namespace {

constexpr int MaxComputerName = 4096;

} // namespace

TfmPrintServer::TfmPrintServer(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintServer"));
    setWindowTitle(N_("Сервер печати"));

    auto *grid = new QGridLayout(this);
    int row = 0;
    edtComputerName = new QLineEdit(this);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    edtComputerName->setMaxLength(MaxComputerName);
    edtComputerName->setAccessibleName(GetRes("Имя компьютера:"));
    btnBrowseComputer = new QPushButton(QStringLiteral("..."), this);
    btnBrowseComputer->setObjectName(QStringLiteral("btnBrowseComputer"));
    btnBrowseComputer->setAccessibleName(GetRes("Укажите имя компьютера"));
    connectHandler(btnBrowseComputer, &QPushButton::clicked, this, &TfmPrintServer::btnBrowseComputerClick);
    AddGridRow(this, grid, row, N_NOOP("Имя компьютера:"), edtComputerName, btnBrowseComputer);

    cbCOMNumber = new QComboBox(this);
    cbCOMNumber->setObjectName(QStringLiteral("cbCOMNumber"));
    cbCOMNumber->setAccessibleName(GetRes("COM порт:"));
    // Filled here, so the list has a port selected even when no driver object exists and showEvent
    // leaves the inputs alone.
    FillComNumbers(cbCOMNumber);
    cbCOMNumber->setCurrentIndex(0);
    AddGridRow(this, grid, row, N_NOOP("COM порт:"), cbCOMNumber);

    // Lays the buttons out in pairs: column 0 is the left one, and any other column spans two and
    // ends the row. Calls must therefore alternate between 0 and 1; two left buttons in a row
    // would land in the same cell.
    auto addButton = [&](QPushButton *&Btn, const char *Name, const char *Caption, const char *Hint,
                         void (TfmPrintServer::*Handler)(), int Column) {
        Btn = NewRequestButton(this, Name, Caption, Hint, Handler);
        grid->addWidget(Btn, row, Column, 1, Column == 0 ? 1 : 2);
        if (Column != 0)
            ++row;
    };
    addButton(btnServerConnect, "btnServerConnect", N_NOOP("Подключиться к серверу"), "ServerConnect",
              &TfmPrintServer::btnServerConnectClick, 0);
    addButton(btnServerDisconnect, "btnServerDisconnect", N_NOOP("Отключиться от сервера"), "ServerDisconnect",
              &TfmPrintServer::btnServerDisconnectClick, 1);
    addButton(btnLockPort, "btnLockPort", N_NOOP("Занять порт"), "LockPort", &TfmPrintServer::btnLockPortClick, 0);
    addButton(btnUnlockPort, "btnUnlockPort", N_NOOP("Освободить порт"), "UnlockPort", &TfmPrintServer::btnUnlockPortClick, 1);
    addButton(btnAdminUnlockPort, "btnAdminUnlockPort", N_NOOP("Освободить порт (администратор)"), "AdminUnlockPort",
              &TfmPrintServer::btnAdminUnlockPortClick, 0);
    addButton(btnAdminUnlockPorts, "btnAdminUnlockPorts", N_NOOP("Освободить порты (администратор)"), "AdminUnlockPorts",
              &TfmPrintServer::btnAdminUnlockPortsClick, 1);

    // Not framed: they make or free the driver object rather than call it.
    btnCreateDriver = new QPushButton(N_("Создать драйвер"), this);
    btnCreateDriver->setObjectName(QStringLiteral("btnCreateDriver"));
    connectHandler(btnCreateDriver, &QPushButton::clicked, this, &TfmPrintServer::btnCreateDriverClick);
    btnFreeDriver = new QPushButton(N_("Удалить драйвер"), this);
    btnFreeDriver->setObjectName(QStringLiteral("btnFreeDriver"));
    connectHandler(btnFreeDriver, &QPushButton::clicked, this, &TfmPrintServer::btnFreeDriverClick);
    // The last right-hand button has moved row on, so this pair starts a row of its own.
    grid->addWidget(btnCreateDriver, row, 0);
    grid->addWidget(btnFreeDriver, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void TfmPrintServer::showEvent(QShowEvent *Event)
{
    TPage::showEvent(Event);
    // Showing the page never creates the driver object.
    if (!DriverExists())
        return;
    // An event does not come through connectHandler as the clicks do, so the driver access is
    // wrapped in RunHandler here.
    RunHandler(this, [this] {
        TDriver &drv = Driver();
        // Held to the end of the lambda, so the port number and the computer name are read under
        // one lock.
        auto lock = drv.Lock();
        cbCOMNumber->setCurrentIndex(drv.ComNumber - 1); // 0 and unknown numbers select nothing
        edtComputerName->setText(drv.ComputerName);
    });
}

void TfmPrintServer::btnServerConnectClick()
{
    // ServerConnect takes no arguments, so the name has to be in the property first.
    Driver().ComputerName = edtComputerName->text();
    Driver().ServerConnect();
}

void TfmPrintServer::btnServerDisconnectClick() { Driver().ServerDisconnect(); }

void TfmPrintServer::btnLockPortClick()
{
    // Position 0 is port 1. With nothing selected the index is -1 and 0 is sent, the reverse of
    // showEvent, where port 0 selects nothing.
    Driver().ComNumber = cbCOMNumber->currentIndex() + 1;
    Driver().LockPort();
}

// This and the two administrator calls send nothing from the form: on this page a port picked in
// the list reaches the driver only through btnLockPortClick.
void TfmPrintServer::btnUnlockPortClick() { Driver().UnlockPort(); }
void TfmPrintServer::btnAdminUnlockPortClick() { Driver().AdminUnlockPort(); }
void TfmPrintServer::btnAdminUnlockPortsClick() { Driver().AdminUnlockPorts(); }

void TfmPrintServer::btnBrowseComputerClick()
{
    // The dialog is given the present name to start from; when it returns false the field stays as
    // it was.
    QString name = edtComputerName->text();
    if (BrowseComputer(this, name, GetRes("Укажите имя компьютера"), 0))
        edtComputerName->setText(name);
}

void TfmPrintServer::btnCreateDriverClick()
{
    // Driver() is called without a DriverExists test, since here, unlike in showEvent, creating
    // the object is the purpose.
    TDriver &drv = Driver();
    auto lock = drv.Lock();
    drv.GetControlInterface();
}

// After this, showEvent finds no driver object and leaves the inputs with their last values.
void TfmPrintServer::btnFreeDriverClick() { FreeDriver(); }
