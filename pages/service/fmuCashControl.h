#pragma once
// "CashControl": listens on a TCP or UDP port of the computer and shows, as text, whatever a
// register or any other sender transmits to it, counting the lines received; the text can be
// saved to a file. It talks to no driver. The data are only shown, never interpreted, and
// written nowhere but to the file the user chooses.

#include "shell/forms/untPages.h"

#include <QHash>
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
    // One bounded read of a connection; false when nothing was there.
    bool ReadClient(QTcpSocket *Client);
    // The connection has sent data: it goes behind every other one.
    void Heard(QTcpSocket *Client);
    void DropClient(QTcpSocket *Socket);
    void CloseClient(QTcpSocket *Socket);
    void CloseClients();
    // Reads the rest of Socket at the next turn of the event loop.
    void ReadLater(QAbstractSocket *Socket);
    // Shows and counts an arrival; ContinuesLine: its first line is the rest of one counted
    // already.
    void ShowData(const QString &Text, bool ContinuesLine = false);
    void KeepMemoBounds();

    QTcpServer *FTCPServer;
    QUdpSocket *FUDPServer;
    // The order in which connections make room: first those that have sent nothing, in the
    // order they were opened (the first FSilentClients), then the others from the one heard
    // from longest ago to the one heard from last.
    QList<QTcpSocket *> FClients;
    int FSilentClients = 0;
    // Connections whose last read the bound cut short, with the last byte it took: the next
    // read goes on with that arrival.
    QHash<QTcpSocket *, char> FCutReads;
    qint64 FLineCount = 0;
    bool FMemoHasLines = false;
};
