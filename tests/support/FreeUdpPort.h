#pragma once
// Local ports nobody listens on: UDP for tests that announce registers on the network, TCP and
// UDP for the network listener page.

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

inline quint16 FreeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// A local TCP port nobody listens on.
inline quint16 FreeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
