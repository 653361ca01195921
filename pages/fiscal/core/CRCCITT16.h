#pragma once
// CRC-16 over bytes, most significant bit first, no reflection and no final xor. With the
// defaults it is CRC-16/CCITT-FALSE ("123456789" gives 0x29B1).

#include <QByteArray>

quint16 CRCCITT16(const QByteArray &Data, quint16 Poly = 0x1021, quint16 Init = 0xFFFF);
