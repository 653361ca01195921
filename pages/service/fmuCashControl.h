#pragma once
// "CashControl": listens on a TCP or UDP port of the computer and shows, as text, whatever a
// register or any other sender transmits to it, counting the lines received; the text can be
// saved to a file. It talks to no driver. The data are only shown, never interpreted, and
// written nowhere but to the file the user chooses.

#include "shell/forms/untPages.h"

#include <QHostAddress>
#include <QList>
#include <functional>

class QAbstractSocket;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

class TfmCashControl : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashControl(QWidget *AOwner = nullptr);
    ~TfmCashControl() override;

    QRadioButton *rbTCP;
    QRadioButton *rbUDP;
    QLineEdit *edtPort;
    QCheckBox *chbShowData;
    QCheckBox *chbCP866;
    QLabel *lblLineCount;
    QPlainTextEdit *Memo;
    QPushButton *btnOpenPort;
    QPushButton *btnClosePort;
    QPushButton *btnClear;
    QPushButton *btnSaveData;

    // The addresses the listeners bind: every address of the computer, since registers on the
    // network send to it. Tests narrow it to the loopback.
    QHostAddress ListenAddress = QHostAddress::Any;
    // The save dialog: the chosen file name, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *)> SaveDialog;

    QTcpServer *TcpServer() const { return FTCPServer; }
    QUdpSocket *UdpServer() const { return FUDPServer; }
    qint64 LineCount() const { return FLineCount; }
    int ClientCount() const { return int(FClients.size()); }

    void btnOpenPortClick();
    void btnClosePortClick();
    void btnClearClick();
    void btnSaveDataClick();

    // One arrival on a listener's socket: reads at most one bounded portion of it.
    void ServerData(QAbstractSocket *Socket);
    QString GetLineData(const QByteArray &Data) const;

private:
    void AcceptConnections();
    void DropClient(QTcpSocket *Socket);
    void CloseClient(QTcpSocket *Socket);
    void CloseClients();
    // Reads the rest of Socket at the next turn of the event loop.
    void ReadLater(QAbstractSocket *Socket);
    void ShowData(const QString &Text);
    void KeepMemoBounds();

    QTcpServer *FTCPServer;
    QUdpSocket *FUDPServer;
    QList<QTcpSocket *> FClients;
    qint64 FLineCount = 0;
    bool FMemoHasLines = false;
};
