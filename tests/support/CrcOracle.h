#pragma once
// Checksums computed here on their own, so tests check the program's against an independent
// reckoning rather than against the same code.

#include <QByteArray>

// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, most significant bit first).
inline quint16 Crc16CcittFalse(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (const char ch : data) {
        crc ^= quint16(quint8(ch) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}
