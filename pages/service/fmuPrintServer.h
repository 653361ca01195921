#pragma once
// "Сервер печати": links the driver through a print server or back to a local port, locks and
// unlocks ports for shared use, and creates or frees the program's driver object.

#include "shell/forms/untPages.h"

class QComboBox;
class QLineEdit;

class TfmPrintServer : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintServer(QWidget *AOwner = nullptr);

    QLineEdit *edtComputerName;
    QPushButton *btnBrowseComputer;
    QComboBox *cbCOMNumber;
    QPushButton *btnServerConnect;
    QPushButton *btnServerDisconnect;
    QPushButton *btnLockPort;
    QPushButton *btnUnlockPort;
    QPushButton *btnAdminUnlockPort;
    QPushButton *btnAdminUnlockPorts;
    QPushButton *btnCreateDriver;
    QPushButton *btnFreeDriver;

    void btnServerConnectClick();
    void btnServerDisconnectClick();
    void btnLockPortClick();
    void btnUnlockPortClick();
    void btnAdminUnlockPortClick();
    void btnAdminUnlockPortsClick();
    void btnBrowseComputerClick();
    void btnCreateDriverClick();
    void btnFreeDriverClick();

protected:
    void showEvent(QShowEvent *Event) override;
};
