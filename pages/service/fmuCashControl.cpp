/*
 * Shows data arriving on a TCP or UDP port as text in a memo bounded both in lines and in
 * characters. Qt signals drive it: AcceptConnections queues TCP clients in FClients, and data from
 * either protocol enters through ServerData and ends in ShowData. Each turn reads one bounded
 * portion and leaves the rest to ReadLater, so a busy sender cannot hold up the event loop.
 * FClients, FSilentClients and FCutReads describe the same connections and must change together,
 * which is why a client leaves only through DropClient.
 */
#include "pages/service/fmuCashControl.h"

#include "common/widgets/FileDialogs.h"
#include "pages/service/core/CashControlText.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <sys/ioctl.h>

using namespace cashcontrol;

namespace {

QString AskCashControlFileName(QWidget *Parent)
{
    return AskSaveFileName(Parent, {GetRes("Текстовый файл (*.txt)")}, QStringLiteral("txt"), QStringLiteral("CashControl"));
}

[[noreturn]] void RaiseOpenError(const QString &Port, const QString &Reason)
{
    throw UserError(GetRes("Не удалось открыть порт %1: %2").arg(Port, Reason));
}

} // namespace

TfmCashControl::TfmCashControl(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskCashControlFileName)
{
    setObjectName(QStringLiteral("fmCashControl"));
    setWindowTitle(QStringLiteral("CashControl"));

    FTCPServer = new QTcpServer(this);
    FUDPServer = new QUdpSocket(this);
    connect(FTCPServer, &QTcpServer::newConnection, this, &TfmCashControl::AcceptConnections);
    connect(FUDPServer, &QUdpSocket::readyRead, this,
            [this] { RunHandler(this, [this] { ServerData(FUDPServer); }); });

    auto *protocol = new QGroupBox(N_("Протокол:"), this);
    protocol->setObjectName(QStringLiteral("gbProtocol"));
    rbTCP = new QRadioButton(QStringLiteral("TCP"), protocol);
    rbTCP->setObjectName(QStringLiteral("rbTCP"));
    rbTCP->setChecked(true);
    rbUDP = new QRadioButton(QStringLiteral("UDP"), protocol);
    rbUDP->setObjectName(QStringLiteral("rbUDP"));
    auto *protocolLayout = new QHBoxLayout(protocol);
    protocolLayout->addWidget(rbTCP);
    protocolLayout->addWidget(rbUDP);

    auto *lblPort = new QLabel(N_("Порт:"), this);
    edtPort = new QLineEdit(QStringLiteral("4000"), this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setMaxLength(100);
    lblPort->setBuddy(edtPort);

    chbShowData = new QCheckBox(N_("Отображать данные"), this);
    chbShowData->setObjectName(QStringLiteral("chbShowData"));
    chbShowData->setChecked(true);
    chbCP866 = new QCheckBox(N_("Кодировка CP866"), this);
    chbCP866->setObjectName(QStringLiteral("chbCP866"));
    chbCP866->setChecked(true);

    lblLineCount = new QLabel(GetRes("Количество пакетов: ") + QLatin1Char('0'), this);
    lblLineCount->setObjectName(QStringLiteral("lblLineCount"));

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(GetRes("Принятые данные"));
    // Shown only: never stored with the settings, never edited, no undo history to grow.
    Memo->setReadOnly(true);
    Memo->setUndoRedoEnabled(false);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt drops blocks from the top once this limit is passed; the limit on characters is kept
    // separately by KeepMemoBounds.
    Memo->setMaximumBlockCount(MaxMemoLines);

    auto *buttons = new QVBoxLayout;
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, void (TfmCashControl::*handler)()) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        connectHandler(btn, &QPushButton::clicked, this, handler);
        buttons->addWidget(btn);
    };
    add(btnOpenPort, "btnOpenPort", "Открыть порт", &TfmCashControl::btnOpenPortClick);
    add(btnClosePort, "btnClosePort", "Закрыть порт", &TfmCashControl::btnClosePortClick);
    btnClosePort->setEnabled(false);
    add(btnClear, "btnClear", "Очистить", &TfmCashControl::btnClearClick);
    add(btnSaveData, "btnSaveData", "Сохранить", &TfmCashControl::btnSaveDataClick);
    buttons->addStretch(1);

    auto *settings = new QHBoxLayout;
    settings->addWidget(protocol);
    auto *portLayout = new QVBoxLayout;
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(lblPort);
    portRow->addWidget(edtPort, 1);
    portLayout->addLayout(portRow);
    portLayout->addWidget(chbShowData);
    portLayout->addWidget(chbCP866);
    settings->addLayout(portLayout, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(settings);
    left->addWidget(lblLineCount);
    left->addWidget(Memo, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

// Clients are let go while FClients and FCutReads still exist: the child sockets are destroyed
// only after these members, and a signal from one of them would then reach a half-destroyed page.
TfmCashControl::~TfmCashControl()
{
    FUDPServer->close();
    FTCPServer->close();
    CloseClients();
}

// A listener is closed before it is opened, because a QTcpServer that is already listening refuses
// another listen(). Failures leave by exception before the buttons are switched, so the open
// button stays available for another try.
void TfmCashControl::btnOpenPortClick()
{
    FLineCount = 0;
    const QString text = edtPort->text();
    const std::optional<quint16> port = PortNumber(text);
    if (rbTCP->isChecked()) {
        FTCPServer->close();
        if (!port)
            RaiseOpenError(text, GetRes("номер порта должен быть числом от 1 до 65535"));
        if (!FTCPServer->listen(ListenAddress, *port))
            RaiseOpenError(text, FTCPServer->errorString());
    } else {
        FUDPServer->close();
        if (!port)
            RaiseOpenError(text, GetRes("номер порта должен быть числом от 1 до 65535"));
        // DontShareAddress makes the binding exclusive: no other socket may take the same address
        // and port while this one is open.
        if (!FUDPServer->bind(ListenAddress, *port, QAbstractSocket::DontShareAddress))
            RaiseOpenError(text, FUDPServer->errorString());
    }
    btnOpenPort->setEnabled(false);
    btnClosePort->setEnabled(true);
    btnClosePort->setFocus();
}

void TfmCashControl::btnClosePortClick()
{
    // Both listeners are closed whatever the radio buttons say, as the choice may have changed
    // since the port was opened. Closing the idle one does nothing.
    FUDPServer->close();
    FTCPServer->close();
    // A closed listener leaves its accepted connections open: they go too, so nothing more shows.
    CloseClients();
    btnClosePort->setEnabled(false);
    btnOpenPort->setEnabled(true);
    btnOpenPort->setFocus();
}

void TfmCashControl::btnClearClick()
{
    Memo->clear();
    // An empty document still has one block, so the flag is what tells "no lines" from "one empty
    // line". The line count is left as it is.
    FMemoHasLines = false;
}

void TfmCashControl::btnSaveDataClick()
{
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (name.isEmpty())
        return;
    // Without the flag check, a memo with no lines would be saved as one empty line, since its
    // document still holds one block.
    QStringList lines;
    if (FMemoHasLines)
        for (QTextBlock block = Memo->document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
    const QByteArray data = FileData(lines);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw UserError(GetRes("Не удалось записать файл %1: %2").arg(name, file.errorString()));
}

QString TfmCashControl::GetLineData(const QByteArray &Data) const
{
    // The qualified name picks the free function; unqualified, the call would find this member.
    // The box is read at each arrival, so switching it affects later data only.
    return cashcontrol::GetLineData(Data, chbCP866->isChecked());
}

// Called both by readyRead and by calls queued in ReadLater, so it may find nothing left to read
// or a client already dropped; both cases end quietly.
void TfmCashControl::ServerData(QAbstractSocket *Socket)
{
    QByteArray data;
    if (Socket == FUDPServer) {
        // One datagram is one arrival.
        if (!FUDPServer->hasPendingDatagrams())
            return;
        // A datagram longer than MaxReadSize is cut to it, and its remainder is lost. Further
        // datagrams wait for the next turn.
        data = FUDPServer->receiveDatagram(MaxReadSize).data();
        if (FUDPServer->hasPendingDatagrams())
            ReadLater(FUDPServer);
    } else {
        // A dropped socket lives on until its deferred deletion, so a queued call can still bring
        // it here; membership in FClients decides, not the pointer.
        auto *client = qobject_cast<QTcpSocket *>(Socket);
        if (!client || !FClients.contains(client))
            return;
        ReadClient(client);
        // Data still buffered is read before a closed connection is dropped. This completes the
        // disconnected handler, which leaves a socket with unread data to this branch.
        if (client->bytesAvailable() > 0)
            ReadLater(client);
        else if (client->state() == QAbstractSocket::UnconnectedState)
            DropClient(client);
        return;
    }
    ShowData(GetLineData(data));
}

// Takes one portion and works out whether it continues the previous one and whether more of it is
// to come, so that a long line spread over several reads is counted once.
bool TfmCashControl::ReadClient(QTcpSocket *Client)
{
    QByteArray data = Client->read(MaxReadSize);
    if (data.isEmpty())
        return false;
    Heard(Client);
    // What waits beyond a read is the rest of the same arrival, read in turn: a read that filled
    // the bound or left data waiting (in Qt's buffer or the system's) leaves its line open.
    const bool wasCut = FCutReads.contains(Client);
    // The mark is looked up before take() removes it: for a missing key take() returns a zero
    // char, which could not be told from a real zero byte.
    const char cutAfter = FCutReads.take(Client);
    // Qt's buffer is limited to one read's worth, so the rest may still sit in the system's socket
    // buffer; FIONREAD asks for the number of bytes there.
    int waiting = 0;
    if (data.size() == MaxReadSize || Client->bytesAvailable() > 0
        || (::ioctl(int(Client->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0))
        FCutReads.insert(Client, data.back());
    // A CR LF that the bound split is one break.
    if (wasCut && cutAfter == '\r' && data.startsWith('\n'))
        data.remove(0, 1);
    // Nothing is left if the read held only the LF of a split CR LF. A portion cut right after CR
    // or LF ended its line, so what follows starts a new, counted one.
    if (!data.isEmpty())
        ShowData(GetLineData(data), wasCut && cutAfter != '\r' && cutAfter != '\n');
    return true;
}

// Keeps the silent clients as a prefix of the list. With A and B silent and C heard, the list is
// A, B, C and FSilentClients is 2; when A sends, the count becomes 1 and the list B, C, A.
void TfmCashControl::Heard(QTcpSocket *Client)
{
    const qsizetype index = FClients.indexOf(Client);
    if (index < 0)
        return;
    if (index < FSilentClients)
        --FSilentClients;
    FClients.move(index, FClients.size() - 1);
}

void TfmCashControl::ShowData(const QString &Text, bool ContinuesLine)
{
    // An arrival is counted by its lines, so a rest that splits into two lines adds one: its first
    // line was counted with the portion before it.
    const QStringList lines = SplitLines(MemoText(Text));
    // Each arrival starts on a new line of the memo; so does the rest of a line a read cut off
    // (a memo line holds at most one read), though it counts no new line.
    const qsizetype counted = lines.size() - (ContinuesLine && !lines.isEmpty() ? 1 : 0);
    if (chbShowData->isChecked() && !lines.isEmpty()) {
        QString text = lines.join(QLatin1Char('\n'));
        // An empty document is either no line or one empty line; the append fills its first line.
        if (FMemoHasLines && Memo->document()->isEmpty())
            text.prepend(QLatin1Char('\n'));
        Memo->appendPlainText(text);
        FMemoHasLines = true;
        KeepMemoBounds();
    }
    // Counting goes on when display is switched off, so the label may exceed what the memo holds.
    FLineCount += counted;
    lblLineCount->setText(GetRes("Количество пакетов: ") + QString::number(FLineCount));
}

void TfmCashControl::KeepMemoBounds()
{
    // The line bound is the memo's own block limit; the text bound drops the oldest lines here.
    QTextDocument *doc = Memo->document();
    if (doc->characterCount() <= MaxMemoChars)
        return;
    // Down to a sixteenth below the bound, so a flood of data does not cut the memo at every arrival.
    const int excess = doc->characterCount() - (MaxMemoChars - MaxMemoChars / 16);
    QTextCursor cursor(doc);
    const QTextBlock last = doc->findBlock(excess - 1).next();
    if (last.isValid())
        cursor.setPosition(last.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    FMemoHasLines = !doc->isEmpty();
}

void TfmCashControl::AcceptConnections()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied
    // until it returns null.
    while (QTcpSocket *client = FTCPServer->nextPendingConnection()) {
        // The bound holds, but idle connections never lock a sender out: a silent one makes
        // room, else the one heard from longest ago, after what it sent is shown.
        while (FClients.size() >= MaxConnections) {
            // The pointer is kept because ReadClient may move this client to the end of the list
            // through Heard; the front would then be another one.
            QTcpSocket *idle = FClients.front();
            if (idle->bytesAvailable() > 0)
                ReadClient(idle);
            CloseClient(idle);
        }
        // Qt buffers no more than one read's worth; the sender waits for the rest.
        client->setReadBufferSize(MaxReadSize);
        // A new client goes behind the other silent ones but ahead of those heard. With A silent
        // and B heard, C makes the list A, C, B and the count 2. It is listed before its signals
        // are connected, as ServerData ignores unlisted clients.
        FClients.insert(FSilentClients++, client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { RunHandler(this, [&] { ServerData(client); }); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            // With data still unread the socket stays listed; ServerData drops it after the last
            // read.
            if (client->bytesAvailable() == 0)
                DropClient(client);
        });
    }
}

// The silent count is corrected before the removal, while the index still refers to the old order.
// Deletion is deferred because this may run inside one of the socket's own signals.
void TfmCashControl::DropClient(QTcpSocket *Socket)
{
    const qsizetype index = FClients.indexOf(Socket);
    if (index >= 0 && index < FSilentClients)
        --FSilentClients;
    if (index >= 0)
        FClients.removeAt(index);
    FCutReads.remove(Socket);
    Socket->disconnect(this);
    Socket->deleteLater();
}

void TfmCashControl::CloseClient(QTcpSocket *Socket)
{
    // Dropping first cuts the signals, so the disconnected signal raised by abort() cannot drop
    // the client a second time. The socket is still valid here, since deleteLater() waits for the
    // event loop.
    DropClient(Socket);
    Socket->abort();
}

void TfmCashControl::CloseClients()
{
    // Ends because CloseClient takes the front client off the list each time.
    while (!FClients.isEmpty())
        CloseClient(FClients.front());
}

void TfmCashControl::ReadLater(QAbstractSocket *Socket)
{
    // Qt does not repeat readyRead for data already waiting, so the next read has to be queued.
    // The QPointer turns null if the socket is deleted meanwhile, and the call is discarded if the
    // page is.
    QMetaObject::invokeMethod(
        this,
        [this, socket = QPointer<QAbstractSocket>(Socket)] {
            if (socket)
                RunHandler(this, [&] { ServerData(socket); });
        },
        Qt::QueuedConnection);
}
