#include "pages/fiscal/core/CRCCITT16.h"

quint16 CRCCITT16(const QByteArray &Data, quint16 Poly, quint16 Init)
{
    quint16 crc = Init;
    for (const char ch : Data) {
        crc ^= quint16(quint16(quint8(ch)) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ Poly) : quint16(crc << 1);
    }
    return crc;
}
