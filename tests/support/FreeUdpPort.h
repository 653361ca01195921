#pragma once
// A local UDP port nobody listens on, for tests that announce registers on the network.

#include <QHostAddress>
#include <QUdpSocket>

inline quint16 FreeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}
