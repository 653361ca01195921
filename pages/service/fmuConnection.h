#pragma once
// "Связь": the driver's link parameters, connecting and disconnecting, the register's exchange
// parameters per interface, and the waits for the link, the printer and the receipt.

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TfmConnection : public TPage
{
    Q_OBJECT
public:
    explicit TfmConnection(QWidget *AOwner = nullptr);

    QComboBox *cbCOMNumber;
    QComboBox *cbBaudRate;
    QSpinBox *seTimeout;
    QComboBox *cbPortNumber;
    QLabel *lblTCPPortCode;
    QSpinBox *seTCPPortCode;
    QLabel *lblTCPPortReal;
    QLineEdit *edtTCPPortReal;
    QCheckBox *chkConnected;
    QSpinBox *seConnectionTimeout;
    QPushButton *btnConnect;
    QPushButton *btnDisconnect;
    QPushButton *btnGetExchangeParam;
    QPushButton *btnSetExchangeParam;
    QPushButton *btnWaitConnection;
    QPushButton *btnWaitForPrinting;
    QPushButton *btnWaitForCheckClose;

    void Initialize() override;
    void UpdatePage() override;
    void cbPortNumberChange();

    void btnConnectClick();
    void btnDisconnectClick();
    void btnGetExchangeParamClick();
    void btnSetExchangeParamClick();
    void btnWaitConnectionClick();
    void btnWaitForPrintingClick();
    void btnWaitForCheckCloseClick();
    void chkConnectedClick();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    // The driver's values, when the driver object exists.
    void ShowDriverValues();
    // TCPPort from the code field, written only when the code differs from the driver's port's:
    // a port the code cannot express (7778) would otherwise be replaced by another one.
    void WriteTCPPort();
    int InterfaceCode() const;
};
